#pragma once

#include "services/error_code.h"
#include "services/failure_cause.h"
#include "services/source_location.h"

namespace vortelin {

// The failure a service raises where it fails: its number and the place of
// the failing call. Only the error trap receives it.
struct RunError {
  ErrorCode code;
  SourceLocation where;
};

// Abandons the calling operation with RunError `code`, located at the caller.
[[noreturn]] void raise(ErrorCode code,
                        SourceLocation where = SourceLocation::current());
// The same, with its cause.
[[noreturn]] void raise(ErrorCode code, const FailureCause& cause,
                        SourceLocation where = SourceLocation::current());

// The cause of the RunError raised last in this thread; empty when it was
// raised without one. Kept in static storage rather than in the RunError,
// so that raising a failure needs no more memory than it ever did: a
// failure of memory may have no more to give.
FailureCause& raisedCause() noexcept;

}  // namespace vortelin
