#pragma once

#include "host/env.h"

namespace vortelin {

// The exit statuses of --check.
inline constexpr int checkRunWouldWork = 0;
inline constexpr int checkRunWouldNot = 1;

// --check: reads VORTELIN.DAT as a run reads it and says, in Linux terms
// and with the line number, what would make a run fail or miss its
// packets: lines ended by LF alone (with the command that mends them),
// blanks at the end of a line, a packet directory that does not exist or
// is no directory, a drive other than C:, a name longer than eight plus
// three, a character DOS refuses. Then each packet's Linux path, whether it
// is there and the dated name a run would give it today, and the packets
// waiting from an earlier run. Every line goes to standard output, ended
// by LF, and the last one says whether a run would work. Nothing is
// renamed, created or locked. Returns checkRunWouldWork or
// checkRunWouldNot.
int checkConfig(Env& env);

}  // namespace vortelin
