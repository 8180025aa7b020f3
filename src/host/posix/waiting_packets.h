#pragma once

#include "dos/dos_path.h"
#include "host/host_error.h"
#include "host/posix/rename_calls.h"
#include "host/waiting_packet.h"

namespace vortelin {

// FileSystem::listWaiting and finishWaiting on the host: the queue of the
// directory of `packet` (PacketQueue), that directory found as a rename
// finds it. REQUIRES: `to` names an entry of the directory of `packet`.
HostError listWaitingPackets(const DosPath& packet, QueueListing& listing,
                             RenameCalls& calls = hostRenameCalls());
// What the finish left behind once the packet stood under its name is
// told in `left` (PacketQueue::name).
HostError finishWaitingPacket(const DosPath& packet,
                              const WaitingPacket& waiting, const DosPath& to,
                              RenameCalls& calls = hostRenameCalls(),
                              std::string* left = nullptr);

// FileSystem::tidyQueue on the host.
void tidyQueueOf(const DosPath& packet, RenameCalls& calls = hostRenameCalls());

}  // namespace vortelin
