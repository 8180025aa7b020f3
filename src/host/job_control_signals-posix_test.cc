// The signals of job control in a child process of the test: a stop leaves
// the terminal restored and stops, never in the middle of a write; a
// continue and a resize tell the console that the terminal lost the screen.

#include <poll.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <string>

#include "host/keyboard-posix.h"
#include "host/signals-posix.h"
#include "host/standard_output-posix.h"
#include "host/testing/pseudo_terminal.h"

namespace vortelin {
namespace {

constexpr char restore[] = "\x1b[r\x1b[9;1H\x1b[?25h";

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

void say(const char* text) { ::write(STDOUT_FILENO, text, std::strlen(text)); }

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
