/*
 * Runs a program on a tmux terminal and reads back its screen, cursor state and exit status. The
 * constructor builds a shell command line and starts a detached session with it; the later methods
 * reach that session through tmux() and capture(), which start the tmux client once per request
 * and return what it printed. The program's process id comes back through a file, its exit status
 * through the pane title or, when an interactive shell starts it, through that shell's prompt.
 * Waiting is polling against a deadline, and the destructor ends the server.
 */
#include "harness/tmux_screen.h"

#include "harness/faketime_leftovers.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace vortelin::harness {

namespace {

constexpr const char* kSession = "vortelin";
// Goes into a printf format within single quotes, so it must hold neither a percent sign nor a
// quote. The space at its end parts it from the status.
constexpr const char* kEndedTitle = "vortelin-ended ";

// A single quote cannot be escaped within single quotes, so each one closes the string, adds an
// escaped quote and opens it again: it's becomes 'it'\''s'.
std::string shellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

// Runs `argv` with the given environment and returns its standard output.
std::string capture(const std::vector<std::string>& argv,
                    const std::vector<std::string>& environment) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return "";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);

  // posix_spawn takes pointers to writable characters, so argp and envp point into these copies,
  // which must stay unchanged until the call is made.
  std::vector<std::string> args = argv;
  std::vector<char*> argp;
  for (std::string& arg : args) argp.push_back(arg.data());
  argp.push_back(nullptr);
  std::vector<std::string> env = environment;
  std::vector<char*> envp;
  for (std::string& setting : env) envp.push_back(setting.data());
  envp.push_back(nullptr);

  pid_t child = 0;
  int spawned = posix_spawn(&child, args[0].c_str(), &actions, nullptr,
                            argp.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // The parent's write end must go before the read loop: while it is open, read() never reports
  // the end of the output.
  close(pipeEnds[1]);
  std::string output;
  if (spawned == 0) {
    char buffer[4096];
    for (;;) {
      ssize_t count = read(pipeEnds[0], buffer, sizeof buffer);
      if (count < 0 && errno == EINTR) continue;
      if (count <= 0) break;
      output.append(buffer, static_cast<std::size_t>(count));
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }
  close(pipeEnds[0]);
  return output;
}

std::vector<std::string> tmuxEnvironment() {
  return {"PATH=/usr/local/bin:/usr/bin:/bin", "LANG=C.UTF-8", "LC_ALL=C.UTF-8",
          "SHELL=/bin/sh", "TERM=xterm"};
}

// Line ends go as well as spaces, since tmux ends a printed title with one.
void trimRight(std::string& text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\n')) {
    text.pop_back();
  }
}

}  // namespace

// The prompt's last space is gone from a trimmed row, so the row must end in "$" with nothing but
// digits before it: "130$" gives 1, 13, then 130. A bare "$" is no prompt.
std::optional<int> shellPromptStatus(const TerminalScreen& screen) {
  const std::string& row = screen.row(screen.cursorRow);
  if (!screen.cursorShown || row.size() < 2 || !row.ends_with('$')) {
    return std::nullopt;
  }
  int status = 0;
  for (std::size_t i = 0; i + 1 < row.size(); ++i) {
    if (row[i] < '0' || row[i] > '9') return std::nullopt;
    status = status * 10 + (row[i] - '0');
  }
  return status;
}

const std::string& TerminalScreen::row(int row) const {
  // Static, so that the reference returned for a row out of range stays valid.
  static const std::string none;
  if (row < 1 || row > static_cast<int>(rows.size())) return none;
  return rows[static_cast<std::size_t>(row - 1)];
}

std::string TerminalScreen::text() const {
  std::string shown;
  for (const std::string& row : rows) shown += row + "|\n";
  return shown;
}

