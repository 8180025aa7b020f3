#pragma once

#include <optional>

#include "services/console.h"
#include "services/error_code.h"

namespace vortelin {

// The run's one answer to failure. Armed when made; busy once it has
// accepted a failure or once the run is being ended, and never armed
// again. A failure that arrives while it is busy is not accepted.
class ErrorTrap {
 public:
  bool busy() const { return busy_; }
  // The end of the run has begun.
  void makeBusy() { busy_ = true; }
  // Accepts `failure` (the trap must be armed): busy from now on.
  void accept(const RunError& failure) {
    busy_ = true;
    acceptedCode_ = failure.code;
  }
  // The number of the failure accepted, if one was.
  std::optional<ErrorCode> acceptedCode() const { return acceptedCode_; }

 private:
  bool busy_ = false;
  std::optional<ErrorCode> acceptedCode_;
};

// The trap's report of failure `code` on the console: the current line
// ended, the bell, "Error # N ... Aborting!" and an empty line. The line of
// the number is of priority error.
void reportTrapped(Console& console, ErrorCode code);

}  // namespace vortelin
