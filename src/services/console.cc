#include "services/console.h"

#include <algorithm>

#include "services/run_error.h"
#include "services/text.h"

namespace vortelin {
namespace {

// Larger windows are no real terminal; their grid would not fit in memory.
constexpr int largestSide = 4096;
constexpr int tabWidth = 8;

constexpr unsigned char blank = ' ';

constexpr char hideCursor[] = "\x1b[?25l";
constexpr char showCursor[] = "\x1b[?25h";
constexpr char resetScrollRegion[] = "\x1b[r";
constexpr char clearTerminal[] = "\x1b[H\x1b[2J";
constexpr char eraseLine[] = "\x1b[2K";
constexpr char eraseToLineEnd[] = "\x1b[K";
constexpr char defaultAttributes[] = "\x1b[0m";

std::string cursorTo(int row, int column) {
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

// The generations seen through a HeldOutput once it is let out: one ahead
// of the output's own, so that a drawing made while held is refused and
// the console draws the whole screen.
constexpr unsigned letOutStep = 1;

}  // namespace

Console::Console(StandardOutput& output)
    : output_(output), terminal_(output.isTerminal()), utf8_(output.utf8()) {
  if (terminal_) {
    const WindowSize size = output.windowSize();
    // A text area needs a row above the last one.
    if (size.columns >= 1 && size.rows >= 2 && size.columns <= largestSide &&
        size.rows <= largestSide) {
      width_ = size.columns;
      height_ = size.rows;
    }
  }
  cells_.assign(static_cast<std::size_t>(width_) * height_, blank);
}

void Console::clearScreen() {
  if (terminal_) touchTerminal();
  blankAll();
  sendDrawing(false);
}

int Console::cursorRow() const {
  if (column_ <= width_) return row_;
  return row_ >= height_ - 1 ? height_ - 1 : row_ + 1;
}

int Console::cursorColumn() const { return column_ <= width_ ? column_ : 1; }

void Console::moveCursor(CursorPos position) {
  if (position.row < 1 || position.row > height_ || position.column < 1 ||
      position.column > width_) {
    raise(errc::illegalFunctionCall);
  }
  row_ = position.row;
  column_ = position.column;
  sendDrawing(false);
}

void Console::release() {
  if (!touched_) return;
  if (!fitted_) keepLastLineInSight();
  sendDrawing(true);
  touched_ = false;
  output_.setRestoreText({});
}

unsigned char Console::cell(int row, int column) const {
  return cells_[static_cast<std::size_t>(row - 1) * width_ + (column - 1)];
}

unsigned char& Console::cellAt(int row, int column) {
  return cells_[static_cast<std::size_t>(row - 1) * width_ + (column - 1)];
}

void Console::print(const Text& text, bool endLine) {
  if (!terminal_) {
    writeRedirected(text, endLine);
    return;
  }
  if (text.empty() && !endLine) return;
  touchTerminal();
  const long length = static_cast<long>(text.size());
  if (column_ - 1 + length > width_ && column_ != 1) lineEnd();
  for (char ch : text) writeCharacter(static_cast<unsigned char>(ch));
  if (endLine) lineEnd();
  sendDrawing(false);
}

void Console::writeRedirected(const Text& text, bool endLine) {
  std::string bytes;
  bytes.reserve(text.size() + 4);
  const auto newLine = [&] {
    bytes += "\r\n";
    outputColumn_ = 1;
  };
  const long length = static_cast<long>(text.size());
  if (outputColumn_ - 1 + length > width_ && outputColumn_ != 1) newLine();
  for (char ch : text) {
    switch (static_cast<unsigned char>(ch)) {
      case 0:
        break;
      case '\t':
        // The output column follows the tab stops that a tab on the screen
        // would reach, so the fit rule sees the line as the screen would:
        // the next one after a multiple of 8, at least one further on.
        bytes += ch;
        outputColumn_ = ((outputColumn_ - 1) / tabWidth + 1) * tabWidth + 1;
        break;
      case '\n':
      case '\r':
        newLine();
        break;
      case '\v':
      case '\f':
        bytes += ch;
        outputColumn_ = 1;
        break;
      default:
        bytes += ch;
        ++outputColumn_;
        break;
    }
  }
  if (endLine) newLine();
  if (bytes.empty()) return;
  // A refused or short write is no failure of the run; a failing device is.
  raiseOutputFailure(output_.write(bytes));
}

void Console::writeCharacter(unsigned char code) {
  switch (code) {
    case bell:
      unsent_ += bell;
      break;
    case '\t':
      do {
        placeGlyph(blank);
      } while ((column_ - 1) % tabWidth != 0 && column_ <= width_);
      break;
    case '\n':
    case '\r':
      lineEnd();
      break;
    case '\v':
      row_ = column_ = 1;
      break;
    case '\f':
      blankAll();
      break;
    case 28:
      if (column_ < width_) {
        ++column_;
      } else if (row_ <= height_ - 2) {
        ++row_;
        column_ = 1;
      }
      break;
    case 29:
      if (column_ > 1) {
        --column_;
      } else if (row_ >= 2 && row_ <= height_ - 1) {
        --row_;
        column_ = width_;
      }
      break;
    case 30:
      if (row_ >= 2 && row_ <= height_ - 1) --row_;
      break;
    case 31:
      if (row_ <= height_ - 2) ++row_;
      break;
    default:
      // Every other code, the other controls included, shows its glyph.
      placeGlyph(code);
      break;
  }
}

void Console::placeGlyph(unsigned char code) {
  if (column_ > width_) lineEnd();
  positionTerminal(row_, column_);
  cellAt(row_, column_) = code;
  // Every cell goes through the glyph table, so that no byte of a text can
  // reach the terminal as a control sequence.
  unsent_ += cp437Glyph(code, utf8_);
  ++column_;
  // In the last column the terminal's own wrap is pending, which no two
  // terminals treat alike; the next glyph is positioned afresh.
  terminalColumn_ = column_ <= width_ ? column_ : 0;
  if (terminalColumn_ == 0) terminalRow_ = 0;
}

void Console::lineEnd() {
  column_ = 1;
  if (row_ >= height_ - 1) {
    scrollTextArea();
    row_ = height_ - 1;
  } else {
    ++row_;
  }
}

void Console::scrollTextArea() {
  const int textRows = height_ - 1;
  const auto rowStart = [this](int row) { return &cellAt(row, 1); };
  std::copy(rowStart(2), rowStart(textRows + 1), rowStart(1));
  std::fill(rowStart(textRows), rowStart(textRows + 1), blank);
  if (textRows >= 2) {
    // A line feed on the scroll region's last row scrolls the region only.
    positionTerminal(textRows, 1);
    unsent_ += '\n';
  } else {
    // A region of one row is no region to a terminal; blank the row instead.
    positionTerminal(1, 1);
    unsent_ += eraseLine;
  }
}

void Console::blankAll() {
  std::fill(cells_.begin(), cells_.end(), blank);
  row_ = column_ = 1;
  if (!terminal_) return;
  unsent_ += clearTerminal;
  terminalRow_ = terminalColumn_ = 1;
}

void Console::touchTerminal() {
  if (touched_) return;
  touched_ = true;
  drawnFor_ = output_.terminalGeneration();
  takeTerminalSize();
  if (fitted_) {
    unsent_ += setupText();
  } else {
    redrawWhole_ = true;
  }
  // Setting the region moves the terminal's cursor.
  terminalRow_ = terminalColumn_ = 0;
}

void Console::takeTerminalSize() {
  const WindowSize size = output_.windowSize();
  // A side that is unknown is taken to be the grid's.
  const auto side = [](int shown, int grid) {
    return shown >= 1 && shown <= largestSide ? shown : grid;
  };
  terminalColumns_ = side(size.columns, width_);
  shownColumns_ = std::min(width_, terminalColumns_);
  shownRows_ = std::min(height_, side(size.rows, height_));
  fitted_ = shownColumns_ == width_ && shownRows_ == height_;
  // As much as fits of what stands above the cursor.
  viewTop_ = std::clamp(row_ - shownRows_ + 1, 1, height_ - shownRows_ + 1);
}

void Console::positionTerminal(int row, int column) {
  if (terminalRow_ == row && terminalColumn_ == column) return;
  unsent_ += cursorTo(row, column);
  terminalRow_ = row;
  terminalColumn_ = column;
}

void Console::sendDrawing(bool releasing) {
  if (!touched_) return;
  for (;;) {
    std::string bytes;
    if (fitted_ && !redrawWhole_) {
      bytes = unsent_;
    } else {
      // The bells rang in the operation (no glyph holds the bell's byte);
      // every shown row is drawn afresh, from memory, which cannot go wrong
      // whatever the operation did.
      bytes.assign(std::count(unsent_.begin(), unsent_.end(), bell), bell);
      if (redrawWhole_) bytes += setupText() + clearTerminal;
      // The view follows the cursor, by as few rows as it must.
      viewTop_ = std::clamp(viewTop_, row_ - shownRows_ + 1, row_);
      bytes += shownRowsText();
      terminalRow_ = terminalColumn_ = 0;
    }
    const std::string restore = restoreText();
    if (releasing) bytes += restore;
    output_.setRestoreText(restore);
    // Drawing on the terminal never fails the run; what it refuses is lost.
    // An operation that draws nothing still finds out whether the terminal
    // has lost the screen.
    if (output_.writeDrawing(bytes, drawnFor_)) break;
    // The terminal lost the screen (a stop, a resize): all of it is drawn
    // again, for the terminal as it is now.
    drawnFor_ = output_.terminalGeneration();
    takeTerminalSize();
    redrawWhole_ = true;
  }
  unsent_.clear();
  redrawWhole_ = false;
}

void Console::keepLastLineInSight() {
  const auto blankRow = [this](int row) {
    return std::all_of(&cellAt(row, 1), &cellAt(row, 1) + width_,
                       [](unsigned char code) { return code == blank; });
  };
  if (column_ != 1 || !blankRow(row_)) return;
  int last = row_ - 1;
  while (last >= 1 && blankRow(last)) --last;
  // Too low a terminal for the last line, the empty ones behind it and the
  // cursor's: the cursor goes to the first empty one, so that whatever
  // comes next (the shell's prompt) stands right below the last line.
  if (last < 1 || row_ - last + 1 <= shownRows_) return;
  row_ = last + 1;
  viewTop_ = std::max(1, row_ - shownRows_ + 1);
}

std::string Console::setupText() const {
  // Hidden cursor, the terminal's default colours whatever was set before,
  // and the scroll region of the text area when the terminal shows all of
  // it; a part of the grid is drawn row by row and never scrolled.
  std::string text = std::string(hideCursor) + defaultAttributes;
  if (fitted_ && height_ - 1 >= 2) {
    text += "\x1b[1;" + std::to_string(height_ - 1) + "r";
  } else {
    text += resetScrollRegion;
  }
  return text;
}

std::string Console::shownRowsText() const {
  std::string text;
  for (int shown = 1; shown <= shownRows_; ++shown) {
    const int row = viewTop_ + shown - 1;
    int last = shownColumns_;
    while (last >= 1 && cell(row, last) == blank) --last;
    text += cursorTo(shown, 1);
    for (int column = 1; column <= last; ++column) {
      text += cp437Glyph(cell(row, column), utf8_);
    }
    // In the last column the terminal's wrap is pending, and an erase
    // there would take the last glyph with it.
    if (last < terminalColumns_) text += eraseToLineEnd;
  }
  return text;
}

std::string Console::restoreText() const {
  const int shownRow = std::clamp(row_ - viewTop_ + 1, 1, shownRows_);
  return resetScrollRegion +
         cursorTo(shownRow, std::min(column_, shownColumns_)) + showCursor;
}

HostError HeldOutput::letOut() {
  if (!held_) return HostError::none;
  held_ = false;
  HostError first = HostError::none;
  for (const auto& [priority, bytes] : heldBytes_) {
    output_.setLinePriority(priority);
    const HostError error = output_.write(bytes);
    if (first == HostError::none) first = error;
  }
  output_.setLinePriority(priority_);
  heldBytes_.clear();
  output_.setRestoreText(restoreText_);
  return first;
}

HostError HeldOutput::write(std::string_view bytes) {
  if (!held_) return output_.write(bytes);
  if (!heldBytes_.empty() && heldBytes_.back().first == priority_) {
    heldBytes_.back().second.append(bytes);
  } else {
    heldBytes_.emplace_back(priority_, std::string(bytes));
  }
  return HostError::none;
}

unsigned HeldOutput::terminalGeneration() const {
  return output_.terminalGeneration() + (held_ ? 0 : letOutStep);
}

bool HeldOutput::writeDrawing(std::string_view bytes, unsigned generation) {
  // Held, a drawing stands: nothing is lost that the console cannot draw
  // again from its memory.
  if (held_) return true;
  if (generation != terminalGeneration()) return false;
  return output_.writeDrawing(bytes, generation - letOutStep);
}

void HeldOutput::setLinePriority(LinePriority priority) {
  priority_ = priority;
  if (!held_) output_.setLinePriority(priority);
}

void HeldOutput::setRestoreText(std::string_view bytes) {
  if (!held_) {
    output_.setRestoreText(bytes);
    return;
  }
  restoreText_ = bytes;
}

}  // namespace vortelin