TmuxRun::TmuxRun(const RunSetup& setup, const std::string& scratchPrefix,
                 int columns, int rows, Start start)
    : socket_(scratchPrefix + "-tmux"),
      pidFile_(scratchPrefix + "-pid"),
      script_(scratchPrefix + "-run") {
  if (tmuxProgram().empty()) return;
  const std::string settings = scratchPrefix + "-tmux.conf";
  {
    std::ofstream conf(settings);
    conf << "set -g status off\n"
            "set -g default-shell /bin/sh\n"
            "set -g bell-action none\n"
            "set -g visual-bell off\n";
  }

  // The program runs with exactly its own environment, exec'd by a shell
  // that first tells its process id; the outer shell then sets the pane's
  // title to the exit status, which tmux shows only once it has shown
  // everything the program wrote before.
  std::string program = "cd ";
  // Every step up to the program is an exec, so the process id the shell writes remains the
  // program's. The pane's shell expands $TERM before env -i empties the environment.
  program.append(shellQuoted(setup.directory))
      .append(" && exec env -i LANG=C.UTF-8 TERM=\"$TERM\"");
  for (const std::string& setting : programEnvironment(setup)) {
    program.append(" ").append(shellQuoted(setting));
  }
  program.append(" ").append(
      shellQuoted(setup.program.empty() ? programPath() : setup.program));
  for (const std::string& argument : setup.arguments) {
    program.append(" ").append(shellQuoted(argument));
  }
  const std::string tellPid = "ulimit -c 0; " +
                              shellRemovalOfOwnFaketimeLeftovers() +
                              "; echo $$ > " + shellQuoted(pidFile_);
  std::string command;
  fromShell_ = start == Start::fromShell;
  if (!fromShell_) {
    // Descriptor 3 carries the terminal past the outer shell's redirection; it becomes standard
    // error again and is closed, so the program does not inherit it.
    const std::string inner = tellPid + "; exec 2>&3 3>&-; " + program;
    // The outer shell's standard error is put aside, so that its word
    // about a program ended by a signal ("Terminated") stays off the
    // screen.
    command = "exec 3>&2 2>/dev/null; sh -c ";
    // The sleep keeps the pane alive after the program has ended, so that title and screen can
    // still be read. Status 3 gives the title "vortelin-ended 3".
    command.append(shellQuoted(inner))
        .append("; printf '\\033]2;")
        .append(kEndedTitle)
        .append("%s\\033\\\\' \"$?\"; exec sleep 120");
  } else {
    // A script that becomes the program, so that the job the shell starts
    // is the program alone: the shell takes it for stopped only once the
    // program has stopped. The prompt tells the last exit status.
    std::ofstream(script_) << tellPid << "; " << program << "\n";
    // PS1 is in single quotes so that ${?} is expanded anew at each prompt, not once here.
    command =
        "exec env -i PATH=/usr/bin:/bin LANG=C.UTF-8 TERM=\"$TERM\" "
        "PS1='${?}$ ' sh -i";
  }

  tmux({"-f", settings, "new-session", "-d", "-s", kSession, "-x",
        std::to_string(columns), "-y", std::to_string(rows), command});
  // tmux() passes on no exit status, so a listed session name is the proof that the server runs.
  started_ = !tmux({"list-sessions", "-F", "#{session_name}"}).empty();
}

TmuxRun::~TmuxRun() {
  if (tmuxProgram().empty()) return;
  tmux({"kill-server"});
  unlink(socket_.c_str());
  unlink(pidFile_.c_str());
  unlink(script_.c_str());
}

std::string TmuxRun::tmux(const std::vector<std::string>& arguments) {
  std::vector<std::string> argv = {tmuxProgram(), "-S", socket_};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return capture(argv, tmuxEnvironment());
}

std::optional<pid_t> TmuxRun::programPid() {
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    std::ifstream in(pidFile_);
    pid_t pid = 0;
    // The shell creates the file before echo fills it, so an empty file means try again, as a
    // missing one does.
    if (in >> pid && pid > 0) return pid;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return std::nullopt;
}

