#include "driver/check_config.h"

#include <new>
#include <optional>
#include <string>
#include <vector>

#include "config/load_config.h"
#include "dos/dos_path.h"
#include "driver/dry_run_file_system.h"
#include "driver/finish_waiting.h"
#include "driver/name_fault_text.h"
#include "driver/run_driver.h"
#include "driver/save_packet.h"
#include "host/failure.h"
#include "host/outside_bytes.h"
#include "services/run_error.h"

namespace vortelin {
namespace {

// Only the first four lines are read by a run; what follows never matters.
constexpr std::size_t configLines = 4;
constexpr std::size_t mostBytesLooked = 4 * (32766 + 2) + 1;
constexpr char endMark = 0x1A;

const char* const lineRoles[configLines] = {
    "the packet directory", "the base name", "the first extension",
    "the second extension"};

class Checker {
 public:
  explicit Checker(Env& env) : env_(env) {}

  int run();

 private:
  // Every line goes through here, with what it quotes escaped.
  void say(std::string_view text) {
    std::string line;
    appendEscaped(line, text);
    line += '\n';
    env_.output.write(line);
  }
  void problem(std::string_view text) {
    ++problems_;
    say(std::string(configFileName) + ": " + std::string(text));
  }
  void problemAt(std::size_t line, std::string_view text) {
    problem("line " + std::to_string(line) + " (" + lineRoles[line - 1] +
            "): " + std::string(text));
  }

  bool readBytes();
  void checkLines();
  // The command that mends the line ends, for this file.
  static std::string mendCommand();
  // Tells, line by line, of lines that end in LF alone among lines that
  // end in CR LF; false when there are none.
  bool checkMixedLineEnds(std::string_view text);
  // False when the packet directory lies on another drive.
  bool checkNames(const PacketConfig& config);
  // False when the packet directory is not there to be looked in.
  bool checkDirectory(const PacketConfig& config);
  // What the run does first: the packets that wait in the queue take
  // their dated names (in dry_ only).
  void finishWaiting(const PacketConfig& config);
  void tellPacket(const PacketConfig& config, const Text& packetExt);
  // A packet directory that this user may not write in, or that is read
  // only: a run can rename no packet there.
  void checkWritable(const PacketConfig& config);
  // Whether a run can test a packet in the packet directory, and so come
  // to a rename there; not when every packet's test is refused.
  bool packetTestable(const PacketConfig& config);
  void tellWaiting(const PacketConfig& config);

