#pragma once

#include <signal.h>

namespace vortelin {

// Holds off the terminating signals (TERM, HUP, INT, QUIT) for as long as
// it lives: one that arrives meanwhile takes effect, by the run's own
// handler, once it goes. For steps that must not be parted, such as
// giving a file its new name and removing its old one.
class HeldSignals {
 public:
  HeldSignals();
  ~HeldSignals();
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;

 private:
  sigset_t before_;
};

}  // namespace vortelin
