#pragma once

#include "host/env.h"
#include "services/console.h"

namespace vortelin {

// The whole run: memory held back for its end (MemoryReserve), the
// console, then the run from arming the error trap to the end. Returns the
// exit status, which is 0 at every end; a start without memory for the
// reserve or the console ends with the untrapped report of 7.
int runDriver(Env& env);

// The same on a console made beforehand from env.output, so that its
// screen can be read once the run is over.
int runDriver(Env& env, Console& console);

}  // namespace vortelin
