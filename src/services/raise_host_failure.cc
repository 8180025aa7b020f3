/*
 * Throws for a host failure whose number is not 0, keeping the caller's place instead of this one.
 */
#include "services/raise_host_failure.h"

#include "services/run_error.h"

namespace vortelin {

void raiseHostFailure(HostOperation operation, const Failure& failure,
                      SourceLocation where) {
  if (const ErrorCode code = errorNumberFor(operation, failure.error)) {
    raise(code, failure, where);
  }
}

}  // namespace vortelin
