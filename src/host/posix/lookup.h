#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "dos/dos_path.h"
#include "host/failure.h"
#include "host/file_system.h"

namespace vortelin {

// The one lookup of DOS names on the host. A name is walked part by part
// from where it starts, each directory on the way held as an O_PATH
// descriptor; the working directory is held as itself (an empty UniqueFd,
// AT_FDCWD), never named by its path as text, so that no rule of DOS names
// ever applies to its own parts. Each part is found by the rules of
// dos/dos_path.h: the entry spelled exactly, when one can be used, in
// one call; otherwise in one reading of its directory (scanDirectory),
// for Lookup::open by its DOS short form too. The existence test, the
// checks of a rename, the test of a file held open and the queue all find
// their names here.

// A file descriptor owned by one scope, moved but never copied; closed
// when the owner goes, its close result ignored (nothing was written
// through it).
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    reset(other.release());
    return *this;
  }
  ~UniqueFd() { reset(); }

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  int release() { return std::exchange(fd_, -1); }
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_ = -1;
};

// Whether the two statuses are of one and the same file: the same device
// and the same inode, whatever the names it was reached by.
inline bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether the run holds rights over files of other users: an effective
// user id of 0, or any of CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH and
// CAP_FOWNER in its effective set. Such a run trusts no configuration that
// another user could have written and follows no link of another user's
// into a directory of a different owner; a run without them is bound by
// the permissions of the files themselves and needs no such rule. Asked
// once per process: the answer holds for the whole run.
bool runsPrivileged();

// The user `uid` as a message names it: "uid 65534 (nobody)", or
// "uid 4711" where the user database does not know it.
std::string ownerText(uid_t uid);

// Lets every search consider every entry of the directory `directory` (any
// descriptor of it, or AT_FDCWD) that it could match, as the directory is
// at this moment: a large directory is asked for each case spelling of the
// names wanted when they are few, any other is read once from its start.
// Memory does not grow with the directory. Failures are about the
// directory itself.
HostError scanDirectory(int directory, std::span<EntrySearch* const> searches);

// The one reader of a directory's entries: offers `each` the name of every
// entry of `directory` (any descriptor of it, or AT_FDCWD), "." and ".."
// included, read once from its start, until `each` answers false. Memory
// does not grow with the directory. Failures are about the directory
// itself.
HostError readDirectory(int directory,
                        const std::function<bool(const char* name)>& each);

// The descriptor to give *at() calls for `directory`.
inline int atDescriptor(const UniqueFd& directory) {
  return directory.valid() ? directory.get() : AT_FDCWD;
}

// Whether the working directory can be used at all: the host can still
// name it (it has not been removed, say). Its name itself is not used.
bool workingDirectoryUsable();

// Opens where `path` starts: "/" for a rooted name, otherwise the working
// directory (left empty), climbed up from as often as the name climbs;
// aboveRoot for a climb above "/", rooted or not; noCurrentDirectory for a
// relative name when the working directory has been removed.
HostError openStartOf(const DosPath& path, UniqueFd& start);

// The number of parts of `path` that are directories on the way: all of
// them when it ends at a directory, all but the last otherwise.
std::size_t directoryParts(const DosPath& path);

// Opens the directory that holds the last part of `path` (or, when the path
// ends at a directory, that directory itself), each part found under
// `lookup`: for Lookup::open as the name spells it, short forms included;
// for Lookup::rename in its full form. Spelled as it stands all the way
// down, the directory opens in one call, as the walk would find it. A part
// that names no directory is pathNotFound; a climb above "/" aboveRoot.
// `directory` stays empty when it is the working directory itself.
//
// A privileged run (runsPrivileged) walks part by part and follows a symbolic
// link on the way only into a directory of the link's owner and of the
// owner of the directory that holds it, unless they are root or the run's
// own user: a link that another user could have set elsewhere is
// unsafeLink, and `unsafeWhy`, when given, tells of it.
HostError openDirectoryOf(const DosPath& path, Lookup lookup,
                          UniqueFd& directory,
                          std::string* unsafeWhy = nullptr);

