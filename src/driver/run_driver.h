#pragma once

#include "driver/command_line.h"
#include "host/env.h"
#include "services/console.h"

namespace vortelin {

// The whole run: memory held back for its end (MemoryReserve), the
// console, then the run from arming the error trap to the end. Returns the
// exit status, which is 0 at every end unless options.exitStatus
// (run_end.h); a start without memory for the reserve or the console ends
// with the untrapped report of the failure of memory for the workspace.
//
// When the run ends in the error trap, the untrapped report or the day's
// limit, its cause goes to standard error as one note of priority error,
// and so do the warnings of the run (a packet directory that does not
// exist), unless standard error is the terminal that shows the report.
// With options.quiet the report is held back until a packet is found or
// the run fails.
int runDriver(Env& env, const RunOptions& options = {});

// The same on a console made beforehand from env.output, so that its
// screen can be read once the run is over; the report is never held back
// here (options.quiet needs a console of its own).
int runDriver(Env& env, Console& console, const RunOptions& options = {});

}  // namespace vortelin
