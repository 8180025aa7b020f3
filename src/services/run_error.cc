#include "services/run_error.h"

namespace vortelin {

FailureCause& raisedCause() noexcept {
  static thread_local FailureCause cause;
  return cause;
}

void raise(ErrorCode code, SourceLocation where) {
  raisedCause() = FailureCause{};
  throw RunError{code, where};
}

void raise(ErrorCode code, const FailureCause& cause, SourceLocation where) {
  raisedCause() = cause;
  throw RunError{code, where};
}

}  // namespace vortelin
