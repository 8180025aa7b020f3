#pragma once

#include "host/failure.h"
#include "services/error_number_for.h"
#include "services/source_location.h"

namespace vortelin {

// Raises the number that the host's `failure` raises in `operation`
// (errorNumberFor), carrying the failure as its cause; returns when it
// raises none.
void raiseHostFailure(HostOperation operation, const Failure& failure,
                      SourceLocation where = SourceLocation::current());

}  // namespace vortelin
