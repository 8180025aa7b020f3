#pragma once

#include <string>

#include "host/posix/rename_no_replace.h"

namespace vortelin::model {

// The fixed name of the packet, and candidate `counter` (1 to 9) of
// today's dated names for it.
inline constexpr char kFixedName[] = "OUTBOUND.PKT";
std::string datedName(int counter);
// Whether `name` is a dated name of the packet, of any day.
bool isDatedName(const std::string& name);

// What a run of the program does in its packet directory, open as `spool`,
// through `calls` and the product's own queue and rename: first the
// packets that wait in the queue, each under the first free dated name
// (found by its status, as the run's existence test does) and finished
// there; then the packet under the fixed name, if any, renamed to the
// first free dated name without replacing. The number that ends the run
// (0 when it ends well); a failure ends it where the program's would.
int modelRun(SpoolCalls& calls, int spool, bool drain = true);

}  // namespace vortelin::model
