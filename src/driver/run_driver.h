#pragma once

#include "host/env.h"

namespace vortelin {

// The whole run, from arming the error trap to the end; returns the exit
// status, which is 0 at every end.
int runDriver(Env& env);

}  // namespace vortelin
