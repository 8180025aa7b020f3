/*
 * Checks Console in both of its modes over a FakeStandardOutput. As a terminal the tests read the
 * grid and the cursor back after printing, moving and scrolling, and compare some of the bytes and
 * the restore text sent. As redirected output they read the byte stream, in which a column count
 * of its own decides the line breaks while printing leaves grid and cursor alone. Tests with a
 * table of cases build a new fake and console for each case, so no cursor, cell or byte carries
 * over.
 */
#include "services/console.h"

#include <gtest/gtest.h>

#include <string>

#include "host/testing/fake_standard_output.h"
#include "services/run_error.h"
#include "services/testing/failure_code.h"
#include "services/text.h"

namespace vortelin {
namespace {

using testing::FakeStandardOutput;

std::string trimmed(std::string text) {
  // A text of blanks alone gives npos, and npos + 1 is 0, so nothing is left of it.
  return text.erase(text.find_last_not_of(' ') + 1);
}

// The codes of a row as a string, trailing blanks cut.
std::string rowText(const Console& console, int row) {
  std::string text;
  for (int column = 1; column <= console.width(); ++column) {
    text += static_cast<char>(console.cell(row, column));
  }
  return trimmed(text);
}

std::string cursorOf(const Console& console) {
  return std::to_string(console.cursorRow()) + "," +
         std::to_string(console.cursorColumn());
}

class ConsoleTest : public ::testing::Test {
 protected:
  ConsoleTest() { output.terminal = true; }
  FakeStandardOutput output;
};

TEST(ConsoleSizeTest, TakesTheTerminalsSizeOr80By25) {
  // Width and height are accepted or refused as a pair: {100, 0} gives 80 by 25, not 100 by 25. A
  // size of one row or of 65535 is refused as well, and redirected output does not use the
  // window's size.
  const struct {
    bool terminal;
    WindowSize size;
    int width, height;
  } cases[] = {
      {true, {132, 43}, 132, 43},     {true, {0, 0}, 80, 25},
      {true, {100, 0}, 80, 25},       {true, {40, 1}, 80, 25},
      {true, {65535, 65535}, 80, 25}, {false, {132, 43}, 80, 25},
  };
  for (const auto& c : cases) {
    FakeStandardOutput out;
    out.terminal = c.terminal;
    out.size = c.size;
    Console console(out);
    EXPECT_EQ(console.width(), c.width);
    EXPECT_EQ(console.height(), c.height);
  }
}

// Where a text of `length` x's from `column` of row 1 lands, and where the
// cursor then reads.
TEST_F(ConsoleTest, FitRule) {
  // A text that fits the rest of the row stays there: 67 from column 14 ends on column 80. One
  // more would need column 81, so it starts on row 2 and ends in column 68. At column 1 a new line
  // would gain nothing, so 100 characters are broken after 80.
  const struct {
    const char* name;
    int column;
    int length;
    bool line;
    std::string row1, row2;
    const char* cursor;
  } cases[] = {
      {"67 from 14 ends pending", 14, 67, false,
       std::string(13, ' ') + std::string(67, 'x'), "", "2,1"},
      {"68 from 14 starts a line", 14, 68, false, "", std::string(68, 'x'),
       "2,69"},
      {"100 from 1 runs on", 1, 100, false, std::string(80, 'x'),
       std::string(20, 'x'), "2,21"},
      {"empty line at column 1", 1, 0, true, "", "", "2,1"},
      {"empty line behind text ends it", 5, 0, true, "", "", "2,1"},
      {"a full line moves one row", 1, 80, true, std::string(80, 'x'), "",
       "2,1"},
      {"empty text in the pending state", 81, 0, true, std::string(80, 'x'), "",
       "2,1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeStandardOutput out;
    out.terminal = true;
    Console console(out);
    console.clearScreen();
    // Column 81 stands for the pending state, which moveCursor refuses as a place; filling the row
    // leads there.
    if (c.column == 81) {
      console.printText(std::string(80, 'x'));
    } else {
      console.moveCursor({1, c.column});
    }
    const std::string text(c.length, 'x');
    c.line ? console.printLine(text) : console.printText(text);
    EXPECT_EQ(rowText(console, 1), c.row1);
    EXPECT_EQ(rowText(console, 2), c.row2);
    EXPECT_EQ(rowText(console, 3), "");
    EXPECT_EQ(cursorOf(console), c.cursor);
  }
}

TEST_F(ConsoleTest, PendingStateReadsAsWhereTheNextCharacterGoes) {
  // Ten characters from column 71 end on column 80 and leave the wrap pending. From row 23 the
  // next character goes to row 24; from row 24 or 25 the text area scrolls first, and row 24 takes
  // it too.
  const struct {
    int row;
    const char* cursor;
    int rowOfNext;
  } cases[] = {
      {1, "2,1", 2}, {23, "24,1", 24}, {24, "24,1", 24}, {25, "24,1", 24}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    FakeStandardOutput out;
    out.terminal = true;
    Console console(out);
    console.clearScreen();
    console.moveCursor({c.row, 71});
    console.printText("0123456789");
    const CursorPos read{console.cursorRow(), console.cursorColumn()};
    EXPECT_EQ(cursorOf(console), c.cursor);
    console.printText("y");
    EXPECT_EQ(console.cell(c.rowOfNext, 1), 'y');
    // A place read while the wrap was pending must lead back to the same cell, so z replaces y.
    console.moveCursor(read);
    console.printText("z");
    EXPECT_EQ(console.cell(c.rowOfNext, 1), 'z');
  }
}

TEST_F(ConsoleTest, ALineEndOnTheLastTextRowScrollsRowsAboveTheLastOnly) {
  Console console(output);
  console.clearScreen();
  for (int row = 1; row <= 23; ++row) {
    console.printLine("row " + std::to_string(row));
  }
  console.moveCursor({25, 1});
  console.printText("status");
  console.moveCursor({24, 1});
  const CursorPos onRow24{console.cursorRow(), console.cursorColumn()};
  console.printLine("row 24");

  EXPECT_EQ(rowText(console, 1), "row 2");
  EXPECT_EQ(rowText(console, 23), "row 24");
  EXPECT_EQ(rowText(console, 24), "");
  EXPECT_EQ(rowText(console, 25), "status");
  EXPECT_EQ(cursorOf(console), "24,1");

  // The saved place is a place on the screen, not in the text: "row 24" has moved up to row 23, so
  // "new" lands on the blank row.
  console.moveCursor(onRow24);
  console.printText("new");
  EXPECT_EQ(rowText(console, 24), "new");
  EXPECT_EQ(rowText(console, 23), "row 24");

  // A line end on the last row scrolls the text area as well.
  console.moveCursor({25, 7});
  console.printLine("!");
  EXPECT_EQ(rowText(console, 22), "row 24");
  EXPECT_EQ(rowText(console, 23), "new");
  EXPECT_EQ(rowText(console, 25), "status!");
  EXPECT_EQ(cursorOf(console), "24,1");

  // On the terminal: row 25 lies outside the scroll region.
  EXPECT_EQ(output.bytes.rfind("\x1b[?25l\x1b[0m\x1b[1;24r", 0), 0u);
}

TEST_F(ConsoleTest, TabWritesSpacesToTheNextStop) {
  // Stops lie at columns 1, 9, 17 and so on. From column 3 the tab blanks columns 3 to 8; from
  // column 8 just that one. At width 100 the stop behind 97 would be 105, so the tab ends with
  // column 100.
  const struct {
    int width;
    int column;
    int lastBlank;
    const char* cursor;
  } cases[] = {
      {80, 1, 8, "1,9"},     {80, 3, 8, "1,9"},   {80, 8, 8, "1,9"},
      {80, 9, 16, "1,17"},   {80, 73, 80, "2,1"},  // ends pending
      {100, 97, 100, "2,1"},                       // not past the last column
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.column);
    FakeStandardOutput out;
    out.terminal = true;
    out.size = {c.width, 25};
    Console console(out);
    console.clearScreen();
    console.printText(std::string(c.width, 'x'));
    console.moveCursor({1, c.column});
    console.printText("\t");
    EXPECT_EQ(cursorOf(console), c.cursor);
    EXPECT_EQ(rowText(console, 1),
              trimmed(std::string(c.column - 1, 'x') +
                      std::string(c.lastBlank - c.column + 1, ' ') +
                      std::string(c.width - c.lastBlank, 'x')));
  }
  // From the pending state the tab begins the next row.
  Console console(output);
  console.clearScreen();
  console.printText(std::string(80, 'x') + "\t");
  EXPECT_EQ(cursorOf(console), "2,9");
}

TEST_F(ConsoleTest, BellTakesNoPlaceButCountsForTheFit) {
  Console console(output);
  console.clearScreen();
  console.printText("abcd");
  output.bytes.clear();
  console.printText("\a");
  EXPECT_EQ(output.bytes, "\a");
  EXPECT_EQ(cursorOf(console), "1,5");
  console.printText("e");
  EXPECT_EQ(rowText(console, 1), "abcde");

  console.moveCursor({3, 2});
  // 79 x's from column 2 would just reach column 80; the bell makes the text 80 long, so it starts
  // on the next row although the bell itself takes no cell.
  console.printText(std::string(79, 'x') + "\a");
  EXPECT_EQ(rowText(console, 3), "");
  EXPECT_EQ(rowText(console, 4), std::string(79, 'x'));
}

TEST_F(ConsoleTest, MoveCursorAcceptsOnlyCellsOfTheScreen) {
  for (bool terminal : {true, false}) {
    FakeStandardOutput out;
    out.terminal = terminal;
    Console console(out);
    console.clearScreen();
    console.moveCursor({25, 80});
    EXPECT_EQ(cursorOf(console), "25,80");
    console.moveCursor({7, 9});
    const std::string before = out.bytes;
    for (CursorPos bad :
         {CursorPos{0, 1}, CursorPos{26, 1}, CursorPos{1, 0}, CursorPos{1, 81},
          CursorPos{-1, 5}, CursorPos{5, -1}}) {
      SCOPED_TRACE(std::to_string(bad.row) + "," + std::to_string(bad.column));
      EXPECT_EQ(testing::failureCode([&] { console.moveCursor(bad); }),
                errc::illegalFunctionCall);
      EXPECT_EQ(cursorOf(console), "7,9");
    }
    EXPECT_EQ(out.bytes, before);
  }
}

TEST_F(ConsoleTest, FittingTextGoesToTheTerminalInOneWrite) {
  Console console(output);
  console.clearScreen();
  console.printText("Changing To: ");
  const std::size_t writes = output.writes.size();
  console.printText("Working ...");
  ASSERT_EQ(output.writes.size(), writes + 1);
  EXPECT_NE(output.writes.back().find("Working ..."), std::string::npos);
}

// Every code shown as a glyph reaches the terminal as its glyph and nothing
// else, so no byte of a text ever acts on the terminal.
TEST_F(ConsoleTest, CodesReachTheTerminalOnlyAsGlyphs) {
  for (bool utf8 : {true, false}) {
    output.utf8Locale = utf8;
    Console console(output);
    console.clearScreen();
    // Moves the terminal's cursor off column 1, so that code 0 too needs the position sequence
    // expected below.
    console.printText("x");
    for (int code = 0; code < 256; ++code) {
      if (code == 7 || (code >= 9 && code <= 13) ||
          (code >= 28 && code <= 31)) {
        continue;
      }
      console.moveCursor({1, 1});
      output.bytes.clear();
      console.printText(std::string(1, static_cast<char>(code)));
      EXPECT_EQ(output.bytes,
                std::string("\x1b[1;1H") + std::string(cp437Glyph(code, utf8)))
          << code;
      EXPECT_EQ(console.cell(1, 1), code);
    }
    output.bytes.clear();
    // The literal is split because a hex escape takes in as many hex digits as follow: "\x1bc"
    // would be one escape. ESC c resets a VT100 and 0x9b can open a control sequence, so both
    // codes have to arrive as glyphs, or as ? without UTF-8.
    console.printText(
        "\x1b"
        "c\x9b"
        "5n");
    EXPECT_EQ(output.bytes, utf8 ? "\xe2\x86\x90"
                                   "c\xc2\xa2"
                                   "5n"
                                 : "?c?5n");
  }
}

TEST_F(ConsoleTest, RestoreTextFollowsTheCursorOnceTheScreenIsTouched) {
  Console console(output);
  console.moveCursor({3, 4});
  console.release();
  EXPECT_EQ(output.bytes, "");
  EXPECT_EQ(output.restoreText, "");

  console.clearScreen();
  // The region is reset first, because that homes the cursor; the position after it then holds.
  EXPECT_EQ(output.restoreText, "\x1b[r\x1b[1;1H\x1b[?25h");
  console.moveCursor({3, 4});
  EXPECT_EQ(output.restoreText, "\x1b[r\x1b[3;4H\x1b[?25h");
  // 77 from column 4 end on column 80. cursorRow() would now give row 4, but the terminal's own
  // cursor still stands at the end of row 3, and the restore text names that place.
  console.printText(std::string(77, 'x'));  // pending after column 80
  EXPECT_EQ(output.restoreText, "\x1b[r\x1b[3;80H\x1b[?25h");

  output.bytes.clear();
  console.release();
  console.release();
  EXPECT_EQ(output.bytes, "\x1b[r\x1b[3;80H\x1b[?25h");
  EXPECT_EQ(output.restoreText, "");
}

TEST(RedirectedConsoleTest, WritesTheReportAsBytes) {
  FakeStandardOutput output;
  Console console(output);
  console.clearScreen();
  console.printLine("Packet Name: C:\\OUT.PKT");
  console.printText("Changing To: ");
  // Reads 1,1, since printing to redirected output does not move the cursor. Moving back to it
  // cannot take back bytes, so the next text follows "Working ...".
  const CursorPos prompt{console.cursorRow(), console.cursorColumn()};
  console.printText("Working ...");
  console.moveCursor(prompt);
  console.printText("Not Found - Unchanged!");
  console.printLine("");
  console.printText(std::string(1, '\a'));
  // The length is given because of the zero byte inside. That byte is left out, return and line
  // feed each become a full line end, and the last two codes pass unchanged.
  console.printLine(std::string("a\0b\rc\nd\x1b\xff", 9));
  console.printText("12345");
  console.printText(std::string(75, 'x'));  // fits: 80 on the line
  console.printText("y");                   // does not
  console.printText(std::string(90, 'z'));  // starts a line, never broken
  console.release();

  EXPECT_EQ(output.bytes,
            "Packet Name: C:\\OUT.PKT\r\n"
            "Changing To: Working ...Not Found - Unchanged!\r\n"
            "\aab\r\nc\r\nd\x1b\xff\r\n"
            "12345" +
                std::string(75, 'x') +
                "\r\n"
                "y\r\n" +
                std::string(90, 'z'));
  EXPECT_EQ(output.restoreText, "");
  // The screen in memory is untouched by the report.
  EXPECT_EQ(rowText(console, 1), "");
  EXPECT_EQ(prompt.row * 100 + prompt.column, 101);
  EXPECT_EQ(cursorOf(console), "1,1");
}

// What each code does to the output column, seen through the fit rule: a
// text of `rest` characters then still fits, one more does not.
TEST(RedirectedConsoleTest, OutputColumnAfterEachKindOfCode) {
  // `rest` is 80 less the columns taken: "ab\t" fills 8 columns and leaves 72, while a bell counts
  // as one column and a zero byte as none. Codes that end the line give back all 80.
  const struct {
    const char* name;
    std::string text;
    int rest;
  } cases[] = {
      {"plain", "abc", 77},
      {"code 0 takes no column", std::string("ab\0", 3), 78},
      {"bell takes a column", "ab\a", 77},
      {"tab to the next stop", "ab\t", 72},
      {"tab from a stop", "abcdefgh\t", 64},
      {"line feed", "abc\n", 80},
      {"return", "abc\r", 80},
      {"home", "abc\v", 80},
      {"form feed", "abc\f", 80},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // From column 1 nothing can start a new line, so 80 is as far as a
    // fitting text shows the column.
    for (int length : {c.rest, c.rest < 80 ? c.rest + 1 : c.rest}) {
      FakeStandardOutput output;
      Console console(output);
      console.printText(c.text);
      const std::size_t before = output.bytes.size();
      console.printText(std::string(length, 'x'));
      EXPECT_EQ(output.bytes.compare(before, 2, "\r\n") == 0, length > c.rest);
    }
  }
}

TEST(RedirectedConsoleTest, OnlyAFailingDeviceFailsTheWrite) {
  // Code 0 means that no error was raised: the answers other than deviceFailure do not reach the
  // caller.
  const struct {
    HostError answer;
    ErrorCode code;
  } cases[] = {{HostError::none, 0},
               {HostError::other, 0},
               {HostError::accessDenied, 0},
               {HostError::deviceFailure, errc::deviceIoError}};
  for (const auto& c : cases) {
    FakeStandardOutput output;
    output.faults = {c.answer};
    Console console(output);
    EXPECT_EQ(testing::failureCode([&] { console.printLine("Done ..."); }),
              c.code);
  }
}

}  // namespace
}  // namespace vortelin
