#pragma once

#include "config/packet_config.h"
#include "host/env.h"

namespace vortelin {

// Finishes the packets that earlier runs took from either packet name but
// could not name (they failed or were killed): each gets the first free
// name of today's series of the name it was taken under, before this run
// looks at its own packets, and a note on standard error. One that finds
// no free name waits on; so does whatever the queue holds that no run
// made, and every run says so on standard error. A failure to name one is
// raised, and the run ends before it takes a packet of its own. In a
// `dryRun` (env.files as the dry run has them) the notes say what a run
// would do.
void finishWaitingPackets(Env& env, const PacketConfig& config,
                          bool dryRun = false);

}  // namespace vortelin
