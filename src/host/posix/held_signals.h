#pragma once

#include <signal.h>

#include "host/posix/spool_calls.h"

namespace vortelin {

// Holds off the terminating signals (TERM, HUP, INT, QUIT), through
// `calls`, for as long as it lives: one that arrives meanwhile takes
// effect, by the run's own handler, once it goes. For steps that must not
// be parted, such as giving a file its new name and removing its old one.
class HeldSignals {
 public:
  explicit HeldSignals(SpoolCalls& calls) : calls_(calls) {
    calls_.holdSignals(before_);
  }
  ~HeldSignals() { calls_.releaseSignals(before_); }
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;

 private:
  SpoolCalls& calls_;
  sigset_t before_;
};

}  // namespace vortelin