// Opens the directory of `parent` that the entry name `name` stands for,
// found under `lookup`, as openDirectoryOf takes each part on its way (a
// privileged run follows no unsafe link: unsafeLink, and `why`, when
// given, tells of it, `walked` being the path to `parent`, "" or ending in
// "/"); `spelling` gets its spelling in `parent`.
HostError openDirectoryPart(int parent, const EntryName& name, Lookup lookup,
                            UniqueFd& child, std::string& spelling,
                            std::string_view walked = {},
                            std::string* why = nullptr);

// Opens, with open(2) `flags`, the entry of `directory` that the entry name
// `name` of a part stands for; `spelling`, when given, gets its spelling
// there. A missing entry is reported as `role` says: the file itself
// (notFound) or a directory of its path (pathNotFound).
HostError openEntry(int directory, const EntryName& name, Lookup lookup,
                    int flags, FailedName role, UniqueFd& entry,
                    std::string* spelling = nullptr);

// Finds the entry of `directory` that `name` stands for as a rename finds
// it, of whatever kind (a symbolic link as itself), without opening it;
// `entry` gets its spelling. notFound when there is none.
HostError findEntryOf(int directory, const EntryName& name, std::string& entry);

// none when no entry of `directory` is the entry name `name` or matches it
// without regard to case; alreadyExists when one does.
HostError checkNewNameFree(int directory, const EntryName& name);

// Where a rename that passed its checks goes: the directories of the old
// and the new name, and the old name as spelled there.
struct CheckedRename {
  UniqueFd fromDirectory;
  UniqueFd toDirectory;
  // Whether the names say that both lie in fromDirectory.
  bool oneDirectory = true;
  // Whether the directories of both names were found and are held.
  bool directoriesHeld = false;
  std::string oldEntry;
  // The entry that takes the new name, as spelled there, when the checks
  // answered alreadyExists for it.
  std::string standing;

  int from() const { return atDescriptor(fromDirectory); }
  int to() const {
    return atDescriptor(oneDirectory ? fromDirectory : toDirectory);
  }
};

// The checks before `from` is renamed to `to`, both taken in full form:
// the drive, the working directory for a relative name, each directory and
// the old name found without regard to case (no DOS short forms), and the
// new name, which keeps its last part as spelled, free in any case.
// noSuchDrive for another drive; noCurrentDirectory when a relative name
// meets a working directory that cannot be used; aboveRoot when a name
// climbs above the root; notFound without the old name; alreadyExists when
// the new name, or an entry that matches it without regard to case,
// exists.
HostError checkRename(const DosPath& from, const DosPath& to,
                      CheckedRename& checked);

// An existing file is opened in two steps: whatever its name stands for is
// first only looked at (O_PATH opens nothing of a FIFO or a device), and a
// regular file is then opened through that very descriptor, never again by
// name, so that a link swapped in meanwhile cannot make the run open
// another file.

// Looks at the entry that `path` names, each part found as for
// Lookup::open, following a symbolic link that stands under its last part
// only when `followLink` says so: `looked` gets an O_PATH descriptor of the
// entry (of the link itself, for a link not followed), `spelling` the path
// to it from where the name starts, each part spelled as on the host.
// Another drive than C: does not exist (pathNotFound). A link on the way
// that a privileged run does not follow is unsafeLink, and `unsafeWhy`,
// when given, tells of it as openDirectoryOf does.
HostError lookAtDosPath(const DosPath& path, bool followLink, UniqueFd& looked,
                        std::string& spelling,
                        std::string* unsafeWhy = nullptr);

// Opens the entry looked at as `looked` through that very descriptor, for
// reading only and non-blocking, without becoming a controlling terminal;
// a FIFO or a device gets `looked` itself. isDirectory when it is a
// directory; for FileKind::regular, notRegularFile when it is anything but
// a regular file after following symbolic links, which is then never
// opened for reading.
HostError openLooked(UniqueFd& looked, FileKind kind, UniqueFd& file);

}  // namespace vortelin