std::optional<int> TmuxRun::waitForEnd(int seconds) {
  if (!started_) return std::nullopt;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  if (fromShell_) {
    // Ended when its process has gone and the shell's prompt stands at the
    // cursor, after all that the program wrote.
    const std::optional<pid_t> pid = programPid();
    if (!pid) return std::nullopt;
    while (std::chrono::steady_clock::now() < deadline) {
      // Signal 0 only asks whether the process exists. ESRCH comes once the shell has reaped it; a
      // failure with EPERM would mean that it still runs as another user.
      if (::kill(*pid, 0) != 0 && errno == ESRCH) {
        if (const auto status = shellPromptStatus(screen())) return status;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return std::nullopt;
  }
  const std::string ended = kEndedTitle;
  while (std::chrono::steady_clock::now() < deadline) {
    std::string title =
        tmux({"display-message", "-p", "-t", kSession, "#{pane_title}"});
    trimRight(title);
    if (title.starts_with(ended)) {
      return std::stoi(title.substr(ended.size()));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return std::nullopt;
}

TerminalScreen TmuxRun::screen() {
  TerminalScreen screen;
  std::istringstream lines(tmux({"capture-pane", "-p", "-t", kSession}));
  for (std::string line; std::getline(lines, line);) {
    trimRight(line);
    screen.rows.push_back(line);
  }
  std::istringstream state(
      tmux({"display-message", "-p", "-t", kSession,
            "#{cursor_flag} #{cursor_x} #{cursor_y} #{scroll_region_upper} "
            "#{scroll_region_lower} #{window_bell_flag}"}));
  int shown = 0;
  int x = -1;
  int y = -1;
  int upper = -1;
  int lower = -1;
  int bell = 0;
  // tmux counts from 0, so a scroll region of 0 to 24 becomes 1 to 25. If tmux printed nothing,
  // the -1 defaults turn into 0, a row for which row() returns "".
  state >> shown >> x >> y >> upper >> lower >> bell;
  screen.cursorShown = shown == 1;
  screen.cursorColumn = x + 1;
  screen.cursorRow = y + 1;
  screen.scrollTop = upper + 1;
  screen.scrollBottom = lower + 1;
  screen.bell = bell == 1;
  return screen;
}

void TmuxRun::sendKeys(const std::string& keys) {
  tmux({"send-keys", "-t", kSession, keys});
}

void TmuxRun::typeLine(const std::string& text) {
  // With -l the text is typed letter by letter, so a text such as "Enter" is not taken for the
  // key.
  tmux({"send-keys", "-t", kSession, "-l", text});
  sendKeys("Enter");
}

void TmuxRun::runFromShell(const std::string& before) {
  typeLine(before + "sh " + shellQuoted(script_));
}

TerminalScreen TmuxRun::waitForScreen(
    const std::function<bool(const TerminalScreen&)>& wanted, int seconds) {
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  // One screen is read before the deadline counts, so there is a result even for 0 seconds. It may
  // be one that `wanted` refused; the caller has to check.
  TerminalScreen seen = screen();
  while (!wanted(seen) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    seen = screen();
  }
  return seen;
}

std::vector<std::string> TmuxRun::styledRows() {
  std::vector<std::string> rows;
  std::istringstream lines(tmux({"capture-pane", "-p", "-e", "-t", kSession}));
  // Unlike in screen(), the rows are not trimmed.
  for (std::string line; std::getline(lines, line);) rows.push_back(line);
  return rows;
}

void TmuxRun::resize(int columns, int rows) {
  tmux({"resize-window", "-t", kSession, "-x", std::to_string(columns), "-y",
        std::to_string(rows)});
}

std::optional<TerminalScreen> runInTmux(const RunSetup& setup,
                                        const std::string& scratchPrefix,
                                        int& exitStatus) {
  TmuxRun run(setup, scratchPrefix);
  if (!run.started()) return std::nullopt;
  std::optional<int> status = run.waitForEnd();
  if (!status) return std::nullopt;
  exitStatus = *status;
  // The screen is read before `run` is destroyed, which kills the server. On the earlier returns
  // `exitStatus` keeps its old value.
  return run.screen();
}

}  // namespace vortelin::harness
