#pragma once

#include <string>

#include "dos/dos_path.h"
#include "host/failure.h"
#include "host/posix/lookup.h"
#include "host/posix/spool_calls.h"

namespace vortelin {

// Renames the entry `from` of `fromDirectory` to `to` in `toDirectory`
// (directory descriptors for *at() calls, entry names), never replacing an
// existing `to` (alreadyExists then), with renameat2(RENAME_NOREPLACE),
// and syncs `toDirectory` once the new name stands.
//
// Where the file system cannot rename without replacing, one run of this
// machine at a time gives names in the directory (a lock on it). Where
// it has no hard links, the packet is renamed onto `to`, found free under
// the lock, in one step. Where it has them, the packet is taken into the
// queue of `fromDirectory` (PacketQueue) under a name no other run makes,
// then linked to `to` and its queue name goes. No step removes or replaces
// a name of a file that does not stand under another one. A packet taken
// that could not be named waits in the queue for the next run;
// docs/renaming.md tells every step and what other programs and a kill can
// do between them.
//
// Once the packet stands under `to` the answer is none; what could not be
// done after that (a queue name or the queue removed, a directory synced)
// is told in `left` as "what: why", empty when nothing was left.
HostError renameNoReplace(int fromDirectory, const char* from, int toDirectory,
                          const char* to, SpoolCalls& calls = hostSpoolCalls(),
                          std::string* left = nullptr);

// Renames the file `from` to `to` on drive C: (the host's tree from "/",
// relative names from the working directory) in the same way, after the
// checks of a rename (lookup.h), which `checked`, when given, keeps.
HostError renamePath(const DosPath& from, const DosPath& to,
                     SpoolCalls& calls = hostSpoolCalls(),
                     std::string* left = nullptr,
                     CheckedRename* checked = nullptr);

}  // namespace vortelin
