#pragma once

#include <sys/types.h>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "harness/program_run.h"

namespace vortelin::harness {

// A terminal screen as tmux shows it.
struct TerminalScreen {
  // Every row, 1 to rows (rows[0] is row 1), trailing spaces removed.
  std::vector<std::string> rows;
  bool cursorShown = false;
  int cursorRow = 0;     // counted from 1
  int cursorColumn = 0;  // counted from 1
  int scrollTop = 0;     // the scroll region's first row, from 1
  int scrollBottom = 0;  // and its last row
  bool bell = false;     // a bell has sounded in the window

  // Row `row` (from 1); "" past the last one.
  const std::string& row(int row) const;
  // Every row ended by "|" and a line end, for a failure message.
  std::string text() const;
};

// The exit status that the prompt of a Start::fromShell shell ("0$ ")
// shows at the cursor; nothing when no prompt stands there.
std::optional<int> shellPromptStatus(const TerminalScreen& screen);

// The program running on a terminal of its own: a detached tmux session
// with a private socket, no settings but the status line switched off, a
// UTF-8 locale. The session is ended when this goes away.
class TmuxRun {
 public:
  // How the program is started: at once, as the terminal's only program,
  // or from an interactive shell with job control once runFromShell()
  // types its command line; the shell's prompt is the last exit status and
  // "$ " ("0$ ").
  enum class Start { direct, fromShell };

  // Starts the program as `setup` says on a `columns` by `rows` terminal;
  // tmux's socket and settings go to `scratchPrefix` + "-tmux...".
  TmuxRun(const RunSetup& setup, const std::string& scratchPrefix,
          int columns = 80, int rows = 25, Start start = Start::direct);
  ~TmuxRun();
  TmuxRun(const TmuxRun&) = delete;
  TmuxRun& operator=(const TmuxRun&) = delete;

  // Whether the session started.
  bool started() const { return started_; }
  // The program's process id, once it is known (waits up to 10 s).
  std::optional<pid_t> programPid();
  // Waits up to `seconds` for the program to end and for tmux to have shown
  // all that it wrote (from a shell: and the prompt behind it); its exit
  // status as the shell saw it (128 + N for signal N), or nothing when it
  // did not end in time.
  std::optional<int> waitForEnd(int seconds = 20);
  // The screen as it stands.
  TerminalScreen screen();
  // Types `keys` (tmux's key names, "a" or "Enter") on the terminal.
  void sendKeys(const std::string& keys);
  // Types `text` as it stands, then Enter.
  void typeLine(const std::string& text);
  // Start::fromShell: types the command line that runs the program, behind
  // `before` (other commands of the same line).
  void runFromShell(const std::string& before = "");
  // Waits up to `seconds` for a screen that `wanted` accepts; that screen,
  // or the last one seen.
  TerminalScreen waitForScreen(
      const std::function<bool(const TerminalScreen&)>& wanted,
      int seconds = 20);
  // Every row with its character attributes as escape sequences.
  std::vector<std::string> styledRows();
  // Gives the terminal's window a new size.
  void resize(int columns, int rows);

 private:
  std::string tmux(const std::vector<std::string>& arguments);

  std::string socket_;
  std::string pidFile_;
  std::string script_;
  bool fromShell_ = false;
  bool started_ = false;
};

// Runs the program in a TmuxRun and reads the screen once it has ended.
// Nothing when tmux is missing or the run did not end; `exitStatus` gets the
// program's exit status.
std::optional<TerminalScreen> runInTmux(const RunSetup& setup,
                                        const std::string& scratchPrefix,
                                        int& exitStatus);

}  // namespace vortelin::harness
