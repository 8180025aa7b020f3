#include "driver/dry_run.h"

#include <algorithm>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "config/load_config.h"
#include "driver/finish_waiting.h"
#include "driver/save_packet.h"
#include "host/journal.h"

namespace vortelin {
namespace {

// One key for every spelling of a name: its full form is in upper case,
// "." and ".." resolved; where it starts is part of it.
std::string keyOf(const DosPath& name) {
  return (name.rooted ? "/" : "") + std::to_string(name.climbs) +
         fullFormText(name);
}

// Only the first four lines are read by a run; what follows never matters.
constexpr std::size_t configLines = 4;
constexpr std::size_t mostBytesLooked = 4 * (LineReader::maxLineLength + 2) + 1;
constexpr char endMark = 0x1A;

const char* const lineRoles[configLines] = {
    "the packet directory", "the base name", "the first extension",
    "the second extension"};

std::string stopsWith(ErrorCode code) {
  return "a run stops with error " + std::to_string(code);
}

class Checker {
 public:
  explicit Checker(Env& env) : env_(env) {}

  int run() {
    if (std::string bytes; readBytes(bytes)) {
      checkLines(bytes);
      std::optional<PacketConfig> config;
      try {
        config = loadConfig(env_.files);
      } catch (const RunError& failure) {
        // Said above, when it was about the lines; otherwise its cause,
        // which names the file itself.
        if (problems_ == 0) problem(failure.cause.text());
      }
      if (!config && lfAlone_ && lines_.size() == configLines) {
        // The rest is checked as the file will be read once it is mended.
        Text lines[configLines];
        for (std::size_t i = 0; i < configLines; ++i) {
          lines[i] = lines_[i];
          std::erase(lines[i], '\0');
        }
        config = packetConfigOf(lines);
        say(file_ + "read as a run will read it once mended:");
      }
      if (config) checkWhatItNames(*config);
    }
    env_.files.closeAll();
    if (problems_ == 0) {
      say(file_ + "a run would work");
      return checkRunWouldWork;
    }
    say(file_ + "a run would not work (" + std::to_string(problems_) +
        (problems_ == 1 ? " problem above)" : " problems above)"));
    return checkRunWouldNot;
  }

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
    say(text);
  }
  // How a line about line `line` (1 to 4) of the file begins.
  std::string at(std::size_t line) const {
    return file_ + "line " + std::to_string(line) + " (" + lineRoles[line - 1] +
           "): ";
  }
  void problemAt(std::size_t line, std::string_view text) {
    problem(at(line) + std::string(text));
  }

