#pragma once

#include <signal.h>

#include <iterator>

#include "host/env.h"

namespace vortelin {

// Process-wide dispositions of the run's signals. A terminating signal or a
// stop that was ignored when arm() was called stays ignored.
class PosixSignals : public Signals {
 public:
  void arm() override;
  void disarm() override;

 private:
  static constexpr int handled[] = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT,
                                    SIGPIPE, SIGTSTP, SIGCONT, SIGWINCH};
  struct sigaction previous_[std::size(handled)] = {};
  bool armed_ = false;
};

}  // namespace vortelin
