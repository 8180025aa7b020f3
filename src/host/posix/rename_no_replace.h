#pragma once

#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <string>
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
                              int toDirectory, const char* to);
  // linkat() without following a symbolic link.
  virtual int link(int fromDirectory, const char* from, int toDirectory,
                   const char* to);
  // unlinkat() of a file.
  virtual int unlink(int directory, const char* name);
  // renameat(), which replaces `to`.
  virtual int rename(int fromDirectory, const char* from, int toDirectory,
                     const char* to);
  // fstatat() of an entry, a symbolic link as itself.
  virtual int status(int directory, const char* name, struct stat& status);
  // fstatat() of an entry, following a symbolic link.
  virtual int statusFollowing(int directory, const char* name,
                              struct stat& status);
  // fstat() of an open descriptor.
  virtual int statusOf(int fd, struct stat& status);
  // mkdirat() of a directory that only its owner can enter.
  virtual int makeDirectory(int directory, const char* name);
  // unlinkat() of an empty directory.
  virtual int removeDirectory(int directory, const char* name);
  // openat() of a directory (not through a symbolic link), for reading.
  virtual int openDirectory(int directory, const char* name);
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
  virtual int fileSystemStatus(int fd, struct statvfs& status);
  // The effective user of the process.
  virtual uid_t effectiveUser();
  // Whether the file system that `directory` lies on can give a file a
  // second name (link()): false only where its kind is known to have no
  // hard links (FAT), so that a file system of unknown kind is asked by
  // the link itself.
  virtual bool linksWork(int directory);
  // This machine's name, as gethostname() gives it.
  virtual std::string hostName();
  // The id of the process.
  virtual pid_t processId();
  // 64 bits from getrandom().
  virtual int random(std::uint64_t& bits);
  // The time of day (time()), to compare with a file's ctime.
  virtual std::time_t now();
  // Blocks TERM, HUP, INT and QUIT, the mask before in `before`; and sets
  // the mask back to `before`.
  virtual void holdSignals(sigset_t& before);
  virtual void releaseSignals(const sigset_t& before);
  // The names of the entries of the directory open as `directory`, "."
  // and ".." left out.
  virtual int entries(int directory, std::vector<std::string>& names);
  // close().
  virtual int close(int fd);
};

// The host's own calls.
SpoolCalls& hostSpoolCalls();

// Holds off the terminating signals (TERM, HUP, INT, QUIT), through
// `calls`, for as long as it lives: one that arrives meanwhile takes
// effect, by the run's own handler, once it goes. For steps that must not
// be parted, such as giving a file its new name and removing its old one.
class HeldSignals {
 public:
  explicit HeldSignals(SpoolCalls& calls) : calls_(calls) {
    calls_.holdSignals(before_);
  }
  ~HeldSignals() { calls_.releaseSignals(before_); }
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;

 private:
  SpoolCalls& calls_;
  sigset_t before_;
};

// Renames the entry `from` of `fromDirectory` to `to` in `toDirectory`
// (directory descriptors for *at() calls, entry names), never replacing an
// existing `to` (alreadyExists then), with renameat2(RENAME_NOREPLACE),
// and syncs `toDirectory` once the new name stands.
//
// Where the file system cannot rename without replacing, one run of this
// machine at a time gives names in the directory (a lock on it). Where
// it has no hard links, the packet is renamed onto `to`, found free under
// the lock, in one step. Where it has them, the packet is taken into the
// queue of `fromDirectory` (PacketQueue) under a name no other run makes,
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
