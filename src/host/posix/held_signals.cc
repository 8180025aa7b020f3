/*
 * Blocks TERM, HUP, INT and QUIT in the calling thread, then restores the signal mask that stood
 * before.
 */
#include "host/posix/held_signals.h"

#include <initializer_list>

namespace vortelin {

HeldSignals::HeldSignals() {
  sigset_t held;
  sigemptyset(&held);
  for (const int signal : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
    sigaddset(&held, signal);
  }
  pthread_sigmask(SIG_BLOCK, &held, &before_);
}

HeldSignals::~HeldSignals() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }

}  // namespace vortelin
