#pragma once

#include "config/load_config.h"
#include "driver/run_driver.h"
#include "host/env.h"

namespace vortelin {

// Finishes the packets that earlier runs took from either packet name but
// could not name (they failed or were killed): each gets the first free
// name of today's series of the name it was taken under, before this run
// looks at its own packets, and a note for standard error (in
// state.queueNotes). One that finds no free name waits on; so does
// whatever the queue holds that no run made, and every run notes so. A
// failure to name one is raised, and the run ends before it takes a packet
// of its own. In a dry run (env.files as the dry run has them) the notes
// say what a run would do.
void finishWaitingPackets(Env& env, const PacketConfig& config,
                          RunState& state);

}  // namespace vortelin
