#pragma once

#include "dos/dos_path.h"
#include "services/run_error.h"

namespace vortelin {

// Why `name` is no DOS name, in plain words, for the cause of the failure
// its verdict raises ("the character ':' is not allowed in a DOS name");
// empty for a name
// that passes DOS's checks.
FailureCause nameFaultText(const DosPath& name);

}  // namespace vortelin