  Env& env_;
  // The files as the run would leave them, packet by packet.
  DryRunFileSystem dry_{env_.files};
  // Why this user may not rename in the packet directory, if it may not.
  Failure unwritable_;
  std::string bytes_;
  // The first lines as a run reads them (ended by CR), or, in a file
  // without a CR, as a Linux editor shows them (ended by LF).
  std::vector<std::string> lines_;
  int problems_ = 0;
  // The lines end in LF alone.
  bool lfAlone_ = false;
  // A packet could not be tested.
  bool untested_ = false;
};

bool Checker::readBytes() {
  FileHandle file = -1;
  if (const Failure failure =
          env_.files.openConfig(parseDosPath(configFileName), file);
      failure != HostError::none) {
    ++problems_;
    const FailureCause cause = causeOf(failure);
    say(cause.empty() ? std::string(configFileName) + ": cannot be opened"
                      : std::string(cause.text()));
    return false;
  }
  char buffer[4096];
  for (;;) {
    std::size_t count = 0;
    if (const Failure failure = env_.files.read(file, buffer, count);
        failure != HostError::none) {
      ++problems_;
      say(causeOf(failure).text());
      env_.files.close(file);
      return false;
    }
    if (count == 0) break;
    bytes_.append(buffer, count);
    if (bytes_.size() >= mostBytesLooked) break;
  }
  env_.files.close(file);
  return true;
}

void Checker::checkLines() {
  const std::string_view text =
      std::string_view(bytes_).substr(0, bytes_.find(endMark));
  const bool hasCr = text.find('\r') != std::string_view::npos;
  const char end = hasCr ? '\r' : '\n';
  std::size_t start = 0;
  while (start < text.size() && lines_.size() < configLines) {
    std::size_t stop = text.find(end, start);
    if (stop == std::string_view::npos) stop = text.size();
    lines_.emplace_back(text.substr(start, stop - start));
    start = stop + 1;
    if (hasCr && start < text.size() && text[start] == '\n') ++start;
  }
  lfAlone_ = !hasCr && text.find('\n') != std::string_view::npos;
  if (lfAlone_) {
    problem(
        "lines end in LF alone, as a Linux editor ends them; a run reads "
        "CR LF, so it finds one line and stops with error 62 (mend it with: " +
        mendCommand() + ")");
  }
  const bool mixed = hasCr && checkMixedLineEnds(text);
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const std::string& line = lines_[i];
    std::string shown = line;
    if (hasCr && !shown.empty() && shown.front() == '\n') shown.erase(0, 1);
    if (shown.empty() || (shown.back() != ' ' && shown.back() != '\t')) {
      continue;
    }
    // A base name that the blanks make longer than eight, or an extension
    // cut to three, is told once, where the name is judged.
    if ((i == 1 && shown.size() > maxBaseLength) ||
        (i >= 2 && shown.size() > 3)) {
      continue;
    }
    // A name with blanks still names the file whose name has them, and a
    // run renames that one: a remark, not a problem.
    say(std::string(configFileName) + ": line " + std::to_string(i + 1) + " (" +
        lineRoles[i] + "): ends in blanks (\"" + shown +
        "\"); they are part of the name, which matches only a name that has "
        "them too");
  }
  if (lines_.size() < configLines && hasCr && !mixed) {
    problem("ends after line " + std::to_string(lines_.size()) +
            "; a run needs four lines and stops with error 62");
  }
}

std::string Checker::mendCommand() {
  return std::string(lineEndMend) + " " + std::string(configFileName);
}

bool Checker::checkMixedLineEnds(std::string_view text) {
  // The lines as a Linux editor shows them, each with the end it has.
  std::vector<std::size_t> crLf, lfAlone;
  std::size_t line = 1;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n') continue;
    (i > 0 && text[i - 1] == '\r' ? crLf : lfAlone).push_back(line++);
  }
  if (lfAlone.empty()) return false;
  const auto listed = [](const std::vector<std::size_t>& lines) {
    std::string text = lines.size() == 1 ? "line " : "lines ";
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (i > 0) text += i + 1 == lines.size() ? " and " : ", ";
      text += std::to_string(lines[i]);
    }
    return text;
  };
  problem("line ends are mixed: " +
          (crLf.empty() ? std::string()
                        : listed(crLf) + (crLf.size() == 1 ? " ends" : " end") +
                              " in CR LF, ") +
          listed(lfAlone) +
          " in LF alone, which a run does not take for a line end, so it "
          "finds " +
          std::to_string(lines_.size()) +
          (lines_.size() == 1 ? " line" : " lines") +
          " and stops with error 62 (mend it with: " + mendCommand() + ")");
  return true;
}

