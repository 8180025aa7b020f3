#pragma once

#include "host/env.h"
#include "services/console.h"

namespace vortelin {

// The whole run, from arming the error trap to the end; returns the exit
// status, which is 0 at every end.
int runDriver(Env& env);

// The same on a console made beforehand from env.output, so that its
// screen can be read once the run is over.
int runDriver(Env& env, Console& console);

}  // namespace vortelin
