/*
 * Checks signal handling in forked children, since a signal that works as meant ends the process
 * it reaches. Each body sets up the host objects and then raises or awaits a signal, while
 * runInChild collects the child's standard output and wait status. Cases are judged by both: the
 * restore text shows that the handler ran, "survived" that the body returned.
 */
#include "host/signals-posix.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "host/keyboard-posix.h"
#include "host/standard_output-posix.h"
#include "host/testing/pseudo_terminal.h"

namespace vortelin {
namespace {

// Resets the scroll region, moves the cursor to row 9, column 1, and shows it.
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
    ::write(STDOUT_FILENO, "survived", 8);
    ::_exit(0);
  }
  ::close(ends[1]);
  // Runs before the pipe is read, so whatever the child writes meanwhile has to fit in the pipe's
  // buffer.
  if (whileRunning) whileRunning(child);
  ChildEnd end;
  char buffer[256];
  ssize_t got;
  // Reads until the last write end is closed, which is why the parent closed its own copy first.
  // Waiting for the child before reading could hang on a full pipe.
  while ((got = ::read(ends[0], buffer, sizeof buffer)) > 0) {
    end.output.append(buffer, got);
  }
  ::close(ends[0]);
  ::waitpid(child, &end.status, 0);
  return end;
}

// 0 means that no signal ended the child; no real signal has that number.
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
    // Finds SIGHUP already ignored and installs no handler for it, so the raise below does nothing
    // and the restore text stays unwritten.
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
    ::write(ends[1], "x", 1);
    // The write before this fails without ending the child, as SIGPIPE is ignored while armed; the
    // one after it meets the inherited disposition again.
    signals.disarm();
    ::write(ends[1], "x", 1);
  });
  EXPECT_EQ(pipe.output, "");
  EXPECT_EQ(signalThatEnded(pipe), SIGPIPE);
}

// A signal while a key is awaited gives the terminal its mode back as well.
TEST(PosixSignalsTest, SignalWhileWaitingForAKeyRestoresTheKeyboard) {
  const testing::PseudoTerminal terminal;
  const int keyboard = terminal.user;
  ASSERT_GE(keyboard, 0);

  // Set through the reference captured by the second lambda, which runs in the parent; a change
  // made in the child would be lost.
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
        // Polls every 10 ms, for about 10 seconds at most. The signal is sent even if the mode
        // never showed, so the child cannot wait forever.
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

}  // namespace
}  // namespace vortelin
