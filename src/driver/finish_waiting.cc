#include "driver/finish_waiting.h"

#include <string>

#include "driver/dated_name.h"
#include "driver/file_exists.h"
#include "driver/name_fault_text.h"
#include "driver/save_packet.h"
#include "host/dos_case.h"
#include "services/error_number_for.h"

namespace vortelin {
namespace {

// A DOS name as a Linux user reads it.
std::string linuxName(std::string_view dosName) {
  std::string name(dosName);
  for (char& c : name) {
    if (c == '\\') c = '/';
  }
  return name;
}

std::string queueName(const PacketConfig& config, std::string_view entry) {
  return linuxName(config.packetDir) + ".vortelin/" + std::string(entry);
}

// Gives `waiting` the first free name of today's series of `packetExt`;
// false when all of them are taken.
bool finishUnderDatedName(Env& env, const PacketConfig& config,
                          const DosPath& packet, const Text& packetExt,
                          const WaitingPacket& waiting, bool dryRun) {
  for (int counter = 1; counter <= dailyPacketLimit; ++counter) {
    const Text candidateName =
        joinText(config.packetDir,
                 datedName(env.clock, config.baseName, packetExt, counter));
    const DosPath candidate = parseDosPath(candidateName);
    if (const ErrorCode code = errorNumberFor(candidate.verdict)) {
      raise(code, nameFaultText(candidate));
    }
    if (fileExists(env.files, candidate, FileKind::openable)) continue;
    const HostError error = env.files.finishWaiting(packet, waiting, candidate);
    if (error == HostError::alreadyExists) continue;  // given meanwhile
    if (error == HostError::notFound) return true;    // another run's now
    if (const ErrorCode code = errorNumberFor(HostOperation::rename, error)) {
      raise(code, FailureCause{env.files.lastFailure()});
    }
    env.errors.note(NotePriority::warning,
                    queueName(config, waiting.entry) + ", taken from " +
                        waiting.takenFrom + " by an earlier run, " +
                        (dryRun ? "would be saved as " : "saved as ") +
                        linuxName(candidateName));
    return true;
  }
  return false;
}

}  // namespace

void finishWaitingPackets(Env& env, const PacketConfig& config, bool dryRun) {
  const Text* const extensions[] = {&config.firstExt, &config.secondExt};
  const DosPath first = parseDosPath(packetNameOf(config, config.firstExt));
  QueueListing listing;
  if (const ErrorCode code = errorNumberFor(
          HostOperation::rename, env.files.listWaiting(first, listing))) {
    raise(code, FailureCause{env.files.lastFailure()});
  }
  if (!listing.refusal.empty()) {
    env.errors.note(NotePriority::warning,
                    queueName(config, "") + " " + listing.refusal +
                        ": refused, so renames that need it cannot be made");
  }
  for (const WaitingPacket& waiting : listing.waiting) {
    bool finished = false, ours = false;
    for (const Text* ext : extensions) {
      const DosPath packet = parseDosPath(packetNameOf(config, *ext));
      if (packet.parts.empty() ||
          !sameWithoutCase(waiting.takenFrom,
                           entryNameOf(packet.parts.back().full))) {
        continue;
      }
      ours = true;
      finished =
          finishUnderDatedName(env, config, packet, *ext, waiting, dryRun);
      break;
    }
    if (!ours) {
      env.errors.note(NotePriority::warning,
                      queueName(config, waiting.entry) +
                          " waits: taken from neither packet name of "
                          "VORTELIN.DAT; left alone");
    } else if (!finished) {
      env.errors.note(NotePriority::warning,
                      queueName(config, waiting.entry) +
                          " waits: all nine names of today are taken");
    }
  }
  if (listing.found && listing.refusal.empty() && listing.waiting.empty() &&
      listing.strangers.empty()) {
    env.files.tidyQueue(first);  // left by a run killed before it took one
  }
  for (const std::string& stranger : listing.strangers) {
    env.errors.note(
        NotePriority::warning,
        queueName(config, stranger) + ": not made by vortelin; left alone");
  }
}

}  // namespace vortelin
