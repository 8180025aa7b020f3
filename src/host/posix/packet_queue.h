#pragma once

#include <string>

#include "dos/dos_path.h"
#include "host/failure.h"
#include "host/posix/lookup.h"
#include "host/posix/rename_no_replace.h"
#include "host/waiting_packet.h"

namespace vortelin {

// The queue of one directory of packets: the directory queueDirectoryName
// (".vortelin") in it, where a rename that cannot use the host's
// no-replace primitive holds the packet it took until the packet has its
// new name. A packet that could not be named waits there, and the next run
// finishes it.
//
// One run at a time works on the queue or gives a name in the directory
// through it: the lock is flock() on the packet directory itself, so no
// lock file is ever left, and a queue renamed away meanwhile cannot let a
// second run in. The lock waits at most kLockPatience for another run
// (sharingOrLock then). A file system without a free block or file slot
// renames nothing (noSpace). The queue is used only when it is a directory
// (not a link) owned by the run's effective user or by the packet
// directory's owner, that nobody may write who cannot already write the
// packet directory; anything else under its name is refused
// (stashUnusable).

// The rename of renameNoReplace() where the file system cannot rename
// without replacing, under the lock of `fromDirectory`: onto `to` at once
// without links, else through the queue (take, link, unlink).
HostError renameThroughQueue(int fromDirectory, const char* from,
                             int toDirectory, const char* to, SpoolCalls& calls,
                             std::string* left);

// What the queue of the packet directory open as `directory` holds, looked
// at without the lock: an empty listing when there is none; its refusal
// when it cannot be used. An error only when the device failed.
HostError listQueue(int directory, QueueListing& listing, SpoolCalls& calls);
// Finishes the waiting packet `waiting` under `to` in `directory`, under
// the lock: only its queue name goes when it already stands under the
// name it was being given or one of its savedNames; else it is given `to`
// without replacing (alreadyExists when `to` stands). notFound when
// another run finished it first, or is naming it. Once the packet stands
// under `to` the answer is none, and what could not be done after that is
// told in `left` (renameNoReplace()).
HostError finishQueued(int directory, const WaitingPacket& waiting,
                       const char* to, SpoolCalls& calls,
                       std::string* left = nullptr);
// Removes the queue of `directory` if it is empty and no other run holds
// the lock at this moment (a run holding it removes the queue itself).
void tidyQueue(int directory, SpoolCalls& calls);

// The same for the directory of `packet`, found as a rename finds it, for
// FileSystem::finishQueue. REQUIRES: `to` names an entry of that
// directory.
HostError listWaitingPackets(const DosPath& packet, QueueListing& listing,
                             SpoolCalls& calls);
HostError finishWaitingPacket(const DosPath& packet,
                              const WaitingPacket& waiting, const DosPath& to,
                              SpoolCalls& calls, std::string* left);
void tidyQueueOf(const DosPath& packet, SpoolCalls& calls);

}  // namespace vortelin
