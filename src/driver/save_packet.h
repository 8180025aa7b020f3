#pragma once

#include "config/packet_config.h"
#include "dos/dos_path.h"
#include "driver/dated_name.h"
#include "driver/run_driver.h"
#include "host/env.h"
#include "services/console.h"
#include "services/text.h"

namespace vortelin {

// How the treatment of a packet ended.
enum class PacketOutcome {
  done,           // reported absent, or renamed: the run goes on
  limitExceeded,  // all dated names taken, the limit reported: the run ends
};

// The name of the packet of `packetExt`: packetDir + baseName + "." +
// packetExt.
Text packetNameOf(const PacketConfig& config, const Text& packetExt);

// Treats the packet packetDir + baseName + "." + `packetExt`: reports its
// name, then, behind "Changing To: ", either "Not Found - Unchanged!" or
// the dated names tried (renameToDatedName). A packet found is something
// to say (RunState); a packet directory that does not exist is noted in
// `state` with a warning. Failures are raised.
[[nodiscard]] PacketOutcome savePacket(Env& env, Console& console,
                                       const PacketConfig& config,
                                       const Text& packetExt, RunState& state);

// Renames `packet`, the packet of `packetExt`, which exists, to the first
// free name of its day's series, writing each candidate at `resultPos`
// before it is tested. When all dailyPacketLimit names are taken, writes
// the limit message instead, renames nothing, and gives the cause in
// `limitCause`. A rename that worked is told in `saved` ("saved OLD as
// NEW") where standard error is the journal's stream, and what it left
// behind in `left`.
[[nodiscard]] PacketOutcome renameToDatedName(
    Env& env, Console& console, const PacketConfig& config,
    const DosPath& packet, const Text& packetExt, CursorPos resultPos,
    FailureCause& limitCause, std::string& left, std::string& saved);

}  // namespace vortelin
