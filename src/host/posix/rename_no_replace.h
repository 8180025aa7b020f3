#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "dos/dos_path.h"
#include "host/failure.h"
#include "host/posix/lookup.h"

namespace vortelin {

// How long a run waits between two tries of a lock that another run holds,
// and how long in all before it gives up.
inline constexpr std::chrono::milliseconds kLockPause{50};
inline constexpr std::chrono::milliseconds kLockPatience{10000};

// The system calls that a rename and the queue make in a packet directory
// (the spool), each answering as the POSIX call it is named after (-1 and
// errno on failure): renames, links and unlinks, looks at entries, the
// queue's directory, the lock, syncs, the room left, whose the run is, what
// makes a queue name unique (host, process, chance, time), the signals held
// across two steps, the directory's entries. The host's own are the
// defaults; the model test stands an
// in-memory file system behind all of them, and the fault tests replace
// single ones to steer a rename down each way, or to act as another
// program between two steps.
class SpoolCalls {
 public:
  virtual ~SpoolCalls() = default;
  // renameat2() with RENAME_NOREPLACE.
  virtual int renameNoReplace(int fromDirectory, const char* from,
                              int toDirectory, const char* to) {
    return ::renameat2(fromDirectory, from, toDirectory, to, RENAME_NOREPLACE);
  }
  // linkat() without following a symbolic link.
  virtual int link(int fromDirectory, const char* from, int toDirectory,
                   const char* to) {
    return ::linkat(fromDirectory, from, toDirectory, to, 0);
  }
  // unlinkat() of a file.
  virtual int unlink(int directory, const char* name) {
    return ::unlinkat(directory, name, 0);
  }
  // renameat(), which replaces `to`.
  virtual int rename(int fromDirectory, const char* from, int toDirectory,
                     const char* to) {
    return ::renameat(fromDirectory, from, toDirectory, to);
  }
  // fstatat() of an entry, a symbolic link as itself.
  virtual int status(int directory, const char* name, struct stat& status) {
    return ::fstatat(directory, name, &status, AT_SYMLINK_NOFOLLOW);
  }
  // fstatat() of an entry, following a symbolic link.
  virtual int statusFollowing(int directory, const char* name,
                              struct stat& status) {
    return ::fstatat(directory, name, &status, 0);
  }
  // mkdirat() of a directory that only its owner can enter.
  virtual int makeDirectory(int directory, const char* name) {
    return ::mkdirat(directory, name, 0700);
  }
  // unlinkat() of an empty directory.
  virtual int removeDirectory(int directory, const char* name) {
    return ::unlinkat(directory, name, AT_REMOVEDIR);
  }
  // openat() of a directory (not through a symbolic link), for reading.
  virtual int openDirectory(int directory, const char* name) {
    return ::openat(directory, name,
                    O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  }
  // flock() of `fd` for writing, without waiting: -1 and EWOULDBLOCK while
  // another open description holds it. Released when the description is
  // closed or the process ends.
  virtual int tryLock(int fd);
  // Waits a moment (kLockPause) before the next try of a lock held by
  // another run.
  virtual void pause();
  // fsync() of an open descriptor, a directory's included.
  virtual int sync(int fd);
  // fstatvfs() of the file system that `fd` lies on.
  virtual int fileSystemStatus(int fd, struct statvfs& status) {
    return ::fstatvfs(fd, &status);
  }
  // The effective user of the process.
  virtual uid_t effectiveUser() { return ::geteuid(); }
  // Whether the file system that `directory` lies on can give a file a
  // second name (link()): false only where its kind is known to have no
  // hard links (FAT), so that a file system of unknown kind is asked by
  // the link itself.
  virtual bool linksWork(int directory);
  // This machine's name, as gethostname() gives it.
  virtual std::string hostName();
  // The id of the process.
  virtual pid_t processId() { return ::getpid(); }
  // 64 bits from getrandom().
  virtual int random(std::uint64_t& bits);
  // The time of day (time()), to compare with a file's ctime.
  virtual std::time_t now() { return ::time(nullptr); }
  // Blocks TERM, HUP, INT and QUIT, the mask before in `before`; and sets
  // the mask back to `before`.
  virtual void holdSignals(sigset_t& before);
  virtual void releaseSignals(const sigset_t& before) {
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
  }
  // The names of the entries of the directory open as `directory`, "."
  // and ".." left out.
  virtual int entries(int directory, std::vector<std::string>& names);
  // close().
  virtual int close(int fd) { return ::close(fd); }
};

// The host's own calls.
SpoolCalls& hostSpoolCalls();

// Syncs the directory `directory` (an *at() descriptor, AT_FDCWD included)
// through `calls`, so that a name just given in it survives a power cut.
// A file system that cannot sync a directory is taken at its word.
HostError syncDirectoryOf(int directory, SpoolCalls& calls);

// Adds "WHAT: the system's reason for `error`" (WHAT the parts of `what`
// one after the other) to what a save left behind, `left` (none when
// null), after a "; " when it already tells something. Without memory it
// stays untold.
void tellLeft(std::string* left, int error,
              std::initializer_list<std::string_view> what);

// Syncs `directory` as syncDirectoryOf() does, for a name just given: a
// failure is told in `left`.
void syncTellingLeft(int directory, SpoolCalls& calls, std::string* left);

// Renames the entry `from` of `fromDirectory` to `to` in `toDirectory`
// (directory descriptors for *at() calls, entry names), never replacing an
// existing `to` (alreadyExists then), with renameat2(RENAME_NOREPLACE),
// and syncs `toDirectory` once the new name stands.
//
// Where the file system cannot rename without replacing, one run of this
// machine at a time gives names in the directory (a lock on it). Where
// it has no hard links, the packet is renamed onto `to`, found free under
// the lock, in one step. Where it has them, the packet is taken into the
// queue of `fromDirectory` (packet_queue.h) under a name no other run makes,
// then linked to `to` and its queue name goes. No step removes or replaces
// a name of a file that does not stand under another one. A packet taken
// that could not be named waits in the queue for the next run;
// docs/renaming.md tells every step and what other programs and a kill can
// do between them.
//
// Once the packet stands under `to` the answer is none; what could not be
// done after that (a queue name or the queue removed, a directory synced)
// is told in `left` as "what: why", empty when nothing was left.
HostError renameNoReplace(int fromDirectory, const char* from, int toDirectory,
                          const char* to, SpoolCalls& calls = hostSpoolCalls(),
                          std::string* left = nullptr);

// Renames the file `from` to `to` on drive C: (the host's tree from "/",
// relative names from the working directory) in the same way, after the
// checks of a rename (lookup.h), which `checked`, when given, keeps.
HostError renamePath(const DosPath& from, const DosPath& to,
                     SpoolCalls& calls = hostSpoolCalls(),
                     std::string* left = nullptr,
                     CheckedRename* checked = nullptr);

}  // namespace vortelin
