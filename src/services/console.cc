#include "services/console.h"

#include <algorithm>

#include "services/cp437.h"
#include "services/error_code.h"
#include "services/error_number_for.h"

namespace vortelin {
namespace {

// Larger windows are no real terminal; their grid would not fit in memory.
constexpr int largestSide = 4096;
constexpr int tabWidth = 8;

constexpr unsigned char bell = 7;
constexpr unsigned char blank = ' ';

constexpr char hideCursor[] = "\x1b[?25l";
constexpr char showCursor[] = "\x1b[?25h";
constexpr char resetScrollRegion[] = "\x1b[r";
constexpr char clearTerminal[] = "\x1b[H\x1b[2J";
constexpr char eraseLine[] = "\x1b[2K";

std::string cursorTo(int row, int column) {
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

bool holdsControlCode(const Text& text) {
  return std::any_of(text.begin(), text.end(), [](char ch) {
    return static_cast<unsigned char>(ch) < 32;
  });
}

// The column behind the tab that starts at `column`: the next one after a
// multiple of 8, at least one further on.
long columnAfterTab(long column) {
  return ((column - 1) / tabWidth + 1) * tabWidth + 1;
}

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
  finishOperation();
}

void Console::printText(const Text& text) {
  if (terminal_) {
    writeOnScreen(text, false);
  } else {
    writeRedirected(text, false);
  }
}

void Console::printLine(const Text& text) {
  if (terminal_) {
    writeOnScreen(text, true);
  } else {
    writeRedirected(text, true);
  }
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
  finishOperation();
}

void Console::release() {
  if (!touched_) return;
  output_.write(restoreText());
  touched_ = false;
  terminalRow_ = terminalColumn_ = 0;
  lastRestoreText_.clear();
  output_.setRestoreText({});
}

unsigned char Console::cell(int row, int column) const {
  return cells_[static_cast<std::size_t>(row - 1) * width_ + (column - 1)];
}

unsigned char& Console::cellAt(int row, int column) {
  return cells_[static_cast<std::size_t>(row - 1) * width_ + (column - 1)];
}

void Console::writeOnScreen(const Text& text, bool endLine) {
  if (text.empty() && !endLine) return;
  touchTerminal();
  const long length = static_cast<long>(text.size());
  if (column_ - 1 + length > width_ && column_ != 1) lineEnd();
  if (column_ - 1 + length <= width_ && !holdsControlCode(text)) {
    placeRun(text);
  } else {
    for (char ch : text) writeCharacter(static_cast<unsigned char>(ch));
  }
  if (endLine) lineEnd();
  finishOperation();
}

void Console::writeRedirected(const Text& text, bool endLine) {
  std::string bytes;
  bytes.reserve(text.size() + 4);
  const long length = static_cast<long>(text.size());
  if (outputColumn_ - 1 + length > width_ && outputColumn_ != 1) {
    bytes += "\r\n";
    outputColumn_ = 1;
  }
  for (char ch : text) {
    switch (static_cast<unsigned char>(ch)) {
      case 0:
        break;
      case '\t':
        // The output column follows the tab stops that a tab on the screen
        // would reach, so the fit rule sees the line as the screen would.
        bytes += ch;
        outputColumn_ = columnAfterTab(outputColumn_);
        break;
      case '\n':
      case '\r':
        bytes += "\r\n";
        outputColumn_ = 1;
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
  if (endLine) {
    bytes += "\r\n";
    outputColumn_ = 1;
  }
  if (bytes.empty()) return;
  // A refused or short write is no failure of the run; a failing device is.
  if (const ErrorCode code =
          errorNumberFor(HostOperation::output, output_.write(bytes))) {
    raise(code);
  }
}

void Console::writeCharacter(unsigned char code) {
  switch (code) {
    case bell:
      unsent_ += static_cast<char>(bell);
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
  drawGlyph(code);
  ++column_;
  // In the last column the terminal's own wrap is pending, which no two
  // terminals treat alike; the next glyph is positioned afresh.
  terminalColumn_ = column_ <= width_ ? column_ : 0;
  if (terminalColumn_ == 0) terminalRow_ = 0;
}

void Console::placeRun(const Text& text) {
  if (text.empty()) return;
  positionTerminal(row_, column_);
  std::copy(text.begin(), text.end(), &cellAt(row_, column_));
  for (char ch : text) drawGlyph(static_cast<unsigned char>(ch));
  column_ += static_cast<int>(text.size());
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
  unsent_ += hideCursor;
  if (height_ - 1 >= 2) {
    unsent_ += "\x1b[1;" + std::to_string(height_ - 1) + "r";
  }
  // Setting the region moves the terminal's cursor.
  terminalRow_ = terminalColumn_ = 0;
}

void Console::positionTerminal(int row, int column) {
  if (terminalRow_ == row && terminalColumn_ == column) return;
  unsent_ += cursorTo(row, column);
  terminalRow_ = row;
  terminalColumn_ = column;
}

void Console::drawGlyph(unsigned char code) {
  // Every cell goes through the glyph table, so that no byte of a text can
  // reach the terminal as a control sequence.
  unsent_ += cp437Glyph(code, utf8_);
}

void Console::finishOperation() {
  if (!touched_) return;
  if (!unsent_.empty()) {
    // Drawing on the terminal never fails the run; what it refuses is lost.
    output_.write(unsent_);
    unsent_.clear();
  }
  std::string restore = restoreText();
  if (restore != lastRestoreText_) {
    output_.setRestoreText(restore);
    lastRestoreText_ = std::move(restore);
  }
}

std::string Console::restoreText() const {
  return resetScrollRegion + cursorTo(row_, std::min(column_, width_)) +
         showCursor;
}

}  // namespace vortelin