  // The file's first bytes; false when they cannot be read, which is told.
  bool readBytes(std::string& bytes) {
    FileHandle file = -1;
    Failure failure = env_.files.openConfig(parseDosPath(configFileName), file);
    if (failure != HostError::none) {
      const FailureCause cause = causeOf(failure);
      problem(cause.empty() ? file_ + "cannot be opened"
                            : std::string(cause.text()));
      return false;
    }
    char buffer[4096];
    for (std::size_t count = 1; count != 0 && bytes.size() < mostBytesLooked;) {
      failure = env_.files.read(file, buffer, count);
      if (failure != HostError::none) break;
      bytes.append(buffer, count);
    }
    env_.files.close(file);
    if (failure != HostError::none) problem(causeOf(failure).text());
    return failure == HostError::none;
  }
  void checkLines(std::string_view bytes) {
    const std::string_view text = bytes.substr(0, bytes.find(endMark));
    const bool hasCr = text.find('\r') != std::string_view::npos;
    for (std::size_t start = 0;
         start < text.size() && lines_.size() < configLines;) {
      const std::size_t stop =
          std::min(text.find(hasCr ? '\r' : '\n', start), text.size());
      lines_.emplace_back(text.substr(start, stop - start));
      start = stop + 1;
      if (hasCr && start < text.size() && text[start] == '\n') ++start;
    }
    lfAlone_ = !hasCr && text.find('\n') != std::string_view::npos;
    if (lfAlone_) {
      problem(file_ +
              "lines end in LF alone, as a Linux editor ends them; a run reads "
              "CR LF, so it finds one line and stops with error 62 (mend it "
              "with: " +
              mend_ + ")");
    }
    const bool mixed = hasCr && checkMixedLineEnds(text);
    for (std::size_t i = 0; i < lines_.size(); ++i) {
      std::string_view shown = lines_[i];
      if (hasCr && shown.starts_with('\n')) shown.remove_prefix(1);
      // A base name that the blanks make longer than eight, or an extension
      // cut to three, is told once, where the name is judged.
      const std::size_t judged = i == 0   ? std::string_view::npos
                                 : i == 1 ? maxBaseLength
                                          : maxExtensionLength;
      if ((shown.ends_with(' ') || shown.ends_with('\t')) &&
          shown.size() <= judged) {
        // A name with blanks still names the file whose name has them, and
        // a run renames that one: a remark, not a problem.
        say(at(i + 1) + "ends in blanks (\"" + std::string(shown) +
            "\"); they are part of the name, which matches only a name that "
            "has them too");
      }
    }
    if (lines_.size() < configLines && hasCr && !mixed) {
      problem(file_ + "ends after line " + std::to_string(lines_.size()) +
              "; a run needs four lines and stops with error 62");
    }
  }
  // Tells, line by line, of lines that end in LF alone among lines that
  // end in CR LF; false when there are none.
  bool checkMixedLineEnds(std::string_view text) {
    // The lines as a Linux editor shows them, each with the end it has.
    std::vector<std::size_t> crLf, lfAlone;
    for (std::size_t i = 0, line = 1; i < text.size(); ++i) {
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
    problem(file_ + "line ends are mixed: " +
            (crLf.empty()
                 ? std::string()
                 : listed(crLf) + (crLf.size() == 1 ? " ends" : " end") +
                       " in CR LF, ") +
            listed(lfAlone) +
            " in LF alone, which a run does not take for a line end, so it "
            "finds " +
            std::to_string(lines_.size()) +
            (lines_.size() == 1 ? " line" : " lines") +
            " and stops with error 62 (mend it with: " + mend_ + ")");
    return true;
  }
  // What the file names, as a run would meet it.
  void checkWhatItNames(const PacketConfig& config) {
    packets_[0] = parseDosPath(packetNameOf(config, config.firstExt));
    packets_[1] = parseDosPath(packetNameOf(config, config.secondExt));
    if (checkNames(config) && checkDirectory(config) && packetTestable()) {
      checkWritable();
    }
    // What the run does first: the packets that wait in the queue take
    // their dated names (in dry_ only).
    Env dryEnv{dry_,          env_.clock,   env_.output,
               env_.keyboard, env_.signals, env_.errors};
    RunState state;
    state.dryRun = true;
    try {
      finishWaitingPackets(dryEnv, config, state);
    } catch (const RunError& failure) {
      problem("waiting packets: " + stopsWith(failure.code) + ": " +
              std::string(failure.cause.text()));
    }
    tellPacket(config, config.firstExt, packets_[0]);
    tellPacket(config, config.secondExt, packets_[1]);
    tellWaiting();
  }
  // False when the packet directory lies on another drive.
  bool checkNames(const PacketConfig& config) {
    // The drive: the whole file tree is the host's one drive.
    if (config.packetDir.size() >= 2 && config.packetDir[1] == ':' &&
        !isHostDrive(config.packetDir[0])) {
      problemAt(1, std::string("drive ") + config.packetDir[0] +
                       ": does not exist on Linux (the whole file tree is "
                       "drive C:); a run finds no packet there");
      return false;
    }
    // A directory part longer than eight plus three is renamed from its full
    // form, another directory.
    for (std::size_t i = 0; i + 1 < packets_[0].parts.size(); ++i) {
      const DosPart& part = packets_[0].parts[i];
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
      if (!(i == 2 ? config.firstExt : config.secondExt).empty()) continue;
      problemAt(i + 1,
                std::string(lineRoles[i]) +
                    (config.baseName.empty()
                         ? " is empty and so is the base name, so that "
                           "packet's name is only a period, which names "
                           "its directory: a run never finds that packet"
                         : " is empty, so that packet's name ends in its "
                           "period, which names the entry without it"));
    }
    if (config.baseName.size() > maxBaseLength) {
      problemAt(2, "the base name '" + config.baseName +
                       "' is longer than eight characters; a run would refuse "
                       "to rename its packets (error 64)");
    }
    for (std::size_t i = 2; i < lines_.size(); ++i) {
      const std::string extension = lines_[i].substr(0, lines_[i].find('\n'));
      if (extension.size() > maxExtensionLength) {
        say(at(i + 1) + "'" + extension +
            "' is cut to its first three characters");
      }
    }
    // A character DOS refuses, in any of the names a run would rename; each
    // line is told once.
    bool told[configLines] = {};
    for (const Text* extension : {&config.firstExt, &config.secondExt}) {
      for (const DosPath& name :
           {parseDosPath(packetNameOf(config, *extension)),
            parseDosPath(joinText(
                config.packetDir,
                datedName(env_.clock, config.baseName, *extension, 1)))}) {
        // A name that climbs above the root is absent to a run, which never
        // comes to rename it.
        if (name.fault == NameFault::none ||
            name.fault == NameFault::longBase ||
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
  // False when the packet directory is not there to be looked in.
  bool checkDirectory(const PacketConfig& config) {
    if (config.packetDir.empty()) return true;
    if (packets_[0].parts.size() < 2 && packets_[0].rooted) return true;
    Text directory = config.packetDir;
    directory.pop_back();  // the backslash
    const Failure answer =
        env_.files.probe(parseDosPath(directory), FileKind::openable);
    if (answer == HostError::isDirectory) return true;
    if (answer == HostError::aboveRoot) return false;  // a bad name, told
    const std::string said =
        "the packet directory '" +
        env_.files.showDirectory(packets_[0], Spelling::given) + "' ";
    if (answer == HostError::none || answer == HostError::notRegularFile) {
      problemAt(1, said + "is not a directory; a run finds no packet");
    } else if (answer == HostError::notFound ||
               answer == HostError::pathNotFound) {
      problemAt(1, said + "does not exist; a run finds no packet");
    } else {
      problemAt(1, said + "cannot be looked at (" + reasonOf(answer) + ")");
    }
    return false;
  }
  // Whether a run can test a packet in the packet directory, and so come
  // to a rename there; not when every packet's test is refused.
  bool packetTestable() {
    for (const DosPath& packet : packets_) {
      Failure answer;
      if (fileExists(env_.files, packet, FileKind::regular, &answer) ||
          !testRefused(answer.error)) {
        return true;
      }
    }
    return false;
  }
  // A packet directory that this user may not write in, or that is read
  // only: a run can rename no packet there.
  void checkWritable() {
    const Failure answer = env_.files.checkWritable(packets_[0]);
    if (answer != HostError::writeProtected &&
        answer != HostError::accessDenied) {
      return;
    }
    unwritable_ = answer;
    const std::string path =
        env_.files.showDirectory(packets_[0], Spelling::full);
    const std::string why =
        answer == HostError::writeProtected
            ? "the packet directory '" + path +
                  "' is on a read-only file system"
            : "this user may not write in the packet directory '" + path + "'";
    problemAt(
        1, why + "; " +
               stopsWith(errorNumberFor(HostOperation::rename, answer.error)) +
               " at a packet's rename");
  }
  void tellPacket(const PacketConfig& config, const Text& packetExt,
                  const DosPath& packet) {
    // The run's own steps on the files as a dry run has them, so that each
    // packet gets the one outcome the run would give it, after what the
    // packet before it would have done. A name that climbs above the root
    // stands nowhere: it is quoted as configured.
    const std::string said =
        "packet " +
        (packet.climbsAboveRoot
             ? packet.name
             : env_.files.show(packet, Spelling::given).path) +
        ": ";
    try {
      Failure answer;
      if (!fileExists(dry_, packet, FileKind::regular, &answer)) {
        if (!testRefused(answer.error)) return say(said + "absent");
        ++problems_;
        untested_ = true;
        if (answer == HostError::unsafeLink) {
          return say(unsafeLinkNamed(env_.files, packet, answer) +
                     ": cannot be tested, so a run does not save it: " +
                     std::string(answer.detail.text()));
        }
        return say(said + "cannot be tested (" + reasonOf(answer) +
                   "); a run reports it not found and is not saved");
      }
      DatedSeries series(env_.clock, config, packetExt);
      const std::optional<DatedCandidate> chosen =
          series.search([this](const DatedCandidate& candidate) {
            return candidateFree(dry_, candidate);
          });
      if (!chosen) {
        return problem(said + "there, but " + series.allTakenText(env_.files) +
                       "; a run stops at the day's limit");
      }
      renameFile(dry_, packet, chosen->path);
      const std::string renamed =
          env_.files.show(chosen->path, Spelling::full).path;
      if (unwritable_ != HostError::none) {
        // The refusal the rename call itself meets in this directory.
        Failure refusal = unwritable_;
        refusal.call = "rename";
        refusal.path = {env_.files.show(packet, Spelling::full).path};
        refusal.target = {renamed};
        raiseHostFailure(HostOperation::rename, refusal);
      }
      say(said + "there; a run today renames it to " + renamed);
    } catch (const RunError& failure) {
      // The run's own cause, without the packet's name said once already.
      std::string_view cause = failure.cause.text();
      std::string joint = ": ";
      // The packet as the checks of the rename name it, or as it was opened.
      for (const Spelling spelling : {Spelling::full, Spelling::given}) {
        const std::string renamed =
            "rename " + env_.files.show(packet, spelling).path + " to ";
        if (cause.starts_with(renamed)) {
          cause.remove_prefix(renamed.size());
          joint = " at the rename to ";
          break;
        }
      }
      problem(said + "there; " + stopsWith(failure.code) + joint +
              std::string(cause));
    }
  }
  void tellWaiting() {
    QueueListing listing;
    if (const Failure failure =
            env_.files.finishQueue(packets_[0], listing, nullptr);
        failure != HostError::none) {
      return problem(causeOf(failure).text());
    }
    const std::string directory =
        env_.files.showDirectory(packets_[0], Spelling::given);
    const std::string queue = (directory == "." ? "" : directory + "/") +
                              std::string(queueDirectoryName);
    // As in a run, the queue is told of only when it is the problem: not
    // when a packet could not even be tested.
    if (!listing.refusal.empty() && !untested_) {
      problem(queue + " " + listing.refusal +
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

  Env& env_;
  const std::string file_ = std::string(configFileName) + ": ";
  // The command that mends the line ends, for this file.
  const std::string mend_ =
      std::string(lineEndMend) + " " + std::string(configFileName);
  // The files as the run would leave them, packet by packet.
  DryRunFileSystem dry_{env_.files};
  // The packet of each extension.
  DosPath packets_[2];
  // Why this user may not rename in the packet directory, if it may not.
  Failure unwritable_;
  // The first lines as a run reads them (ended by CR), or, in a file
  // without a CR, as a Linux editor shows them (ended by LF).
  std::vector<std::string> lines_;
  int problems_ = 0;
  // The lines end in LF alone.
  bool lfAlone_ = false;
  // A packet could not be tested.
  bool untested_ = false;
};

}  // namespace

Failure DryRunFileSystem::probe(const DosPath& name, FileKind kind) {
  if (const auto found = renamed_.find(keyOf(name)); found != renamed_.end()) {
    return found->second ? HostError::none : HostError::notFound;
  }
  return files_.probe(name, kind);
}

Failure DryRunFileSystem::rename(const DosPath& from, const DosPath& to) {
  if (Failure failure = checkRename(from, to); failure != HostError::none) {
    return failure;
  }
  renamed_[keyOf(from)] = false;
  renamed_[keyOf(to)] = true;
  return HostError::none;
}

Failure DryRunFileSystem::checkRename(const DosPath& from, const DosPath& to) {
  const auto renamedFrom = renamed_.find(keyOf(from));
  const auto renamedTo = renamed_.find(keyOf(to));
  const auto refuse = [&](HostError error, std::string_view why) {
    Failure failure(error);
    failure.call = "rename";
    failure.path.append(files_.show(from, Spelling::given).path);
    failure.target.append(files_.show(to, Spelling::given).path);
    failure.detail.append(why);
    return failure;
  };
  if (renamedFrom != renamed_.end() && !renamedFrom->second) {
    return refuse(HostError::notFound, "renamed away by this dry run");
  }
  if (renamedTo != renamed_.end() && renamedTo->second) {
    return refuse(HostError::alreadyExists, "renamed there by this dry run");
  }
  if (renamedFrom == renamed_.end() && renamedTo == renamed_.end()) {
    // The files as they stand: the rename's own checks, short of the call.
    return files_.checkRename(from, to);
  }
  // A name this dry run made or took away: only its directory is asked.
  if (const Failure failure = files_.probe(to, FileKind::openable);
      failure == HostError::pathNotFound) {
    return failure;
  }
  return HostError::none;
}

Failure DryRunFileSystem::finishQueue(const DosPath& packet,
                                      QueueListing& listing,
                                      const NameWaiting& name) {
  if (Failure failure = files_.finishQueue(packet, listing, nullptr);
      failure != HostError::none || !name) {
    return failure;
  }
  for (WaitingPacket& waiting : listing.waiting) {
    name(waiting, [this](const DosPath& to) -> Failure {
      bool& stands = renamed_[keyOf(to)];
      if (stands) return HostError::alreadyExists;
      stands = true;
      return HostError::none;
    });
  }
  return HostError::none;
}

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
