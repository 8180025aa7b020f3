#pragma once

#include <optional>

#include "services/console.h"
#include "services/error_code.h"
#include "services/run_error.h"

namespace vortelin {

// The run's one answer to failure, armed when made. It accepts the one
// failure of the run; what fails once it has, or once the run is being
// ended, is reported without it (report_untrapped.h).
class ErrorTrap {
 public:
  // Accepts `failure`, the run's one.
  void accept(const RunError& failure) { acceptedCode_ = failure.code; }
  // The number of the failure accepted, if one was.
  std::optional<ErrorCode> acceptedCode() const { return acceptedCode_; }

 private:
  std::optional<ErrorCode> acceptedCode_;
};

// The trap's report of failure `code` on the console: the current line
// ended, the bell, "Error # N ... Aborting!" and an empty line. The line of
// the number is of priority error.
void reportTrapped(Console& console, ErrorCode code);

}  // namespace vortelin
