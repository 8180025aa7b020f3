#pragma once

#include <optional>
#include <string>

#include "config/load_config.h"
#include "dos/dos_path.h"
#include "driver/run_driver.h"
#include "host/env.h"
#include "host/file_system.h"
#include "services/console.h"
#include "services/run_error.h"
#include "services/text.h"

namespace vortelin {

// The most packets of one name and extension kept on one day: the number of
// dated names in a packet's series.
inline constexpr int dailyPacketLimit = 9;

// The name of candidate `counter` (1 to dailyPacketLimit) in today's series
// for a packet: the first two characters of `baseName`, the month, the day
// and the last two digits of the year, a period, then `packetExt` for
// candidate 1 and its first two characters followed by the counter's digit
// for the others (OU060190.PKT, OU060190.PK2 ... for OUTBOUND and PKT on
// 1 June 1990). The date is read once for the candidate, so all three
// fields come from the same day.
Text datedName(Clock& clock, const Text& baseName, const Text& packetExt,
               int counter);

// One candidate of a packet's series: packetDir followed by its dated name,
// as text and parsed once.
struct DatedCandidate {
  int counter = 0;
  Text name;
  DosPath path;
};

// Today's series of dated names of the packet of one extension, walked the
// one way the run, the finish of waiting packets, the dry run and --check
// all walk it: candidates 1 to dailyPacketLimit in order, each built when
// it is reached, from the date read then.
class DatedSeries {
 public:
  DatedSeries(Clock& clock, const PacketConfig& config, const Text& packetExt)
      : clock_(clock), config_(config), packetExt_(packetExt) {}

  // Hands each candidate in turn to `take`, which answers whether the
  // search ends at it; that candidate, or nothing when `take` passed every
  // one (the day's limit).
  template <typename Take>
  std::optional<DatedCandidate> search(Take&& take) {
    for (int counter = 1; counter <= dailyPacketLimit; ++counter) {
      const Text name =
          joinText(config_.packetDir,
                   datedName(clock_, config_.baseName, packetExt_, counter));
      DatedCandidate candidate{counter, name, parseDosPath(name)};
      if (take(candidate)) return candidate;
      if (counter == 1) firstPassed_ = candidate.path;
      lastPassed_ = candidate.path;
    }
    return std::nullopt;
  }

  // After a search that passed every candidate: "all nine names of today
  // are taken (FIRST to LAST)", named as `files` shows them.
  std::string allTakenText(FileSystem& files) const;

 private:
  Clock& clock_;
  const PacketConfig& config_;
  const Text& packetExt_;
  DosPath firstPassed_;
  DosPath lastPassed_;
};

// "all nine names of today are taken": the words of every message that
// tells of the day's limit.
inline std::string allNamesTakenWords() {
  static_assert(dailyPacketLimit == 9, "the words follow the limit");
  return "all nine names of today are taken";
}

// Whether `candidate` counts as free: no file that opens stands under its
// name. A directory counts as free, as DOS's existence test has it; the
// rename then finds it taken. A device-level failure is raised.
bool candidateFree(FileSystem& files, const DatedCandidate& candidate);

// Whether `name` is a file of `kind` that can be opened for reading at this
// moment, relative to the current directory when it does not start at a
// root; the host's answer goes to `answer` when given (pathNotFound when a
// directory of the name does not exist, say).
// Every refusal is the answer no, and so is a name that cannot be looked
// for (another drive, a climb above the root); only a device-level failure
// (a drive not ready, say) raises its number.
bool fileExists(FileSystem& files, const DosPath& name, FileKind kind,
                Failure* answer = nullptr);

// Whether an existence test that answered `answer` could not test the name
// at all: the way to it, or the listing of its directory, was refused
// (permissions, say). A name that is simply absent, a directory of it that
// does not exist, a directory or a FIFO under it, a file this user may not
// read, another drive and a climb above the root are answers, not this.
bool testRefused(HostError answer);
// The host's words for the refusal `answer`, or "refused" where it has none.
std::string reasonOf(const Failure& answer);

// How a message names the packet `packet` that the existence test did not
// test for a link on the way that the run does not follow (`answer`):
// "packet of configured name C:\X\Y.PKT" as the host tells it, since
// nothing behind the link is looked at for the spelling of its parts.
std::string unsafeLinkNamed(FileSystem& files, const DosPath& packet,
                            const Failure& answer);

// Why `name` is no DOS name, in plain words, for the cause of the failure
// its verdict raises ("the character ':' is not allowed in a DOS name");
// empty for a name that passes DOS's checks.
FailureCause nameFaultText(const DosPath& name);

// Renames the file `from` to `to`, never replacing an existing name. Both
// are checked in full form first, the old one first: the verdict of its
// full form, then whether it names a file the program holds open; the
// first failure wins. Raises that failure, or the number of the
// host's refusal (run_error.h). When the file stands under `to`
// but the host left something behind, `left` says what.
void renameFile(FileSystem& files, const DosPath& from, const DosPath& to,
                std::string* left = nullptr);

// The name of the packet of `packetExt`: packetDir + baseName + "." +
// packetExt.
Text packetNameOf(const PacketConfig& config, const Text& packetExt);

// Treats the packet packetDir + baseName + "." + `packetExt`: reports its
// name, then, behind "Changing To: ", either "Not Found - Unchanged!" or
// each dated name of its series in turn until a free one, to which it is
// renamed. A packet found is something to say (RunState); a packet
// directory that does not exist is noted in `state` with a warning; a
// rename that worked is told in state.saved where standard error is the
// journal's stream, and what it left behind in state.leftBehind. When all
// dailyPacketLimit names are taken, writes the limit message instead,
// renames nothing, gives the cause in state.limitCause and answers false:
// the run ends. Failures are raised.
[[nodiscard]] bool savePacket(Env& env, Console& console,
                              const PacketConfig& config, const Text& packetExt,
                              RunState& state);

}  // namespace vortelin
