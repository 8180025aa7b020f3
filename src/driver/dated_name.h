#pragma once

#include "host/clock.h"
#include "services/text.h"

namespace vortelin {

// The name of candidate `counter` (1 to 9) in today's series for a packet:
// the first two characters of `baseName`, the month, the day and the last
// two digits of the year, a period, then `packetExt` for candidate 1 and
// its first two characters followed by the counter's digit for the others
// (OU060190.PKT, OU060190.PK2 ... for OUTBOUND and PKT on 1 June 1990).
// The date is read once for the candidate, so all three fields come from
// the same day.
Text datedName(Clock& clock, const Text& baseName, const Text& packetExt,
               int counter);

}  // namespace vortelin
