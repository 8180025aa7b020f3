#include "services/run_error.h"

namespace vortelin {

void raise(ErrorCode code, SourceLocation where) {
  throw RunError{code, where, FailureCause{}};
}

void raise(ErrorCode code, const FailureCause& cause, SourceLocation where) {
  throw RunError{code, where, cause};
}

void raise(ErrorCode code, const Failure& failure, SourceLocation where) {
  throw RunError{code, where, causeOf(failure)};
}

FailureCause causeOf(const Failure& failure) noexcept {
  FailureCause cause;
  failure.tellInto(cause);
  return cause;
}

void raiseHostFailure(HostOperation operation, const Failure& failure,
                      SourceLocation where) {
  if (const ErrorCode code = errorNumberFor(operation, failure.error)) {
    raise(code, failure, where);
  }
}

}  // namespace vortelin
