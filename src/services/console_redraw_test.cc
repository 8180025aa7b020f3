// The console on a terminal that loses what was drawn on it: stopped and
// continued, or resized, at any operation and in the middle of a write. A
// small terminal model reads every byte the console sends, and after every
// operation it must show the grid, or the part of it that fits.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "host/testing/fake_standard_output.h"
#include "services/console.h"

namespace vortelin {
namespace {

using testing::FakeStandardOutput;

// A terminal that knows the sequences of a plain VT100 and ASCII glyphs:
// cursor position, clear, erase to the line end, scroll region, cursor
// shown or hidden, colours (reset or not), line feed, the pending wrap.
class ModelTerminal {
 public:
  ModelTerminal(int columns, int rows) { resize(columns, rows); }

  // Keeps what stands in the top left corner: rows and columns beyond the new size are lost, new
  // cells are blank. The cursor is pulled inside, the scroll region becomes the whole screen and a
  // pending wrap is dropped, so a console that relied on its old region or position would draw
  // wrongly.
  void resize(int columns, int rows) {
    columns_ = columns;
    rows_ = rows;
    cells_.resize(static_cast<std::size_t>(rows));
    for (std::string& row : cells_) row.resize(columns, ' ');
    top_ = 1;
    bottom_ = rows;
    row_ = std::min(row_, rows);
    column_ = std::min(column_, columns);
    pendingWrap_ = false;
  }

  // Reads one chunk of output. Nothing of a half-read sequence is kept between calls, so an escape
  // sequence must lie whole within one chunk. A code below 32 other than line feed and bell, or an
  // escape without its bracket, fails the test.
  void feed(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      const char ch = bytes[i];
      if (ch == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
        std::size_t end = i + 2;
        while (end < bytes.size() && !std::isalpha(bytes[end])) ++end;
        sequence(std::string(bytes.substr(i + 2, end - i - 2)), bytes[end]);
        i = end;
      } else if (ch == '\n') {
        lineFeed();
      } else if (ch == '\a') {
        ++bells;
      } else {
        ASSERT_GE(static_cast<unsigned char>(ch), 32) << "a control code";
        glyph(ch);
      }
    }
  }

  // Row `row` from 1, trailing blanks cut.
  std::string row(int row) const {
    std::string text = cells_[static_cast<std::size_t>(row - 1)];
    return text.erase(text.find_last_not_of(' ') + 1);
  }
  int rows() const { return rows_; }
  int cursorRow() const { return row_; }
  int cursorColumn() const { return column_; }
  bool cursorShown = true;
  bool coloured = true;  // colours left by the shell, until reset
  bool wholeScreenScrolls() const { return top_ == 1 && bottom_ == rows_; }
  int bells = 0;

 private:
  // Splits the parameters at semicolons: "3;14" gives 3 and 14, as atoi stops at the semicolon,
  // and "?25" gives 25.
  void sequence(const std::string& parameters, char final) {
    std::vector<int> numbers;
    std::size_t at = parameters[0] == '?' ? 1 : 0;
    while (at < parameters.size()) {
      numbers.push_back(std::atoi(parameters.c_str() + at));
      const std::size_t semicolon = parameters.find(';', at);
      at = semicolon == std::string::npos ? parameters.size() : semicolon + 1;
    }
    // A parameter left out or 0 takes its default, so a bare H means row 1, column 1.
    const auto number = [&](std::size_t i, int otherwise) {
      return i < numbers.size() && numbers[i] > 0 ? numbers[i] : otherwise;
    };
    pendingWrap_ = false;
    switch (final) {
      case 'H':
        row_ = std::min(number(0, 1), rows_);
        column_ = std::min(number(1, 1), columns_);
        break;
      case 'J':
        for (std::string& row : cells_) row.assign(columns_, ' ');
        break;
      case 'K':
        cells_[row_ - 1].replace(column_ - 1, columns_ - column_ + 1,
                                 columns_ - column_ + 1, ' ');
        break;
      // Setting the region also homes the cursor, so a sender has to position it afterwards.
      // Without parameters the region is the whole screen.
      case 'r':
        top_ = number(0, 1);
        bottom_ = std::min(number(1, rows_), rows_);
        row_ = column_ = 1;
        break;
      case 'l':
      case 'h':
        ASSERT_EQ(parameters, "?25");
        cursorShown = final == 'h';
        break;
      case 'm':
        ASSERT_EQ(parameters, "0");
        coloured = false;
        break;
      default:
        FAIL() << "unknown sequence " << parameters << final;
    }
  }

  // Moves down without changing the column. On the region's last row it drops row top_ and puts a
  // blank row in at bottom_: with region 1 to 24 of 25 rows, row 2 becomes row 1, row 24 is blank
  // and row 25 stays. On a last row below the region nothing moves.
  void lineFeed() {
    pendingWrap_ = false;
    if (row_ == bottom_) {
      cells_.erase(cells_.begin() + (top_ - 1));
      cells_.insert(cells_.begin() + (bottom_ - 1), std::string(columns_, ' '));
    } else if (row_ < rows_) {
      ++row_;
    }
  }

