#include "host/signals-posix.h"

#include <cerrno>

#include "host/keyboard-posix.h"
#include "host/standard_output-posix.h"

namespace vortelin {
namespace {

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

}  // namespace

void PosixSignals::arm() {
  if (armed_) return;
  struct sigaction onSignal = {};
  onSignal.sa_handler = endBySignal;
  sigemptyset(&onSignal.sa_mask);
  for (int signal : handled) sigaddset(&onSignal.sa_mask, signal);
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);

  for (std::size_t i = 0; i < std::size(handled); ++i) {
    sigaction(handled[i], nullptr, &previous_[i]);
    if (handled[i] == SIGPIPE) {
      // A closed pipe is a refused write, not the end of the run.
      sigaction(SIGPIPE, &ignore, nullptr);
    } else if (previous_[i].sa_handler != SIG_IGN) {
      sigaction(handled[i], &onSignal, nullptr);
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
