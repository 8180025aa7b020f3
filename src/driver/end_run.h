#pragma once

#include "host/env.h"
#include "services/console.h"

namespace vortelin {

// Ends the run in order: every file still open closed, the terminal left
// as it was found, the signals set back. Returns the exit status, 0. A
// failure to close raises the number of a failed close of the
// configuration file, which the run's trap, already past, does not accept.
int endRun(Env& env, Console& console);

}  // namespace vortelin
