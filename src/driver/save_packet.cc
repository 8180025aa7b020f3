#include "driver/save_packet.h"

#include <optional>

#include "driver/dated_name.h"
#include "driver/name_fault_text.h"
#include "host/failure.h"
#include "services/run_error.h"

namespace vortelin {
namespace {

// "rename FROM to TO: `why`", where `why` comes last.
FailureCause renameCause(FileSystem& files, const DosPath& from,
                         const DosPath& to, std::string_view about,
                         const FailureCause& why) {
  // Paths are only texts for the message: without memory for them the
  // cause goes without.
  try {
    return FailureCause{"rename ", files.show(from, Spelling::given).path,
                        " to ",    files.show(to, Spelling::given).path,
                        ": ",      about,
                        why.text()};
  } catch (const std::bad_alloc&) {
    return why;
  }
}

// Raises the number of the first of DOS's checks that `name` fails: its
// full form, then whether it is a file the program holds open.
void checkFullForm(FileSystem& files, const DosPath& name, const DosPath& from,
                   const DosPath& to) {
  if (const ErrorCode code = errorNumberFor(name.verdict)) {
    raise(code,
          renameCause(files, from, to,
                      &name == &from ? "the old name: " : "the new name: ",
                      nameFaultText(name)));
  }
  if (const ErrorCode code =
          errorNumberFor(HostOperation::rename, files.heldOpen(name).error)) {
    raise(code,
          renameCause(files, from, to, "vortelin holds the file open", {}));
  }
}

void reportLimitExceeded(Console& console) {
  console.printLine("");
  console.setLinePriority(LinePriority::error);
  console.printLine(joinText(joinText("Error!  Exceeded limit of ",
                                      trimLeft(numberText(dailyPacketLimit))),
                             " packets for today!  Aborting ..."));
  console.setLinePriority(LinePriority::info);
  console.printLine("");
}

// Notes in `state` why the packet was not found when that is more than
// its absence: a packet directory that does not exist, or a packet that
// could not be tested because this user may not get to it.
void noteAbsence(FileSystem& files, const DosPath& packet,
                 const Failure& answer, RunState& state) {
  const auto shortBy = [&state](RunEnd end) {
    if (state.shortEnd == RunEnd::completed) state.shortEnd = end;
  };
  if (answer == HostError::pathNotFound) {
    if (state.directoryMissing) return;
    state.directoryMissing = true;
    shortBy(RunEnd::directoryMissing);
    // The host names the configured name and the directory missing where;
    // files that cannot say so are named by the Linux path.
    state.warnings.push_back(
        answer.detail.empty()
            ? "packet directory " + linuxDirectoryOf(packet) +
                  " does not exist: " + linuxPathOf(packet) + " cannot be saved"
            : std::string(causeOf(answer).text()) +
                  ": the packet cannot be saved");
    return;
  }
  if (answer == HostError::unsafeLink) {
    state.packetUntested = true;
    shortBy(RunEnd::packetUntested);
    state.warnings.push_back(unsafeLinkNamed(files, packet, answer) +
                             " cannot be tested, so it is not saved: " +
                             std::string(answer.detail.text()));
    return;
  }
  if (!testRefused(answer.error)) return;
  state.packetUntested = true;
  shortBy(RunEnd::packetUntested);
  const std::string shown = files.show(packet, Spelling::given).path;
  const std::string directory = files.showDirectory(packet, Spelling::given);
  state.warnings.push_back(
      "packet " + shown +
      " cannot be tested, so it is not saved: this user may not search or "
      "list " +
      directory + " or a directory above it (" +
      std::string(answer.reason.empty() ? std::string_view("refused")
                                        : answer.reason) +
      ")");
}

}  // namespace

Text packetNameOf(const PacketConfig& config, const Text& packetExt) {
  // The period stands also before an empty extension.
  return joinText(joinText(joinText(config.packetDir, config.baseName), "."),
                  packetExt);
}

PacketOutcome savePacket(Env& env, Console& console, const PacketConfig& config,
                         const Text& packetExt, RunState& state) {
  // The packet's name is built and parsed once: the file tested is the file
  // renamed.
  const Text packetName = packetNameOf(config, packetExt);
  const DosPath packet = parseDosPath(packetName);
  console.printText("Packet Name: ");
  console.printLine(packetName);
  console.printText("Changing To: ");
  const CursorPos resultPos{console.cursorRow(), console.cursorColumn()};
  console.printLine("Working ...");
  // A packet is a regular file; a FIFO or a device under its name is none.
  Failure answer;
  if (!fileExists(env.files, packet, FileKind::regular, answer)) {
    noteAbsence(env.files, packet, answer, state);
    console.moveCursor(resultPos);
    console.printLine("Not Found - Unchanged!");
    return PacketOutcome::done;
  }
  state.somethingToSay();
  FailureCause limitCause;
  std::string left;
  std::string saved;
  const PacketOutcome outcome =
      renameToDatedName(env, console, config, packet, packetExt, resultPos,
                        limitCause, left, saved);
  if (!saved.empty() && !state.dryRun) state.saved.push_back(saved);
  if (outcome == PacketOutcome::limitExceeded) state.limitCause = limitCause;
  if (!left.empty()) state.leftBehind.push_back(left);
  return outcome;
}

PacketOutcome renameToDatedName(Env& env, Console& console,
                                const PacketConfig& config,
                                const DosPath& packet, const Text& packetExt,
                                CursorPos resultPos, FailureCause& limitCause,
                                std::string& left, std::string& saved) {
  DatedSeries series(env.clock, config, packetExt);
  const std::optional<DatedCandidate> chosen =
      series.search([&](const DatedCandidate& candidate) {
        console.moveCursor(resultPos);
        console.printLine(candidate.name);
        return candidateFree(env.files, candidate);
      });
  if (chosen) {
    std::string leftByRename;
    // Named before the rename, while it stands under that name, and only
    // where the journal's line is to tell it: finding the spelling of the
    // name reads its directory once more.
    const bool told = env.errors.isJournalStream();
    std::string fromShown =
        told ? env.files.show(packet, Spelling::full).path : std::string();
    renameFile(env.files, packet, chosen->path, &leftByRename);
    if (told) {
      saved = "saved " + fromShown + " as " +
              env.files.show(chosen->path, Spelling::full).path;
    }
    if (!leftByRename.empty()) {
      // Gone from under its name: its directory as it stands.
      if (fromShown.empty()) {
        fromShown = env.files.show(packet, Spelling::full).path;
      }
      left = fromShown + " saved as " +
             env.files.show(chosen->path, Spelling::full).path + ", but " +
             leftByRename;
    }
    return PacketOutcome::done;
  }
  limitCause = FailureCause{env.files.show(packet, Spelling::given).path, ": ",
                            series.allTakenText(env.files)};
  reportLimitExceeded(console);
  return PacketOutcome::limitExceeded;
}

bool fileExists(FileSystem& files, const DosPath& name, FileKind kind) {
  Failure answer;
  return fileExists(files, name, kind, answer);
}

bool fileExists(FileSystem& files, const DosPath& name, FileKind kind,
                Failure& answer) {
  answer = files.probe(name, kind);
  if (answer == HostError::none) return true;
  raiseHostFailure(HostOperation::exists, answer);
  return false;
}

std::string unsafeLinkNamed(FileSystem& files, const DosPath& packet,
                            const Failure& answer) {
  if (answer.path.empty()) {
    return "packet " + files.show(packet, Spelling::given).path;
  }
  return "packet of " + std::string(answer.path.text());
}

bool testRefused(HostError answer) {
  switch (answer.kind()) {
    case HostError::Kind::none:
    case HostError::Kind::notFound:
    case HostError::Kind::pathNotFound:
    case HostError::Kind::isDirectory:
    case HostError::Kind::notRegularFile:
    case HostError::Kind::unreadable:
    case HostError::Kind::noSuchDrive:
    case HostError::Kind::aboveRoot:
      return false;
    default:
      return true;
  }
}

void renameFile(FileSystem& files, const DosPath& from, const DosPath& to,
                std::string* left) {
  checkFullForm(files, from, from, to);
  checkFullForm(files, to, from, to);
  const Failure failure = files.rename(from, to);
  raiseHostFailure(HostOperation::rename, failure);
  if (failure == HostError::savedButLeft && left != nullptr) {
    *left = failure.detail.text();
  }
}

}  // namespace vortelin
