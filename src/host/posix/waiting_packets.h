#pragma once

#include "dos/dos_path.h"
#include "host/host_error.h"
#include "host/posix/spool_calls.h"
#include "host/waiting_packet.h"

namespace vortelin {

// The steps of FileSystem::finishQueue on the host: the queue of the
// directory of `packet` (PacketQueue), that directory found as a rename
// finds it, listed, a packet waiting finished, the queue tidied away.
// REQUIRES: `to` names an entry of the directory of `packet`.
HostError listWaitingPackets(const DosPath& packet, QueueListing& listing,
                             SpoolCalls& calls = hostSpoolCalls());
// What the finish left behind once the packet stood under its name is
// told in `left` (PacketQueue::name).
HostError finishWaitingPacket(const DosPath& packet,
                              const WaitingPacket& waiting, const DosPath& to,
                              SpoolCalls& calls = hostSpoolCalls(),
                              std::string* left = nullptr);

// Removes the queue of the directory of `packet` if it is empty and no
// other run is using it at this moment.
void tidyQueueOf(const DosPath& packet, SpoolCalls& calls = hostSpoolCalls());

}  // namespace vortelin