bool Checker::checkNames(const PacketConfig& config) {
  // The drive: the whole file tree is the host's one drive.
  if (config.packetDir.size() >= 2 && config.packetDir[1] == ':' &&
      !isHostDrive(config.packetDir[0])) {
    problemAt(1, std::string("drive ") + config.packetDir[0] +
                     ": does not exist on Linux (the whole file tree is "
                     "drive C:); a run finds no packet there");
    return false;
  }
  const DosPath packet = parseDosPath(packetNameOf(config, config.firstExt));
  // A directory part longer than eight plus three is renamed from its full
  // form, another directory.
  for (std::size_t i = 0; i + 1 < packet.parts.size(); ++i) {
    const DosPart& part = packet.parts[i];
    if (part.full.size() > part.given.size()) {
      problemAt(1, "the directory '" + part.given +
                       "' is longer than eight plus three characters; a run "
                       "finds a packet in it but renames in '" +
                       part.full + "' (error 76)");
    }
  }
  if (config.baseName.empty()) {
    problemAt(2,
              "the base name is empty, so each packet's name is only a "
              "period and its extension");
  }
  for (std::size_t i = 2; i < configLines; ++i) {
    const Text& extension = i == 2 ? config.firstExt : config.secondExt;
    if (extension.empty() && config.baseName.empty()) {
      problemAt(i + 1, std::string(lineRoles[i]) +
                           " is empty and so is the base name, so that "
                           "packet's name is only a period, which names its "
                           "directory: a run never finds that packet");
    } else if (extension.empty()) {
      problemAt(i + 1, std::string(lineRoles[i]) +
                           " is empty, so that packet's name ends in its "
                           "period, which names the entry without it");
    }
  }
  if (config.baseName.size() > maxBaseLength) {
    problemAt(2, "the base name '" + config.baseName +
                     "' is longer than eight characters; a run would refuse "
                     "to rename its packets (error 64)");
  }
  for (std::size_t i = 2; i < lines_.size(); ++i) {
    const std::string extension = lines_[i].substr(0, lines_[i].find('\n'));
    if (extension.size() > 3) {
      say(std::string(configFileName) + ": line " + std::to_string(i + 1) +
          " (" + lineRoles[i] + "): '" + extension +
          "' is cut to its first three characters");
    }
  }
  // A character DOS refuses, in any of the names a run would rename; each
  // line is told once.
  std::vector<bool> told(configLines, false);
  for (const Text* extension : {&config.firstExt, &config.secondExt}) {
    const DosPath names[] = {
        parseDosPath(packetNameOf(config, *extension)),
        parseDosPath(
            joinText(config.packetDir,
                     datedName(env_.clock, config.baseName, *extension, 1)))};
    for (const DosPath& name : names) {
      // A name that climbs above the root is absent to a run, which never
      // comes to rename it.
      if (name.fault == NameFault::none || name.fault == NameFault::longBase ||
          name.fault == NameFault::otherDrive ||
          name.fault == NameFault::aboveRoot) {
        continue;
      }
      std::size_t line = 1;
      if (name.fault == NameFault::character ||
          name.fault == NameFault::wildcard) {
        for (std::size_t i = 0; i < lines_.size(); ++i) {
          if (lines_[i].find(name.faultCharacter) != std::string::npos) {
            line = i + 1;
            break;
          }
        }
      }
      if (told[line - 1]) continue;
      told[line - 1] = true;
      problemAt(line, std::string(nameFaultText(name).text()) +
                          "; a run would refuse to rename (error 64)");
    }
  }
  return true;
}

bool Checker::checkDirectory(const PacketConfig& config) {
  if (config.packetDir.empty()) return true;
  const DosPath packet = parseDosPath(packetNameOf(config, config.firstExt));
  if (packet.parts.size() < 2 && packet.rooted) return true;  // the root
  Text directory = config.packetDir;
  directory.pop_back();  // the backslash
  const DosPath name = parseDosPath(directory);
  const Failure answer = env_.files.probe(name, FileKind::openable);
  const std::string path = env_.files.showDirectory(packet, Spelling::given);
  if (answer == HostError::isDirectory) return true;
  if (answer == HostError::aboveRoot) return false;  // a bad name, told
  if (answer == HostError::none || answer == HostError::notRegularFile) {
    problemAt(1, "the packet directory '" + path +
                     "' is not a directory; a run finds no packet");
  } else if (answer == HostError::notFound ||
             answer == HostError::pathNotFound) {
    problemAt(1, "the packet directory '" + path +
                     "' does not exist; a run finds no packet");
  } else {
    problemAt(
        1, "the packet directory '" + path + "' cannot be looked at (" +
               std::string(answer.reason.empty() ? std::string_view("refused")
                                                 : answer.reason) +
               ")");
  }
  return false;
}

