#pragma once

#include "host/bounded_text.h"
#include "host/failure.h"
#include "services/error_code.h"
#include "services/error_number_for.h"
#include "services/source_location.h"

namespace vortelin {

// Why a run failed, in Linux terms, for the person or the monitor behind
// it ("rename spool/outbound.pkt to spool/OU060190.PKT: Permission
// denied"). Of fixed capacity (bounded_text.h): a failure of memory
// carries its cause too.
using FailureCause = BoundedText<480>;

// The failure a service raises where it fails: its number, the place of
// the failing call and its cause, empty when it was raised without one.
// Of fixed size, so that raising it needs no memory of the program's own:
// a failure of memory is raised with its cause too. Only the error trap,
// and the end of a run, receive it.
struct RunError {
  ErrorCode code;
  SourceLocation where;
  FailureCause cause;
};

// Abandons the calling operation with RunError `code`, located at the caller.
[[noreturn]] void raise(ErrorCode code,
                        SourceLocation where = SourceLocation::current());
// The same, with its cause.
[[noreturn]] void raise(ErrorCode code, const FailureCause& cause,
                        SourceLocation where = SourceLocation::current());
// The same, with the host's failure as its cause.
[[noreturn]] void raise(ErrorCode code, const Failure& failure,
                        SourceLocation where = SourceLocation::current());

// Raises the number that the host's `failure` raises in `operation`
// (errorNumberFor), carrying the failure as its cause; returns when it
// raises none.
void raiseHostFailure(HostOperation operation, const Failure& failure,
                      SourceLocation where = SourceLocation::current());

// The cause that the host's `failure` tells; empty when it tells nothing.
FailureCause causeOf(const Failure& failure) noexcept;

}  // namespace vortelin
