#pragma once

#include <string>
#include <utility>
#include <vector>

#include "host/env.h"
#include "services/text.h"

namespace vortelin {

// A screen position, row and column counted from 1.
struct CursorPos {
  int row;
  int column;
};

// The PC text screen: a grid of width() by height() cells with one cursor,
// kept in memory. On a terminal every change is mirrored onto it; when
// standard output is redirected the report goes there as bytes instead and
// the screen exists only in memory, 80 by 25.
//
// The grid keeps the size that the terminal had at the start. When the
// terminal has lost what was drawn on it (a stop and continue, a resize),
// the whole screen is drawn again from memory at the next operation. A
// terminal smaller than the grid shows the part that fits: the columns from
// the first on, and the rows that hold the cursor, those above it first.
class Console {
 public:
  explicit Console(StandardOutput& output);

  // Blanks every cell; the cursor goes to row 1, column 1.
  void clearScreen();
  // Writes `text` by the fit rule and the character rules.
  void printText(const Text& text) { print(text, false); }
  // printText, then a line end.
  void printLine(const Text& text) { print(text, true); }
  // The row of the next character, 1 to height().
  int cursorRow() const;
  // The column of the next character, 1 to width().
  int cursorColumn() const;
  // Puts the cursor at `position`; errc::illegalFunctionCall when it is not
  // on the screen.
  void moveCursor(CursorPos position);
  // The priority of the report's lines that begin from now on, for a
  // standard output that keeps lines apart by it (the journal).
  void setLinePriority(LinePriority priority) {
    output_.setLinePriority(priority);
  }
  // Leaves the terminal as it was found: scroll region reset, cursor shown
  // at the cursor's place (on a terminal too low to show the last line
  // written above it, at the first empty row behind that line). Does nothing on
  // redirected output, nor when nothing has been drawn since the last release.
  void release();

  int width() const { return width_; }
  int height() const { return height_; }
  // The character code in a cell, for the screen's readers and tests.
  unsigned char cell(int row, int column) const;

 private:
  void print(const Text& text, bool endLine);
  void writeRedirected(const Text& text, bool endLine);
  void writeCharacter(unsigned char code);
  void placeGlyph(unsigned char code);
  void lineEnd();
  void scrollTextArea();
  void blankAll();
  unsigned char& cellAt(int row, int column);

  void touchTerminal();
  void takeTerminalSize();
  void positionTerminal(int row, int column);
  void sendDrawing(bool releasing);
  void keepLastLineInSight();
  std::string setupText() const;
  std::string shownRowsText() const;
  std::string restoreText() const;

  StandardOutput& output_;
  bool terminal_ = false;
  bool utf8_ = false;
  int width_ = 80;
  int height_ = 25;
  std::vector<unsigned char> cells_;
  int row_ = 1;
  int column_ = 1;  // width_ + 1 is the pending state
  long outputColumn_ = 1;

  // The terminal's side of the mirror.
  bool touched_ = false;
  int terminalRow_ = 0;  // where the terminal's cursor is; 0 when unknown
  int terminalColumn_ = 0;
  std::string unsent_;     // drawn by the current operation, sent at its end
  unsigned drawnFor_ = 0;  // the terminal's generation that was drawn on
  bool redrawWhole_ = false;
  // What the terminal shows of the grid: the columns 1 to shownColumns_ of
  // the rows viewTop_ to viewTop_ + shownRows_ - 1, at its top left corner.
  int terminalColumns_ = 80;
  int shownColumns_ = 80;
  int shownRows_ = 25;
  int viewTop_ = 1;
  bool fitted_ = true;  // the whole grid
};

// Standard output that holds the report back until it is let out: until
// then nothing reaches `output`, not even the restore text, so a run that
// never lets it out leaves a terminal as it was and writes no byte to a
// file or a pipe. Once let out, what was held goes out: the bytes of
// redirected output as they were written (each with its line priority),
// and on a terminal the whole screen, which the console draws again as
// after a stop; from then on everything passes through.
class HeldOutput : public StandardOutput {
 public:
  explicit HeldOutput(StandardOutput& output) : output_(output) {}

  // Lets the report out. Returns the first failure of the device while
  // the held bytes are written (HostError::deviceFailure), none otherwise.
  HostError letOut();
  bool held() const { return held_; }

  bool isTerminal() const override { return output_.isTerminal(); }
  WindowSize windowSize() const override { return output_.windowSize(); }
  bool utf8() const override { return output_.utf8(); }
  HostError write(std::string_view bytes) override;
  unsigned terminalGeneration() const override;
  bool writeDrawing(std::string_view bytes, unsigned generation) override;
  void setLinePriority(LinePriority priority) override;
  void setRestoreText(std::string_view bytes) override;

 private:
  StandardOutput& output_;
  bool held_ = true;
  LinePriority priority_ = LinePriority::info;
  std::vector<std::pair<LinePriority, std::string>> heldBytes_;
  std::string restoreText_;
};

}  // namespace vortelin