void Checker::finishWaiting(const PacketConfig& config) {
  Env dryEnv{dry_,          env_.clock,   env_.output,
             env_.keyboard, env_.signals, env_.errors};
  RunState state;
  state.dryRun = true;
  try {
    finishWaitingPackets(dryEnv, config, state);
  } catch (const RunError& failure) {
    ++problems_;
    say("waiting packets: a run stops with error " +
        std::to_string(failure.code) + ": " +
        std::string(failure.cause.text()));
  }
}

void Checker::tellPacket(const PacketConfig& config, const Text& packetExt) {
  // The run's own steps on the files as a dry run has them, so that each
  // packet gets the one outcome the run would give it, after what the
  // packet before it would have done.
  const DosPath packet = parseDosPath(packetNameOf(config, packetExt));
  // A name that climbs above the root stands nowhere: it is quoted as
  // configured.
  const std::string said =
      "packet " +
      (packet.climbsAboveRoot ? packet.name
                              : env_.files.show(packet, Spelling::given).path) +
      ": ";
  try {
    Failure answer;
    if (!fileExists(dry_, packet, FileKind::regular, &answer)) {
      if (answer == HostError::unsafeLink) {
        ++problems_;
        untested_ = true;
        say(unsafeLinkNamed(env_.files, packet, answer) +
            ": cannot be tested, so a run does not save it: " +
            std::string(answer.detail.text()));
      } else if (testRefused(answer.error)) {
        ++problems_;
        untested_ = true;
        say(said + "cannot be tested (" +
            std::string(answer.reason.empty() ? std::string_view("refused")
                                              : answer.reason) +
            "); a run reports it not found and is not saved");
      } else {
        say(said + "absent");
      }
      return;
    }
    DatedSeries series(env_.clock, config, packetExt);
    const std::optional<DatedCandidate> chosen =
        series.search([this](const DatedCandidate& candidate) {
          return candidateFree(dry_, candidate);
        });
    if (!chosen) {
      ++problems_;
      say(said + "there, but " + series.allTakenText(env_.files) +
          "; a run stops at the day's limit");
      return;
    }
    renameFile(dry_, packet, chosen->path);
    if (unwritable_ != HostError::none) {
      // The refusal the rename call itself meets in this directory.
      Failure refusal = unwritable_;
      refusal.call = "rename";
      refusal.path = {};
      refusal.path.append(env_.files.show(packet, Spelling::full).path);
      refusal.target.append(env_.files.show(chosen->path, Spelling::full).path);
      raiseHostFailure(HostOperation::rename, refusal);
    }
    say(said + "there; a run today renames it to " +
        env_.files.show(chosen->path, Spelling::full).path);
  } catch (const RunError& failure) {
    ++problems_;
    // The run's own cause, without the packet's name said once already.
    std::string_view cause = failure.cause.text();
    std::string at = ": ";
    // The packet as the checks of the rename name it, or as it was opened.
    for (const Spelling spelling : {Spelling::full, Spelling::given}) {
      const std::string renamed =
          "rename " + env_.files.show(packet, spelling).path + " to ";
      if (cause.starts_with(renamed)) {
        cause.remove_prefix(renamed.size());
        at = " at the rename to ";
        break;
      }
    }
    say(said + "there; a run stops with error " + std::to_string(failure.code) +
        at + std::string(cause));
  }
}

void Checker::checkWritable(const PacketConfig& config) {
  const DosPath packet = parseDosPath(packetNameOf(config, config.firstExt));
  const Failure answer = env_.files.checkWritable(packet);
  if (answer == HostError::writeProtected ||
      answer == HostError::accessDenied) {
    unwritable_ = answer;
  }
  const std::string path = env_.files.showDirectory(packet, Spelling::full);
  if (answer == HostError::writeProtected) {
    problemAt(1, "the packet directory '" + path +
                     "' is on a read-only file system; a run stops with "
                     "error 70 at a packet's rename");
  } else if (answer == HostError::accessDenied) {
    problemAt(1, "this user may not write in the packet directory '" + path +
                     "'; a run stops with error 58 at a packet's rename");
  }
}

