#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "config/packet_config.h"
#include "dos/dos_path.h"
#include "host/env.h"
#include "host/file_system.h"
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
      DatedCandidate candidate = candidateAt(counter);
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
  DatedCandidate candidateAt(int counter);

  Clock& clock_;
  const PacketConfig& config_;
  const Text& packetExt_;
  DosPath firstPassed_;
  DosPath lastPassed_;
};

// The day's limit in words, as the messages say it ("nine").
std::string_view dailyLimitInWords();

// "all nine names of today are taken": the words of every message that
// tells of the day's limit.
std::string allNamesTakenWords();

// Whether `candidate` counts as free: no file that opens stands under its
// name. A directory counts as free, as DOS's existence test has it; the
// rename then finds it taken. A device-level failure is raised.
bool candidateFree(FileSystem& files, const DatedCandidate& candidate);

}  // namespace vortelin
