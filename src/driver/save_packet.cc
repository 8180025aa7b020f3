#include "driver/save_packet.h"

#include <algorithm>
#include <iterator>
#include <optional>

#include "host/failure.h"
#include "host/journal.h"
#include "services/run_error.h"

namespace vortelin {
namespace {

// The last two decimal digits of `value`, with a leading zero.
Text twoDigits(int value) {
  const char digits[] = {static_cast<char>('0' + value / 10 % 10),
                         static_cast<char>('0' + value % 10)};
  return Text(digits, sizeof digits);
}

// "the character 'X' is not allowed in a DOS name", with `what` in place
// of "the character": printable ones quoted, others as their code
// ("0xE9").
FailureCause refusedCharacter(std::string_view what, char c) {
  constexpr std::string_view allowed = " is not allowed in a DOS name";
  const auto code = static_cast<unsigned char>(c);
  if (isPlainByte(code)) {
    return FailureCause{what, "'", std::string_view(&c, 1), "'", allowed};
  }
  const EscapedByte escaped(code);  // "\xE9"
  return FailureCause{what, "0x", std::string_view(escaped).substr(2), allowed};
}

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

// Notes in `state` why the packet was not found when that is more than
// its absence: a packet directory that does not exist, or a packet that
// could not be tested because this user may not get to it.
void noteAbsence(FileSystem& files, const DosPath& packet,
                 const Failure& answer, RunState& state) {
  // The first of the two met is how a run that completes ends.
  const auto shortBy = [&state](RunEnd end, bool& met) {
    met = true;
    if (state.shortEnd == RunEnd::completed) state.shortEnd = end;
  };
  if (answer == HostError::pathNotFound) {
    if (state.directoryMissing) return;
    shortBy(RunEnd::directoryMissing, state.directoryMissing);
    // The host names the configured name and the directory missing where;
    // files that cannot say so are named by the Linux path.
    state.warnings.push_back(
        answer.detail.empty()
            ? "packet directory " + linuxDirectoryOf(packet) +
                  " does not exist: " + linuxPathOf(packet) + " cannot be saved"
            : std::string(causeOf(answer).text()) +
                  ": the packet cannot be saved");
  } else if (testRefused(answer.error)) {
    shortBy(RunEnd::packetUntested, state.packetUntested);
    const bool link = answer == HostError::unsafeLink;
    const std::string named =
        link ? unsafeLinkNamed(files, packet, answer)
             : "packet " + files.show(packet, Spelling::given).path;
    const std::string why =
        link ? std::string(answer.detail.text())
             : "this user may not search or list " +
                   files.showDirectory(packet, Spelling::given) +
                   " or a directory above it (" + reasonOf(answer) + ")";
    state.warnings.push_back(named +
                             " cannot be tested, so it is not saved: " + why);
  }
}

// Renames the packet `packet`, which exists, to `to`, the free name its
// series chose, and notes in `state` what the run's end tells of it.
void saveAs(Env& env, const DosPath& packet, const DosPath& to,
            RunState& state) {
  const auto shown = [&env](const DosPath& name) {
    return env.files.show(name, Spelling::full).path;
  };
  // Named before the rename, while it stands under that name, and only
  // where the journal's line is to tell it: finding the spelling of the
  // name reads its directory once more.
  const bool told = env.errors.isJournalStream();
  std::string fromShown = told ? shown(packet) : std::string();
  std::string leftByRename;
  renameFile(env.files, packet, to, &leftByRename);
  if (told) {
    const std::string saved = "saved " + fromShown + " as " + shown(to);
    if (!state.dryRun) state.saved.push_back(saved);
  }
  if (!leftByRename.empty()) {
    // Gone from under its name: its directory as it stands.
    if (fromShown.empty()) fromShown = shown(packet);
    state.leftBehind.push_back(fromShown + " saved as " + shown(to) + ", but " +
                               leftByRename);
  }
}

}  // namespace

Text datedName(Clock& clock, const Text& baseName, const Text& packetExt,
               int counter) {
  // One reading for month, day and year: three readings could straddle
  // midnight and give a candidate of a day that never was (the old month
  // with the new day).
  const CalendarDate date = clock.today();
  Text name = leftText(baseName, 2);
  for (const int field : {date.month, date.day, date.year}) {
    name = joinText(name, twoDigits(field));
  }
  name = joinText(name, ".");
  if (counter == 1) return joinText(name, packetExt);
  const Text counterText = trimLeft(numberText(counter));
  return joinText(name, joinText(leftText(packetExt, 2), counterText));
}

std::string DatedSeries::allTakenText(FileSystem& files) const {
  return allNamesTakenWords() + " (" +
         files.show(firstPassed_, Spelling::given).path + " to " +
         files.show(lastPassed_, Spelling::given).path + ")";
}

bool candidateFree(FileSystem& files, const DatedCandidate& candidate) {
  return !fileExists(files, candidate.path, FileKind::openable);
}

bool fileExists(FileSystem& files, const DosPath& name, FileKind kind,
                Failure* answer) {
  const Failure found = files.probe(name, kind);
  if (answer != nullptr) *answer = found;
  if (found == HostError::none) return true;
  raiseHostFailure(HostOperation::exists, found);
  return false;
}

bool testRefused(HostError answer) {
  constexpr HostError::Kind answers[] = {
      HostError::none,           HostError::notFound,
      HostError::pathNotFound,   HostError::isDirectory,
      HostError::notRegularFile, HostError::unreadable,
      HostError::noSuchDrive,    HostError::aboveRoot};
  return std::find(std::begin(answers), std::end(answers), answer.kind()) ==
         std::end(answers);
}

std::string reasonOf(const Failure& answer) {
  return std::string(answer.reason.empty() ? "refused" : answer.reason);
}

std::string unsafeLinkNamed(FileSystem& files, const DosPath& packet,
                            const Failure& answer) {
  if (answer.path.empty()) {
    return "packet " + files.show(packet, Spelling::given).path;
  }
  return "packet of " + std::string(answer.path.text());
}

FailureCause nameFaultText(const DosPath& name) {
  switch (name.fault) {
    case NameFault::none:
      return {};
    case NameFault::character:
      return refusedCharacter("the character ", name.faultCharacter);
    case NameFault::wildcard:
      return refusedCharacter("the wildcard ", name.faultCharacter);
    case NameFault::aboveRoot:
      return FailureCause{"a \"..\" climbs above /"};
    case NameFault::dotDotPart:
      return FailureCause{"a part begins with \"..\""};
    case NameFault::secondPeriod:
      return FailureCause{"a part has two periods"};
    case NameFault::longBase:
      return FailureCause{
          "a part has more than 8 characters before its period"};
    case NameFault::tooLong:
      return FailureCause{"longer than 128 characters in DOS's full form"};
    case NameFault::otherDrive:
      return FailureCause{"drive ", std::string_view(&name.drive, 1),
                          ": does not exist on Linux (the whole file tree is "
                          "drive C:)"};
  }
  return {};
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

Text packetNameOf(const PacketConfig& config, const Text& packetExt) {
  // The period stands also before an empty extension.
  return joinText(joinText(joinText(config.packetDir, config.baseName), "."),
                  packetExt);
}

bool savePacket(Env& env, Console& console, const PacketConfig& config,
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
  if (!fileExists(env.files, packet, FileKind::regular, &answer)) {
    noteAbsence(env.files, packet, answer, state);
    console.moveCursor(resultPos);
    console.printLine("Not Found - Unchanged!");
    return true;
  }
  state.somethingToSay();
  DatedSeries series(env.clock, config, packetExt);
  const std::optional<DatedCandidate> chosen =
      series.search([&](const DatedCandidate& candidate) {
        console.moveCursor(resultPos);
        console.printLine(candidate.name);
        return candidateFree(env.files, candidate);
      });
  if (chosen) {
    saveAs(env, packet, chosen->path, state);
    return true;
  }
  state.limitCause = FailureCause{env.files.show(packet, Spelling::given).path,
                                  ": ", series.allTakenText(env.files)};
  console.printLine("");
  console.setLinePriority(LinePriority::error);
  console.printLine(joinText(joinText("Error!  Exceeded limit of ",
                                      trimLeft(numberText(dailyPacketLimit))),
                             " packets for today!  Aborting ..."));
  console.setLinePriority(LinePriority::info);
  console.printLine("");
  return false;
}

}  // namespace vortelin