bool Checker::packetTestable(const PacketConfig& config) {
  for (const Text* extension : {&config.firstExt, &config.secondExt}) {
    Failure answer;
    const DosPath packet = parseDosPath(packetNameOf(config, *extension));
    if (fileExists(env_.files, packet, FileKind::regular, &answer) ||
        (answer != HostError::unsafeLink && !testRefused(answer.error))) {
      return true;
    }
  }
  return false;
}

void Checker::tellWaiting(const PacketConfig& config) {
  const DosPath first = parseDosPath(packetNameOf(config, config.firstExt));
  QueueListing listing;
  if (const Failure failure = env_.files.finishQueue(first, listing, nullptr);
      failure != HostError::none) {
    ++problems_;
    say(causeOf(failure).text());
    return;
  }
  const std::string directory =
      env_.files.showDirectory(first, Spelling::given);
  const std::string queue = (directory == "." ? "" : directory + "/") +
                            std::string(queueDirectoryName);
  // As in a run, the queue is told of only when it is the problem: not
  // when a packet could not even be tested.
  if (!listing.refusal.empty() && !untested_) {
    ++problems_;
    say(queue + " " + listing.refusal +
        ": refused, so renames that need it cannot be made");
  }
  for (const WaitingPacket& waiting : listing.waiting) {
    say("waiting: " + queue + "/" + waiting.entry + ", taken from " +
        waiting.takenFrom + " by an earlier run; the next run names it");
  }
  for (const std::string& stranger : listing.strangers.names) {
    say("waiting: " + queue + "/" + stranger +
        ": not made by vortelin; left alone");
  }
  if (const std::size_t more = listing.strangers.unnamed()) {
    say("waiting: " + queue + ": " + std::to_string(more) +
        " more entries not made by vortelin; left alone");
  }
}

int Checker::run() {
  if (readBytes()) {
    checkLines();
    PacketConfig config;
    bool loaded = false;
    try {
      config = loadConfig(env_.files);
      loaded = true;
    } catch (const RunError& failure) {
      // Said above, when it was about the lines; otherwise its cause.
      if (problems_ == 0) {
        ++problems_;
        say(failure.cause.text());  // it names the file itself
      }
    }
    if (!loaded && lfAlone_ && lines_.size() == configLines) {
      // The rest is checked as the file will be read once it is mended.
      Text lines[configLines];
      for (std::size_t i = 0; i < configLines; ++i) {
        for (char c : lines_[i]) {
          if (c != '\0') lines[i] += c;
        }
      }
      config = packetConfigOf(lines);
      loaded = true;
      say(std::string(configFileName) +
          ": read as a run will read it once mended:");
    }
    if (loaded) {
      if (checkNames(config) && checkDirectory(config) &&
          packetTestable(config)) {
        checkWritable(config);
      }
      finishWaiting(config);
      tellPacket(config, config.firstExt);
      tellPacket(config, config.secondExt);
      tellWaiting(config);
    }
  }
  env_.files.closeAll();
  if (problems_ == 0) {
    say(std::string(configFileName) + ": a run would work");
    return checkRunWouldWork;
  }
  say(std::string(configFileName) + ": a run would not work (" +
      std::to_string(problems_) +
      (problems_ == 1 ? " problem above)" : " problems above)"));
  return checkRunWouldNot;
}

}  // namespace

int checkConfig(Env& env) {
  try {
    return Checker(env).run();
  } catch (const RunError& failure) {
    env.errors.note(NotePriority::error, failure.cause.text());
  } catch (const std::bad_alloc&) {
    env.errors.note(NotePriority::error, "out of memory");
  }
  env.files.closeAll();
  return checkRunWouldNot;
}

}  // namespace vortelin