  void glyph(char ch) {
    if (pendingWrap_) {
      column_ = 1;
      lineFeed();
    }
    cells_[row_ - 1][column_ - 1] = ch;
    // After the last column the cursor stays there and the wrap waits for the next glyph. A line
    // feed or a sequence in between cancels it, so a full row does not cost an extra line.
    if (column_ == columns_) {
      pendingWrap_ = true;
    } else {
      ++column_;
    }
  }

  int columns_ = 0;
  int rows_ = 0;
  std::vector<std::string> cells_;
  int row_ = 1;
  int column_ = 1;
  int top_ = 1;
  int bottom_ = 0;
  bool pendingWrap_ = false;
};

// What happens to the terminal, and when.
enum class Change { stop, resize };
struct Event {
  int beforeOperation;  // the operations are counted from 0
  Change change;
  WindowSize size;   // for a resize
  bool duringWrite;  // in the middle of the operation's write
};

// `start` also fixes the grid's size, since the console is built on a terminal of that size.
struct RedrawCase {
  const char* name;
  WindowSize start;
  std::vector<Event> events;
};

std::ostream& operator<<(std::ostream& out, const RedrawCase& c) {
  return out << c.name;
}

// Brings a grid row to the form of ModelTerminal::row(): cut to the terminal's width first, then
// without trailing blanks, so blanks that come to stand at the cut edge go too.
std::string cut(std::string text, int columns) {
  if (static_cast<int>(text.size()) > columns) text.resize(columns);
  return text.erase(text.find_last_not_of(' ') + 1);
}

std::string gridRow(const Console& console, int row) {
  std::string text;
  for (int column = 1; column <= console.width(); ++column) {
    text += static_cast<char>(console.cell(row, column));
  }
  return text;
}

// The terminal shows rows of the grid, cut to its width, from its first row
// on, and the console's cursor row among them; nothing else.
void expectShowsTheGrid(const ModelTerminal& terminal, const Console& console,
                        int terminalColumns) {
  const int shown = std::min(terminal.rows(), console.height());
  const int columns = std::min(terminalColumns, console.width());
  const int row = console.cursorRow();
  bool found = false;
  // Tries each window of `shown` rows that holds the cursor row and stays inside the grid. With 12
  // rows shown of 25 and the cursor on row 20 that is top 9 to 14; with the whole grid shown, top
  // 1 alone.
  for (int top = std::max(1, row - shown + 1); top <= row && !found; ++top) {
    if (top + shown - 1 > console.height()) break;
    bool same = true;
    for (int t = 1; t <= shown && same; ++t) {
      same = terminal.row(t) == cut(gridRow(console, top + t - 1), columns);
    }
    found = same;
  }
  std::string rows;
  for (int t = 1; t <= terminal.rows(); ++t) rows += terminal.row(t) + "|\n";
  EXPECT_TRUE(found) << rows;
  for (int t = shown + 1; t <= terminal.rows(); ++t) {
    EXPECT_EQ(terminal.row(t), "") << t;
  }
}

class ConsoleRedrawTest : public ::testing::TestWithParam<RedrawCase> {};

// Runs a report of 74 operations, 0 to 73, and the release as number 74. After each operation the
// new bytes go through the model, which must then show the grid, with the cursor hidden and
// colours reset; the case's events strike in between or inside a write.
TEST_P(ConsoleRedrawTest, TerminalAlwaysShowsTheGridOrThePartThatFits) {
  const RedrawCase& c = GetParam();
  FakeStandardOutput output;
  output.terminal = true;
  // The model takes one byte for one cell, which a glyph of several UTF-8 bytes would upset.
  output.utf8Locale = false;
  output.size = c.start;
  ModelTerminal terminal(c.start.columns, c.start.rows);
  terminal.feed("shell's text\n");
  std::size_t fed = 0;
  const auto feedNew = [&] {
    terminal.feed(std::string_view(output.bytes).substr(fed));
    fed = output.bytes.size();
  };
  const auto apply = [&](const Event& event) {
    feedNew();
    if (event.change == Change::stop) {
      // A stop plays the restore text to the terminal, then the shell writes over the screen and
      // leaves its colours. The next drawing has to hide the cursor, reset the colours and
      // repaint.
      terminal.feed(output.restoreText);
      EXPECT_TRUE(terminal.cursorShown);
      EXPECT_TRUE(terminal.wholeScreenScrolls());
      terminal.feed("^Z\n[1]+ Stopped\n$ fg\n");
      terminal.coloured = true;
    } else {
      output.size = event.size;
      terminal.resize(event.size.columns, event.size.rows);
    }
    // The new generation is what tells the console that its drawing is lost.
    ++output.generation;
  };

  Console console(output);
  const std::vector<std::function<void()>> operations = [&] {
    std::vector<std::function<void()>> list = {[&] { console.clearScreen(); }};
    for (int line = 1; line <= 8; ++line) {
      list.push_back([&, line] {
        console.printLine(std::string(static_cast<std::size_t>(line * 3), ' ') +
                          "banner line " + std::to_string(line));
      });
    }
    // Nine packets of seven operations, numbers 9 to 71. On 80 columns each takes three rows, so
    // with the banner they outgrow the 24 rows that scroll.
    for (int packet = 1; packet <= 9; ++packet) {
      list.push_back([&] { console.printText("Packet Name: "); });
      list.push_back(
          [&] { console.printLine("C:\\SPOOL\\A-RATHER-LONG-NAME.PKT"); });
      list.push_back([&] { console.printText("Changing To: "); });
      list.push_back([&] { console.printLine("Working ..."); });
      list.push_back([&] {
        // Back up to the "Changing To: " line: its 13 characters put "Working ..." at column 14,
        // where the next text overwrites it.
        console.moveCursor({console.cursorRow() - 1, 14});
      });
      list.push_back([&] { console.printLine("\aC:\\SPOOL\\AR060190.PKT"); });
      list.push_back([&] { console.printLine(""); });
    }
    list.push_back([&] { console.printLine("Done ..."); });
    list.push_back([&] { console.printLine(""); });
    return list;
  }();

  const int count = static_cast<int>(operations.size());
  // The events of `operation`; count is the release at the end.
  const auto eventsBefore = [&](int operation) {
    output.whileDrawing = nullptr;
    for (const Event& event : c.events) {
      if (event.beforeOperation != operation) continue;
      // There is one hook, so a second event during the same operation's write would replace the
      // first.
      if (event.duringWrite) {
        // Once, in the first write of the operation.
        output.whileDrawing = [&apply, event, fired = false]() mutable {
          if (fired) return;
          fired = true;
          apply(event);
        };
      } else {
        apply(event);
      }
    }
  };
  for (int i = 0; i < count; ++i) {
    SCOPED_TRACE("operation " + std::to_string(i));
    eventsBefore(i);
    operations[static_cast<std::size_t>(i)]();
    feedNew();
    expectShowsTheGrid(terminal, console, output.size.columns);
    EXPECT_FALSE(terminal.cursorShown);
    EXPECT_FALSE(terminal.coloured);
  }
  eventsBefore(count);
  console.release();
  feedNew();
  expectShowsTheGrid(terminal, console, output.size.columns);
  EXPECT_TRUE(terminal.cursorShown);
  EXPECT_TRUE(terminal.wholeScreenScrolls());
  // The last lines stand above the cursor, where the shell goes on: with
  // the empty line between, or right above it when there is no room.
  const int row = terminal.cursorRow();
  EXPECT_EQ(terminal.cursorColumn(), 1);
  EXPECT_EQ(terminal.row(row), "");
  if (terminal.rows() >= 3) {
    ASSERT_GE(row, 3);
    EXPECT_EQ(terminal.row(row - 1), "");
    EXPECT_EQ(terminal.row(row - 2), "Done ...");
  } else {
    ASSERT_EQ(row, 2);
    EXPECT_EQ(terminal.row(1), "Done ...");
  }
  EXPECT_EQ(terminal.bells, 9) << "one for each packet, whatever happened";
}

// Operation 12 prints "Working ..." for the first packet, 40 does so for the fifth; at 60 the text
// area has begun to scroll; 73 is the last empty line and 74 the release.
std::vector<RedrawCase> redrawCases() {
  const WindowSize usual{80, 25};
  return {
      {"Undisturbed", usual, {}},
      {"StopAndContinue", usual, {{12, Change::stop, {}, false}}},
      {"StopDuringAWrite", usual, {{12, Change::stop, {}, true}}},
      {"StopWhileScrolling", usual, {{60, Change::stop, {}, true}}},
      {"StopBeforeTheLastLine", usual, {{73, Change::stop, {}, false}}},
      {"StopBeforeTheRelease", usual, {{74, Change::stop, {}, false}}},
      {"ShrinkBeforeTheRelease",
       usual,
       {{74, Change::resize, {40, 12}, false}}},
      {"Shrink", usual, {{12, Change::resize, {40, 12}, false}}},
      {"ShrinkDuringAWrite", usual, {{40, Change::resize, {40, 12}, true}}},
      {"ShrinkToTwoRows", usual, {{40, Change::resize, {20, 2}, false}}},
      {"ShrinkThenStop",
       usual,
       {{12, Change::resize, {40, 12}, false}, {30, Change::stop, {}, true}}},
      {"Grow", {40, 12}, {{30, Change::resize, {100, 30}, false}}},
      {"ShrinkAndGrowBack",
       usual,
       {{12, Change::resize, {40, 12}, false},
        {50, Change::resize, {80, 25}, true}}},
      {"NarrowerOnly", usual, {{20, Change::resize, {60, 30}, false}}},
      {"LowerOnly", usual, {{20, Change::resize, {100, 10}, false}}},
  };
}

INSTANTIATE_TEST_SUITE_P(Cases, ConsoleRedrawTest,
                         ::testing::ValuesIn(redrawCases()),
                         [](const auto& info) {
                           // googletest takes letters, digits and underscores in a test name, and
                           // no name twice.
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace vortelin
