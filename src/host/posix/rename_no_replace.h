#pragma once

#include "host/host_error.h"
#include "host/posix/rename_calls.h"

namespace vortelin {

// Renames the entry `from` of `fromDirectory` to `to` in `toDirectory`
// (directory descriptors for *at() calls, entry names), never replacing an
// existing `to` (alreadyExists then), with renameat2(RENAME_NOREPLACE),
// and syncs `toDirectory` once the new name stands.
//
// Where the file system cannot rename without replacing, the rename goes
// through the queue of `fromDirectory` (PacketQueue), one run at a time:
// the packet is taken into the queue, then linked to `to` (or, where links
// cannot be made, renamed onto `to`, which no other run can give meanwhile)
// and its queue name goes. No step removes or replaces a name of a file
// that does not stand under another one. A packet taken that could not be
// named waits in the queue for the next run; docs/renaming.md tells every
// step and what other programs and a kill can do between them.
HostError renameNoReplace(int fromDirectory, const char* from, int toDirectory,
                          const char* to,
                          RenameCalls& calls = hostRenameCalls());

}  // namespace vortelin
