#pragma once

#include "driver/error_trap.h"
#include "host/env.h"
#include "services/console.h"

namespace vortelin {

// Ends the run in order: `trap` made busy, every file still open closed,
// the terminal left as it was found, the signals set back. Returns the
// exit status, 0. A failure to close raises its number (70 for a sharing
// or lock violation, the device-level number, 75 otherwise), which the
// busy trap does not accept.
int endRun(Env& env, Console& console, ErrorTrap& trap);

}  // namespace vortelin
