#include "host/posix/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <string>

#include "host/testing/pseudo_terminal.h"

namespace vortelin {
namespace {

constexpr char restore[] = "\x1b[r\x1b[9;1H\x1b[?25h";

struct ChildEnd {
  std::string output;
  int status = 0;
};

// Runs `body` in a child process whose standard output is a pipe;
// `whileRunning` gets the child's id in the parent meanwhile.
ChildEnd runInChild(const std::function<void()>& body,
                    const std::function<void(pid_t)>& whileRunning = {}) {
  int ends[2];
  if (::pipe(ends) != 0) return {"no pipe", -1};
  ::fflush(stdout);
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(ends[1], STDOUT_FILENO);
    ::close(ends[0]);
    ::close(ends[1]);
    // An ended QUIT leaves no core behind.
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    body();
    ::_exit(::write(STDOUT_FILENO, "survived", 8) == 8 ? 0 : 1);
  }
  ::close(ends[1]);
  if (whileRunning) whileRunning(child);
  ChildEnd end;
  char buffer[256];
  ssize_t got;
  while ((got = ::read(ends[0], buffer, sizeof buffer)) > 0) {
    end.output.append(buffer, got);
  }
  ::close(ends[0]);
  ::waitpid(child, &end.status, 0);
  return end;
}

int signalThatEnded(const ChildEnd& end) {
  return WIFSIGNALED(end.status) ? WTERMSIG(end.status) : 0;
}

TEST(PosixSignalsTest, TerminatingSignalRestoresTheTerminalAndEndsByItself) {
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(signal);
    const ChildEnd end = runInChild([signal] {
      PosixStandardOutput output;
      output.setRestoreText(restore);
      PosixSignals signals;
      signals.arm();
      ::raise(signal);
    });
    EXPECT_EQ(end.output, restore);
    EXPECT_EQ(signalThatEnded(end), signal);
  }
}

TEST(PosixSignalsTest, IgnoredStaysIgnoredAndDisarmGivesTheOldWayBack) {
  const ChildEnd ignored = runInChild([] {
    ::signal(SIGHUP, SIG_IGN);
    PosixStandardOutput output;
    output.setRestoreText(restore);
    PosixSignals signals;
    signals.arm();
    ::raise(SIGHUP);
  });
  EXPECT_EQ(ignored.output, "survived");

  const ChildEnd disarmed = runInChild([] {
    PosixStandardOutput output;
    output.setRestoreText(restore);
    PosixSignals signals;
    signals.arm();
    signals.disarm();
    ::raise(SIGTERM);
  });
  EXPECT_EQ(disarmed.output, "");
  EXPECT_EQ(signalThatEnded(disarmed), SIGTERM);

  const ChildEnd pipe = runInChild([] {
    PosixSignals signals;
    signals.arm();
    int ends[2];
    if (::pipe(ends) != 0) return;
    ::close(ends[0]);
    // Each write raises SIGPIPE, which is what is tested; it fails anyway.
    [[maybe_unused]] ssize_t written = ::write(ends[1], "x", 1);
    signals.disarm();
    written = ::write(ends[1], "x", 1);
  });
  EXPECT_EQ(pipe.output, "");
  EXPECT_EQ(signalThatEnded(pipe), SIGPIPE);
}

// A signal while a key is awaited gives the terminal its mode back as well.
TEST(PosixSignalsTest, SignalWhileWaitingForAKeyRestoresTheKeyboard) {
  const testing::PseudoTerminal terminal;
  const int keyboard = terminal.user;
  ASSERT_GE(keyboard, 0);

  bool sawOneKeyMode = false;
  const ChildEnd end = runInChild(
      [keyboard] {
        ::dup2(keyboard, STDIN_FILENO);
        PosixStandardOutput output;
        output.setRestoreText(restore);
        PosixSignals signals;
        signals.arm();
        PosixKeyboard().waitForKey();
      },
      [&](pid_t child) {
        termios mode;
        for (int tries = 0; tries < 1000 && !sawOneKeyMode; ++tries) {
          ::poll(nullptr, 0, 10);
          ::tcgetattr(keyboard, &mode);
          sawOneKeyMode = (mode.c_lflag & (ECHO | ICANON)) == 0;
        }
        ::kill(child, SIGINT);
      });
  termios after;
  ::tcgetattr(keyboard, &after);

  EXPECT_TRUE(sawOneKeyMode);
  EXPECT_EQ(after.c_lflag & (ECHO | ICANON), tcflag_t{ECHO | ICANON});
  EXPECT_EQ(end.output, restore);
  EXPECT_EQ(signalThatEnded(end), SIGINT);
}

// The signals of job control in a child process of the test: a stop leaves
// the terminal restored and stops, never in the middle of a write; a
// continue and a resize tell the console that the terminal lost the screen.

// A child whose standard output is a pipe, in a process group of its own
// (so that a stop signal's default action does stop it).
struct Child {
  explicit Child(const std::function<void()>& body) {
    int ends[2];
    if (::pipe(ends) != 0) return;
    ::fflush(stdout);
    pid = ::fork();
    if (pid == 0) {
      ::setpgid(0, 0);
      ::dup2(ends[1], STDOUT_FILENO);
      ::close(ends[0]);
      ::close(ends[1]);
      body();
      ::_exit(0);
    }
    ::close(ends[1]);
    output = ends[0];
  }
  // A child that a failed test leaves behind, stopped or waiting, goes.
  ~Child() {
    if (output >= 0) ::close(output);
    if (pid > 0 && !reaped) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }

