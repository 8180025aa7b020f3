#include "driver/finish_waiting.h"

#include <string>

#include "dos/dos_path.h"
#include "driver/save_packet.h"
#include "host/failure.h"
#include "services/run_error.h"

namespace vortelin {
namespace {

// The queue of the directory of `packet`, or its entry `entry`, as a
// message names it.
std::string queueName(FileSystem& files, const DosPath& packet,
                      std::string_view entry = {}) {
  std::string name =
      files.showDirectory(packet, Spelling::full) + "/" + queueDirectoryName;
  if (!entry.empty()) name.append("/").append(entry);
  return name;
}

// Gives `waiting` the first free name of today's series of `packetExt`;
// false when all of them are taken.
bool finishUnderDatedName(Env& env, const PacketConfig& config,
                          const DosPath& packet, const Text& packetExt,
                          WaitingPacket& waiting,
                          const FileSystem::GiveName& give, RunState& state) {
  // A kill after the link of an earlier run left it under one of these,
  // and only its queue name is left to go.
  DatedSeries(env.clock, config, packetExt)
      .search([&](const DatedCandidate& candidate) {
        if (!candidate.path.parts.empty()) {
          waiting.savedNames.push_back(
              candidate.path.parts.back().fullEntry.text);
        }
        return false;
      });
  const auto take = [&](const DatedCandidate& candidate) {
    if (const ErrorCode code = errorNumberFor(candidate.path.verdict)) {
      raise(code, nameFaultText(candidate.path));
    }
    if (!candidateFree(env.files, candidate)) return false;
    const Failure failure = give(candidate.path);
    if (failure == HostError::alreadyExists) return false;  // given meanwhile
    if (failure == HostError::notFound) return true;        // another run's now
    raiseHostFailure(HostOperation::rename, failure);
    const std::string saved =
        queueName(env.files, packet, waiting.entry) + ", taken from " +
        waiting.takenFrom + " by an earlier run, " +
        (state.dryRun ? "would be saved as " : "saved as ") +
        env.files.show(candidate.path, Spelling::full).path;
    if (failure == HostError::savedButLeft) {
      state.leftBehind.push_back(saved + ", but " +
                                 std::string(failure.detail.text()));
    } else if (!state.dryRun && env.errors.isJournalStream()) {
      // The journal has a line for each packet saved, this one's too.
      state.saved.push_back(
          "saved " + queueName(env.files, packet, waiting.entry) + " as " +
          env.files.show(candidate.path, Spelling::full).path);
    } else {
      state.queueNotes.push_back(saved);
    }
    return true;
  };
  return DatedSeries(env.clock, config, packetExt).search(take).has_value();
}

// What becomes of the packet `waiting` in the queue of the directory of
// `first`: named under today's series of the packet name it was taken
// from (through `give`), or noted as waiting on.
void nameWaiting(Env& env, const PacketConfig& config, const DosPath& first,
                 WaitingPacket& waiting, const FileSystem::GiveName& give,
                 RunState& state) {
  const auto waits = [&](const std::string& why) {
    state.queueNotes.push_back(queueName(env.files, first, waiting.entry) +
                               " waits: " + why);
  };
  if (waiting.anotherTaker) {
    waits("taken a moment ago by a run on " + waiting.takenOn + ", left to it");
    return;
  }
  for (const Text* ext : {&config.firstExt, &config.secondExt}) {
    const DosPath packet = parseDosPath(packetNameOf(config, *ext));
    if (packet.parts.empty() ||
        !sameWithoutCase(waiting.takenFrom,
                         packet.parts.back().fullEntry.text)) {
      continue;
    }
    if (!finishUnderDatedName(env, config, packet, *ext, waiting, give,
                              state)) {
      waits(allNamesTakenWords());
    }
    return;
  }
  waits("taken from neither packet name of VORTELIN.DAT; left alone");
}

}  // namespace

void finishWaitingPackets(Env& env, const PacketConfig& config,
                          RunState& state) {
  const DosPath first = parseDosPath(packetNameOf(config, config.firstExt));
  QueueListing listing;
  raiseHostFailure(
      HostOperation::rename,
      env.files.finishQueue(
          first, listing,
          [&](WaitingPacket& waiting, const FileSystem::GiveName& give) {
            nameWaiting(env, config, first, waiting, give, state);
          }));
  if (!listing.refusal.empty()) {
    state.queueRefusal = queueName(env.files, first) + " " + listing.refusal +
                         ": refused, so renames that need it cannot be made";
  }
  for (const std::string& stranger : listing.strangers.names) {
    state.queueNotes.push_back(queueName(env.files, first, stranger) +
                               ": not made by vortelin; left alone");
  }
  if (const std::size_t more = listing.strangers.unnamed()) {
    state.queueNotes.push_back(queueName(env.files, first) + ": " +
                               std::to_string(more) +
                               " more entries not made by vortelin; left "
                               "alone");
  }
}

}  // namespace vortelin
