#include "host/posix/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "dos/dos_path.h"
#include "host/failure.h"
#include "host/posix/lookup.h"
#include "host/posix/packet_queue.h"
#include "host/posix/rename_no_replace.h"
#include "host/posix/shown_name.h"

namespace vortelin {
namespace {

// Why a privileged run (runsPrivileged) must not take the file whose own
// status (not followed through a symbolic link) is `status`, found under
// the name `name`, for its configuration; nothing when it may. It may take
// a regular file owned by root or by `runUser`, which no group or other
// may write, and which has this one name only: another user's file, one
// that others may change, or a link (symbolic, or a hard link to a file of
// root's where fs.protected_hardlinks is off) could have been put there by
// someone the run must not obey. The reason names the file's owner (by
// uid, and by name where the user database knows it) and its mode, and
// how to mend it, the file named `name` there; it tells nothing of what
// the file holds.
std::optional<std::string> distrustOf(const struct stat& status, uid_t runUser,
                                      std::string_view name) {
  const std::string file(name);
  const std::string fix = "chown root: " + file + "; chmod 644 " + file + ")";
  if (S_ISLNK(status.st_mode)) {
    return "a symbolic link, owned by " + ownerText(status.st_uid) +
           ", which a privileged run does not follow (put the file itself in "
           "its place, then: " +
           fix;
  }
  if (!S_ISREG(status.st_mode)) return std::nullopt;  // refused as it is
  char mode[8];
  std::snprintf(mode, sizeof mode, "%04o",
                static_cast<unsigned>(status.st_mode & 07777));
  const std::string stands =
      "owned by " + ownerText(status.st_uid) + ", mode " + mode;
  const char* refusal =
      status.st_uid != 0 && status.st_uid != runUser
          ? "; a privileged run reads only a file of root's or its own user's"
      : (status.st_mode & (S_IWGRP | S_IWOTH)) != 0
          ? "; a privileged run reads no file that group or others may write"
          : nullptr;
  if (refusal != nullptr) return stands + refusal + " (mend it with: " + fix;
  if (status.st_nlink != 1) {
    return stands + ", " + std::to_string(status.st_nlink) +
           " links; a privileged run reads no file with another name (make "
           "it a file of its own: cp " +
           file + " " + file + ".new && mv " + file + ".new " + file + ")";
  }
  return std::nullopt;
}

// Linux releases the descriptor even when close() is interrupted.
HostError closeDescriptor(int fd) {
  if (::close(fd) == 0 || errno == EINTR) return HostError::none;
  return hostErrorOf(errno);
}

// Which entry stands under the new name `to` of a rename that found it
// taken, as the checks of the rename found it (without regard to case) in
// the directory they hold, or as that directory lists it now where the
// rename call itself met it: "SPOOL/ou060190.pkt" standing in place of
// SPOOL/OU060190.PKT, say. Empty when none can be looked at.
std::string standingEntryOf(const DosPath& to, CheckedRename& checked) {
  if (!checked.directoriesHeld ||
      (checked.standing.empty() &&
       findEntryOf(checked.to(), to.parts.back().fullEntry, checked.standing) !=
           HostError::none)) {
    return {};
  }
  const UniqueFd entry(::openat(checked.to(), checked.standing.c_str(),
                                O_PATH | O_NOFOLLOW | O_CLOEXEC));
  if (!entry.valid()) return {};
  struct stat status;
  const mode_t type =
      ::fstat(entry.get(), &status) == 0 ? status.st_mode & S_IFMT : S_IFREG;
  const std::string directory = shownDirectoryOf(to, Spelling::full);
  const char* kind = type == S_IFDIR                      ? "the directory "
                     : type == S_IFLNK                    ? "the symbolic link "
                     : type == S_IFSOCK                   ? "the socket "
                     : type == S_IFIFO                    ? "the FIFO "
                     : type == S_IFCHR || type == S_IFBLK ? "the device "
                                                          : "the file ";
  return kind +
         (directory == "."   ? ""
          : directory == "/" ? "/"
                             : directory + "/") +
         checked.standing;
}

// The failure `error` of `call`, on the paths that `paths(failure)` sets,
// with the system's words for it. Without memory for the paths it has
// only its kind to tell.
template <typename Paths = void (*)(Failure&)>
Failure failureOf(
    HostError error, std::string_view call, Paths paths = [](Failure&) {}) {
  Failure failure(error);
  if (error == HostError::none) return failure;
  failure.call = call;
  failure.reason = reasonFor(error);
  try {
    paths(failure);
  } catch (const std::bad_alloc&) {
    return Failure(error);
  }
  return failure;
}

// Names `name` in `failure`, as its path or, for `target`, as the new name
// of a rename, the way a message shows it (shown_name.h). A failure for a
// directory that does not stand names the configured name instead, and
// which directory is missing where: "configured name C:\TMP\X\Y.PKT: no
// directory X in /tmp".
void showIn(Failure& failure, const DosPath& name, Spelling spelling,
            bool target = false) {
  // Told already: a directory of the old name is missing, or the listing
  // of a directory failed.
  if (!failure.detail.empty() && failure.call.empty()) return;
  if (!failure.error.call().empty() && failure.call != failure.error.call()) {
    // What failed was another call than the operation's own (a listing
    // for a case-blind test): it is named, with the directory it read.
    failure.call = failure.error.call();
    failure.path.append(shownDirectoryOf(name, spelling));
    return;
  }
  if (!failure.error.call().empty()) return;
  const ShownName shown = shownNameOf(
      name, spelling, target ? LastPart::asSpelled : LastPart::asListed);
  if (failure == HostError::pathNotFound && !shown.missing.empty()) {
    failure.call = "";
    failure.path = Failure::Path{"configured name ", name.name};
    failure.target = Failure::Path{};
    failure.detail = Failure::Path{shown.missing};
    return;
  }
  (target ? failure.target : failure.path).append(shown.path);
}

// The failure `error` of `call` on the open file given to open() as `name`.
Failure openFileFailure(HostError error, std::string_view call,
                        const std::string& name) {
  return failureOf(error, call, [&name](Failure& failure) {
    failure.path.append(shownNameOf(parseDosPath(name), Spelling::given).path);
  });
}

// The answer `error` of the rename of `from` to `to`, with its words;
// savedButLeft when it worked but left `left` behind in the directory of
// `to`: the detail says so. Where the new name was taken, the detail names
// what stands under it as `checked`, when given, tells.
Failure renameOutcome(HostError error, const std::string& left,
                      const DosPath& from, const DosPath& to,
                      CheckedRename* checked) {
  if (error == HostError::none && !left.empty()) {
    error = HostError::savedButLeft;
  }
  return failureOf(error, "rename", [&](Failure& failure) {
    showIn(failure, from, Spelling::full);
    showIn(failure, to, Spelling::full, true);
    if (error == HostError::savedButLeft) {
      failure.detail.append("in ");
      failure.detail.append(shownDirectoryOf(to, Spelling::full));
      failure.detail.append(": ");
      failure.detail.append(left);
    }
    // The new name may stand in other case, or as a directory, which the
    // test before the rename counts as free: the message names what
    // stands.
    if (error == HostError::alreadyExists && checked != nullptr) {
      const std::string standing = standingEntryOf(to, *checked);
      if (!standing.empty()) {
        failure.detail.append(standing);
        failure.detail.append(" stands there");
      }
    }
  });
}

// The queue of the directory of `packet`, as a message names it.
std::string queuePathOf(const DosPath& packet) {
  const std::string directory = shownDirectoryOf(packet, Spelling::full);
  return directory == "." ? std::string(queueDirectoryName)
                          : directory + "/" + std::string(queueDirectoryName);
}

}  // namespace

PosixFileSystem::PosixFileSystem(SpoolCalls& spoolCalls)
    : spoolCalls_(spoolCalls) {}

PosixFileSystem::~PosixFileSystem() { closeAll(); }

Failure PosixFileSystem::openConfig(const DosPath& name, FileHandle& file) {
  return open(name, file, runsPrivileged());
}

Failure PosixFileSystem::open(const DosPath& name, FileHandle& file,
                              bool distrusting) {
  const auto onName = [&name](Failure& failure) {
    showIn(failure, name, Spelling::given);
  };
  UniqueFd looked, opened;
  std::string spelling;
  if (HostError error = lookAtDosPath(name, !distrusting, looked, spelling);
      error != HostError::none) {
    return failureOf(error, "", onName);
  }
  if (distrusting) {
    struct stat status;
    if (::fstat(looked.get(), &status) != 0) {
      return failureOf(hostErrorOf(errno), "", onName);
    }
    // Without memory to say why, the file is refused all the same.
    bool trusted = false;
    const Failure refusal =
        failureOf(HostError::untrustedFile, "", [&](Failure& failure) {
          const auto distrust = distrustOf(status, ::geteuid(), spelling);
          trusted = !distrust;
          if (trusted) return;
          failure.path.append(name.rooted ? "/" + spelling : spelling);
          failure.detail.append(*distrust);
        });
    if (!trusted) return refusal;
  }
  if (HostError error = openLooked(looked, FileKind::regular, opened);
      error != HostError::none) {
    return failureOf(error, "", onName);
  }
  openFiles_.push_back(OpenFile{opened.get(), name.name});
  file = opened.release();
  return HostError::none;
}

Failure PosixFileSystem::read(FileHandle file, std::span<char> buffer,
                              std::size_t& count) {
  count = 0;
  const auto open = std::ranges::find(openFiles_, file, &OpenFile::handle);
  if (open == openFiles_.end()) return failureOf(hostErrorOf(EBADF), "read");
  for (;;) {
    const ssize_t length = ::read(file, buffer.data(), buffer.size());
    if (length >= 0) {
      count = static_cast<std::size_t>(length);
      return HostError::none;
    }
    if (errno != EINTR) {
      return openFileFailure(hostErrorOf(errno), "read", open->name);
    }
  }
}

Failure PosixFileSystem::close(FileHandle file) {
  const auto open = std::ranges::find(openFiles_, file, &OpenFile::handle);
  if (open == openFiles_.end()) return failureOf(hostErrorOf(EBADF), "close");
  const std::string name = open->name;
  openFiles_.erase(open);
  return openFileFailure(closeDescriptor(file), "close", name);
}

Failure PosixFileSystem::closeAll() {
  Failure first;
  for (const OpenFile& open : openFiles_) {
    const HostError error = closeDescriptor(open.handle);
    if (first == HostError::none && error != HostError::none) {
      first = openFileFailure(error, "close", open.name);
    }
  }
  openFiles_.clear();
  return first;
}

std::vector<std::string> PosixFileSystem::openNames() const {
  std::vector<std::string> names;
  for (const OpenFile& open : openFiles_) names.push_back(open.name);
  return names;
}

Failure PosixFileSystem::probe(const DosPath& name, FileKind kind) {
  UniqueFd looked, opened;
  std::string spelling, unsafeWhy;
  HostError error =
      lookAtDosPath(name, /*followLink=*/true, looked, spelling, &unsafeWhy);
  if (error == HostError::none) error = openLooked(looked, kind, opened);
  return failureOf(error, "", [&](Failure& failure) {
    // A name simply absent is the existence test's everyday answer, which
    // no message tells: it is named as it is spelled, rather than have its
    // directory read once more for the spelling of its parts.
    if (error == HostError::notFound) {
      failure.path.append(linuxPathOf(name));
      return;
    }
    if (error == HostError::unsafeLink) {
      // The link as the walk found it; of what lies behind it nothing is
      // looked at, so the rest is the name as configured.
      failure.path = Failure::Path{"configured name ", name.name};
      failure.detail.append(unsafeWhy);
      return;
    }
    showIn(failure, name, Spelling::given);
  });
}

Failure PosixFileSystem::heldOpen(const DosPath& name) {
  // Found as a rename finds it; a name that cannot be found is held by
  // nobody.
  if (openFiles_.empty() || name.parts.empty() || !isHostDrive(name.drive)) {
    return HostError::none;
  }
  UniqueFd directory;
  UniqueFd named;
  if (openDirectoryOf(name, Lookup::rename, directory) != HostError::none ||
      openEntry(atDescriptor(directory), name.parts.back().fullEntry,
                Lookup::rename, O_PATH | O_NOFOLLOW | O_CLOEXEC,
                FailedName::file, named) != HostError::none) {
    return HostError::none;
  }
  struct stat status;
  if (::fstat(named.get(), &status) != 0) return HostError::none;
  for (const OpenFile& open : openFiles_) {
    struct stat held;
    if (::fstat(open.handle, &held) == 0 && sameFile(held, status)) {
      return HostError::heldOpen;
    }
  }
  return HostError::none;
}

Failure PosixFileSystem::rename(const DosPath& from, const DosPath& to) {
  std::string left;
  CheckedRename checked;
  const HostError error = renamePath(from, to, spoolCalls_, &left, &checked);
  return renameOutcome(error, left, from, to, &checked);
}

Failure PosixFileSystem::checkWritable(const DosPath& packet) {
  UniqueFd directory;
  HostError error = openDirectoryOf(packet, Lookup::rename, directory);
  if (error == HostError::none &&
      ::faccessat(atDescriptor(directory), ".", W_OK | X_OK, AT_EACCESS) != 0) {
    error = hostErrorOf(errno, FailedName::directory);
  }
  return failureOf(error, "", [&packet](Failure& failure) {
    failure.path.append(linuxDirectoryOf(packet, Spelling::full));
  });
}

Failure PosixFileSystem::checkRename(const DosPath& from, const DosPath& to) {
  CheckedRename checked;
  return renameOutcome(vortelin::checkRename(from, to, checked), "", from, to,
                       &checked);
}

Failure PosixFileSystem::finishQueue(const DosPath& packet,
                                     QueueListing& listing,
                                     const NameWaiting& name) {
  if (Failure failure = failureOf(
          listWaitingPackets(packet, listing, spoolCalls_), "list the queue",
          [&](Failure& failure) { failure.path.append(queuePathOf(packet)); });
      failure != HostError::none || !name) {
    return failure;
  }
  for (WaitingPacket& waiting : listing.waiting) {
    name(waiting, [&](const DosPath& to) {
      std::string left;
      const HostError error =
          finishWaitingPacket(packet, waiting, to, spoolCalls_, &left);
      if (error == HostError::none) {
        return renameOutcome(error, left, packet, to, nullptr);
      }
      return failureOf(error, "rename", [&](Failure& failure) {
        failure.path.append(queuePathOf(packet) + "/" + waiting.entry);
        showIn(failure, to, Spelling::full, true);
      });
    });
  }
  if (listing.found && listing.refusal.empty() && listing.waiting.empty() &&
      listing.strangers.empty()) {
    tidyQueueOf(packet, spoolCalls_);
  }
  return HostError::none;
}

ShownName PosixFileSystem::show(const DosPath& name, Spelling spelling) {
  return shownNameOf(name, spelling);
}

}  // namespace vortelin
