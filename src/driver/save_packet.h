#pragma once

#include <string>

#include "config/packet_config.h"
#include "dos/dos_path.h"
#include "driver/dated_name.h"
#include "driver/run_driver.h"
#include "host/env.h"
#include "host/file_system.h"
#include "services/console.h"
#include "services/text.h"

namespace vortelin {

// Whether `name` is a file of `kind` that can be opened for reading at this
// moment, relative to the current directory when it does not start at a
// root.
// Every refusal is the answer no, and so is a name that cannot be looked
// for (another drive, a climb above the root); only a device-level failure
// (a drive not ready, say) raises its number.
bool fileExists(FileSystem& files, const DosPath& name, FileKind kind);
// The same, giving the host's answer in `answer` (pathNotFound when a
// directory of the name does not exist, say).
bool fileExists(FileSystem& files, const DosPath& name, FileKind kind,
                Failure& answer);

// Whether an existence test that answered `answer` could not test the name
// at all: the way to it, or the listing of its directory, was refused
// (permissions, say). A name that is simply absent, a directory of it that
// does not exist, a directory or a FIFO under it, a file this user may not
// read, another drive and a climb above the root are answers, not this.
bool testRefused(HostError answer);

// How a message names the packet `packet` that the existence test did not
// test for a link on the way that the run does not follow (`answer`):
// "packet of configured name C:\X\Y.PKT" as the host tells it, since
// nothing behind the link is looked at for the spelling of its parts.
std::string unsafeLinkNamed(FileSystem& files, const DosPath& packet,
                            const Failure& answer);

// Renames the file `from` to `to`, never replacing an existing name. Both
// are checked in full form first, the old one first: the verdict of its
// full form, then whether it names a file the program holds open; the
// first failure wins. Raises that failure, or the number of the
// host's refusal (run_error.h). When the file stands under `to`
// but the host left something behind, `left` says what.
void renameFile(FileSystem& files, const DosPath& from, const DosPath& to,
                std::string* left = nullptr);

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
