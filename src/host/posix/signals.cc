#include "host/posix/signals.h"

#include <cerrno>

#include "host/posix/keyboard.h"
#include "host/posix/standard_output.h"

namespace vortelin {
namespace {

constexpr int terminating[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

bool isTerminating(int signal) {
  for (int each : terminating) {
    if (each == signal) return true;
  }
  return false;
}

// While one of the run's handlers writes the restore text, no other one
// may write it again in the middle.
sigset_t runSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : terminating) sigaddset(&set, signal);
  sigaddset(&set, SIGTSTP);
  return set;
}

extern "C" void endBySignal(int signal) {
  const int savedErrno = errno;
  restoreKeyboardMode();
  writeRestoreText();
  struct sigaction byDefault = {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  sigaction(signal, &byDefault, nullptr);
  // Blocked while the handler runs; it ends the process on return.
  ::raise(signal);
  errno = savedErrno;
}

extern "C" void stopLeavingTheTerminal(int signal) {
  const int savedErrno = errno;
  // A stop in the middle of a write would leave half a control sequence
  // behind; the write raises the signal again once it is over.
  if (deferStopToEndOfWrite()) return;
  restoreKeyboardMode();
  writeRestoreText();
  struct sigaction mine;
  struct sigaction byDefault = {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  sigaction(signal, &byDefault, &mine);
  // The signal is blocked while the handler runs: raised and let through,
  // it stops the process here, until a continue.
  ::raise(signal);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, signal);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  sigprocmask(SIG_BLOCK, &stop, nullptr);
  sigaction(signal, &mine, nullptr);
  // Continued (or never stopped, in an orphaned process group): the
  // terminal no longer shows the screen, and a key awaited wants its mode.
  resumeKeyboardMode();
  noteTerminalChanged();
  errno = savedErrno;
}

extern "C" void terminalChanged(int) {
  const int savedErrno = errno;
  noteTerminalChanged();
  errno = savedErrno;
}

}  // namespace

void PosixSignals::arm() {
  if (armed_) return;
  struct sigaction onTerminating = {};
  onTerminating.sa_handler = endBySignal;
  onTerminating.sa_mask = runSignals();
  struct sigaction onStop = {};
  onStop.sa_handler = stopLeavingTheTerminal;
  onStop.sa_mask = runSignals();
  // The run goes on after these; a slow call they interrupt goes on too.
  onStop.sa_flags = SA_RESTART;
  struct sigaction onChange = {};
  onChange.sa_handler = terminalChanged;
  sigemptyset(&onChange.sa_mask);
  onChange.sa_flags = SA_RESTART;
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);

  for (std::size_t i = 0; i < std::size(handled); ++i) {
    const int signal = handled[i];
    sigaction(signal, nullptr, &previous_[i]);
    if (signal == SIGPIPE) {
      // A closed pipe is a refused write, not the end of the run.
      sigaction(SIGPIPE, &ignore, nullptr);
    } else if (signal == SIGCONT || signal == SIGWINCH) {
      sigaction(signal, &onChange, nullptr);
    } else if (previous_[i].sa_handler == SIG_IGN) {
      continue;
    } else if (signal == SIGTSTP) {
      sigaction(signal, &onStop, nullptr);
    } else if (isTerminating(signal)) {
      sigaction(signal, &onTerminating, nullptr);
    }
  }
  armed_ = true;
}

void PosixSignals::disarm() {
  if (!armed_) return;
  for (std::size_t i = 0; i < std::size(handled); ++i) {
    sigaction(handled[i], &previous_[i], nullptr);
  }
  armed_ = false;
}

}  // namespace vortelin
