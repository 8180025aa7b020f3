// Drives the console on the real terminal through wrapping, scrolling,
// overwriting, tabs, glyphs and the bell, then writes what the console holds
// in memory to the file named on the command line: a line "cursor ROW
// COLUMN", then every row as the terminal should show it, trailing blanks cut.

#include <fstream>
#include <string>

#include "host/posix/terminal.h"
#include "services/console.h"
#include "services/text.h"

namespace {

using vortelin::Console;
using vortelin::CursorPos;

void drive(Console& console) {
  console.clearScreen();
  // The last row first: nothing after this may move it.
  console.moveCursor({console.height(), 1});
  console.printText("status row, never scrolled");
  console.moveCursor({console.height(), console.width()});
  console.printText("Z");  // the very last cell
  console.moveCursor({1, 1});

  for (int line = 1; line <= 30; ++line) {
    console.printLine("line " + std::to_string(line));
  }
  // A line end on the last row scrolls the text area too.
  console.moveCursor({console.height(), 28});
  console.printLine("!");

  console.printText("Packet Name: ");
  console.printLine("C:\\SPOOL\\OUTBOUND.PKT");
  console.printText("Changing To: ");
  const CursorPos prompt{console.cursorRow(), console.cursorColumn()};
  console.printText("Working ...");
  console.moveCursor(prompt);
  console.printLine("Done");  // over a longer text

  console.printLine("a\tb\tc\td");
  console.printLine("1234567\t|1234567\t|");
  console.printText("bell:");
  console.printText(std::string(1, '\a'));
  console.printLine("rang");

  console.printLine(
      "\x01\x02\x03\x04\x05\x06\x08\x0e\x0f\x10\x11\x12\x13\x14\x15\x16\x17"
      "\x18\x19\x1a\x1b\x7f\x80\x81\x9b\xb0\xb1\xb2\xb3\xc4\xc9\xcd\xbb\xdb"
      "\xe0\xe1\xe3\xe6\xf1\xf8\xfe");
  // Would clear the terminal or change its colours if sent as it is.
  console.printLine(
      "\x1b[2J\x1b[31m\x9b"
      "0m");

  std::string digits;
  for (int i = 0; i < 100; ++i) digits += static_cast<char>('0' + i % 10);
  console.printLine(digits);  // runs on over two rows
  console.printText(std::string(13, '-'));
  console.printText(std::string(67, '='));  // ends pending in column 80
  console.printText("after pending");
  console.printText(std::string(70, '.'));  // does not fit: a new line
  console.printText("\x1c\x1c\x1d");        // one right, one right, one left
  console.printText("end");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  vortelin::PosixStandardOutput output;
  vortelin::PosixSignals signals;
  signals.arm();
  Console console(output);
  drive(console);
  console.release();
  signals.disarm();

  std::ofstream grid(argv[1], std::ios::binary);
  grid << "cursor " << console.cursorRow() << " " << console.cursorColumn()
       << "\n";
  for (int row = 1; row <= console.height(); ++row) {
    std::string text;
    for (int column = 1; column <= console.width(); ++column) {
      text += vortelin::cp437Glyph(console.cell(row, column), output.utf8());
    }
    text.erase(text.find_last_not_of(' ') + 1);
    grid << text << "\n";
  }
  return grid ? 0 : 1;
}
