/*
 * Lets a held report out and raises the error number of a failed write; with no report held back
 * it does nothing.
 */
#include "driver/run_state.h"

#include "services/error_code.h"
#include "services/error_number_for.h"
#include "services/run_error.h"

namespace vortelin {

void RunState::somethingToSay() {
  if (heldReport == nullptr) return;
  if (const ErrorCode code =
          errorNumberFor(HostOperation::output, heldReport->letOut())) {
    raise(code, FailureCause{"write to standard output: Input/output error"});
  }
}

}  // namespace vortelin