  // Reads until `count` bytes in all have come, or the end, or nothing
  // more comes for 10 s.
  void readUntil(std::size_t count) {
    char buffer[65536];
    while (got.size() < count) {
      pollfd ready{output, POLLIN, 0};
      if (::poll(&ready, 1, 10'000) != 1) return;
      const ssize_t n =
          ::read(output, buffer, std::min(sizeof buffer, count - got.size()));
      if (n <= 0) return;
      got.append(buffer, static_cast<std::size_t>(n));
    }
  }
  void readToEnd() { readUntil(std::string::npos); }
  // Whether the child is stopped by `signal` (waits for it).
  bool stoppedBy(int signal) {
    int status = 0;
    return ::waitpid(pid, &status, WUNTRACED) == pid && WIFSTOPPED(status) &&
           WSTOPSIG(status) == signal;
  }
  bool exitedNormally() {
    int status = 0;
    reaped = ::waitpid(pid, &status, 0) == pid;
    return reaped && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  pid_t pid = -1;
  bool reaped = false;
  int output = -1;
  std::string got;
};

// What the child says is all the test sees of it: a failed write shows
// there as a missing word.
void say(const char* text) {
  [[maybe_unused]] const ssize_t written =
      ::write(STDOUT_FILENO, text, std::strlen(text));
}

TEST(JobControlSignalsTest, StopRestoresTheTerminalAndContinueAsksForARedraw) {
  Child child([] {
    PosixStandardOutput output;
    output.setRestoreText(restore);
    PosixSignals signals;
    signals.arm();
    const unsigned before = output.terminalGeneration();
    ::raise(SIGTSTP);
    say(output.terminalGeneration() != before ? "|redraw" : "|same");
    ::raise(SIGWINCH);
    say(output.terminalGeneration() != before + 1 ? "|redraw" : "|same");
  });
  ASSERT_GT(child.pid, 0);
  ASSERT_TRUE(child.stoppedBy(SIGTSTP));
  child.readUntil(sizeof restore - 1);
  EXPECT_EQ(child.got, restore) << "written before the stop";
  ::kill(child.pid, SIGCONT);
  child.readToEnd();
  EXPECT_EQ(child.got, std::string(restore) + "|redraw|redraw");
  EXPECT_TRUE(child.exitedNormally());
}

// The child writes more than the pipe holds, so the write is under way
// until the test reads; the stop sent meanwhile comes after all of it.
TEST(JobControlSignalsTest, StopDuringAWriteComesAtItsEnd) {
  const std::string drawing(256 * 1024, 'x');
  Child child([&drawing] {
    PosixStandardOutput output;
    output.setRestoreText(restore);
    PosixSignals signals;
    signals.arm();
    const bool stands =
        output.writeDrawing(drawing, output.terminalGeneration());
    say(stands ? "|stands" : "|lost");
  });
  ASSERT_GT(child.pid, 0);
  child.readUntil(1);
  ::kill(child.pid, SIGTSTP);
  child.readUntil(drawing.size() + sizeof restore - 1);
  ASSERT_TRUE(child.stoppedBy(SIGTSTP));
  EXPECT_EQ(child.got, drawing + restore);
  ::kill(child.pid, SIGCONT);
  child.readToEnd();
  EXPECT_EQ(child.got.substr(drawing.size()), std::string(restore) + "|lost")
      << "continued, the terminal no longer shows the drawing";
  EXPECT_TRUE(child.exitedNormally());
}

TEST(JobControlSignalsTest, DrawingForAnEarlierGenerationIsNotWritten) {
  Child child([] {
    PosixStandardOutput output;
    PosixSignals signals;
    signals.arm();
    const unsigned drawnFor = output.terminalGeneration();
    ::raise(SIGWINCH);
    say(output.writeDrawing("old", drawnFor) ? "|stands" : "|lost");
    say(output.writeDrawing("new", output.terminalGeneration()) ? "|stands"
                                                                : "|lost");
  });
  ASSERT_GT(child.pid, 0);
  child.readToEnd();
  EXPECT_EQ(child.got, "|lostnew|stands");
  EXPECT_TRUE(child.exitedNormally());
}

// Stopped while a key is awaited, the terminal gets its mode back; when
// continued, the wait takes up its own mode again.
TEST(JobControlSignalsTest, StopWhileWaitingForAKeyGivesTheModeBackMeanwhile) {
  const testing::PseudoTerminal terminal;
  ASSERT_GE(terminal.user, 0);
  const int keyboard = terminal.user;
  const auto oneKeyMode = [keyboard] {
    termios mode;
    ::tcgetattr(keyboard, &mode);
    return (mode.c_lflag & (ECHO | ICANON)) == 0;
  };
  const auto waitForOneKeyMode = [&] {
    for (int tries = 0; tries < 1000; ++tries) {
      if (oneKeyMode()) return true;
      ::poll(nullptr, 0, 10);
    }
    return false;
  };

  Child child([keyboard] {
    ::dup2(keyboard, STDIN_FILENO);
    PosixSignals signals;
    signals.arm();
    PosixKeyboard().waitForKey();
    say("|key");
  });
  ASSERT_GT(child.pid, 0);
  ASSERT_TRUE(waitForOneKeyMode());
  ::kill(child.pid, SIGTSTP);
  ASSERT_TRUE(child.stoppedBy(SIGTSTP));
  EXPECT_FALSE(oneKeyMode());
  ::kill(child.pid, SIGCONT);
  EXPECT_TRUE(waitForOneKeyMode());
  ASSERT_EQ(::write(terminal.screen, "k", 1), 1);
  child.readToEnd();
  EXPECT_EQ(child.got, "|key");
  EXPECT_TRUE(child.exitedNormally());
}

}  // namespace
}  // namespace vortelin
