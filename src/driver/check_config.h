#pragma once

#include "host/env.h"

namespace vortelin {

// The exit statuses of --check.
inline constexpr int checkRunWouldWork = 0;
inline constexpr int checkRunWouldNot = 1;

// --check: reads VORTELIN.DAT as a run reads it and says, in Linux terms
// and with the line number, what would make a run fail or miss its
// packets: lines ended by LF alone, or some of them (line by line, with
// the one command that mends them), blanks at the end of a line, an empty
// base name or extension, a packet directory that does not exist, is no
// directory, is read only or may not be written by this user, a drive
// other than C:, a name longer than eight plus three, a character DOS
// refuses. Then each packet's one verdict, found by the run's own steps on
// the files as a dry run has them: the dated name a run would give it
// today, "absent", or the number the run would stop with and its cause;
// and the packets waiting from an earlier run. Every line goes to
// standard output, ended by LF, and the last one says whether a run would
// work. Nothing is renamed, created or locked. Returns checkRunWouldWork
// or checkRunWouldNot.
int checkConfig(Env& env);

}  // namespace vortelin
