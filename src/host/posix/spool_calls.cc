/*
 * Gives spool code its system calls as small methods, with names taken relative to a directory
 * descriptor. Calls that can fail mostly pass on the system's own answer, -1 with errno set, so
 * errno must be read before another call changes it. Waiting, locking, syncing and drawing random
 * bits go on after an interrupting signal. linksWork() and hostName() have no error to return and
 * fall back to true and to an empty string.
 */
#include "host/posix/spool_calls.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string_view>

#include "host/posix/scan_directory.h"

namespace vortelin {

// The kernel checks and renames in one step: an existing `to` gives EEXIST, with no gap in which
// another process could create it.
int SpoolCalls::renameNoReplace(int fromDirectory, const char* from,
                                int toDirectory, const char* to) {
  return ::renameat2(fromDirectory, from, toDirectory, to, RENAME_NOREPLACE);
}

// Like renameNoReplace(), fails with EEXIST when `to` exists. Without flags, a symbolic link at
// `from` is linked itself, not its target.
int SpoolCalls::link(int fromDirectory, const char* from, int toDirectory,
                     const char* to) {
  return ::linkat(fromDirectory, from, toDirectory, to, 0);
}

int SpoolCalls::unlink(int directory, const char* name) {
  return ::unlinkat(directory, name, 0);
}

// Replaces an existing file at `to` without notice, unlike renameNoReplace().
int SpoolCalls::rename(int fromDirectory, const char* from, int toDirectory,
                       const char* to) {
  return ::renameat(fromDirectory, from, toDirectory, to);
}

int SpoolCalls::status(int directory, const char* name, struct stat& status) {
  return ::fstatat(directory, name, &status, AT_SYMLINK_NOFOLLOW);
}

int SpoolCalls::statusFollowing(int directory, const char* name,
                                struct stat& status) {
  return ::fstatat(directory, name, &status, 0);
}

int SpoolCalls::statusOf(int fd, struct stat& status) {
  return ::fstat(fd, &status);
}

int SpoolCalls::makeDirectory(int directory, const char* name) {
  return ::mkdirat(directory, name, 0700);
}

int SpoolCalls::removeDirectory(int directory, const char* name) {
  return ::unlinkat(directory, name, AT_REMOVEDIR);
}

// Opened for reading rather than with O_PATH, since flock() and fsync() refuse an O_PATH
// descriptor. A symbolic link as the last part is refused.
int SpoolCalls::openDirectory(int directory, const char* name) {
  return ::openat(directory, name,
                  O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Does not wait for a holder: a lock held elsewhere returns -1 with EWOULDBLOCK at once, and only
// EINTR is tried again.
int SpoolCalls::tryLock(int fd) {
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return 0;
    if (errno != EINTR) return -1;
  }
}

void SpoolCalls::pause() {
  // nanosleep() rather than a timer: no signal beside the program's own
  // handlers.
  timespec rest{0, std::chrono::nanoseconds(kLockPause).count()};
  // nanosleep() stores the time left in `rest`, so an interrupted pause resumes instead of
  // starting over. kLockPause must stay below one second, as all of it goes into the nanoseconds
  // field.
  while (::nanosleep(&rest, &rest) != 0 && errno == EINTR) {
  }
}

int SpoolCalls::sync(int fd) {
  for (;;) {
    if (::fsync(fd) == 0) return 0;
    if (errno != EINTR) return -1;
  }
}

int SpoolCalls::fileSystemStatus(int fd, struct statvfs& status) {
  return ::fstatvfs(fd, &status);
}

uid_t SpoolCalls::effectiveUser() { return ::geteuid(); }

namespace {

// The kinds of file system, as the mount table names them, that give a
// file one name only.
bool knownWithoutLinks(std::string_view type) {
  for (const std::string_view kind :
       {"vfat", "msdos", "exfat", "fuse.fusefat", "fuse.exfat", "fuse.fat"}) {
    if (type == kind) return true;
  }
  return false;
}

}  // namespace

// Answers false only when the mount table names a listed type for the directory's device; whatever
// cannot be determined counts as true.
bool SpoolCalls::linksWork(int directory) {
  struct stat status;
  if (::fstatat(directory, ".", &status, 0) != 0) return true;
  const std::string device = std::to_string(major(status.st_dev)) + ":" +
                             std::to_string(minor(status.st_dev));
  // The process's own mount table: "<id> <parent> <major:minor> <root>
  // <mount point> <options> [<optional fields>] - <type> <source> ...".
  std::ifstream table("/proc/self/mountinfo");
  std::string line;
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string id, parent, numbers, field;
    if (!(fields >> id >> parent >> numbers) || numbers != device) continue;
    // The number of optional fields varies, so the type is found by the "-" before it. For device
    // 8:1, "36 35 8:1 / /mnt rw - vfat ..." skips to "-", reads "vfat" and answers false.
    while (fields >> field && field != "-") {
    }
    std::string type;
    if (fields >> type) return !knownWithoutLinks(type);
  }
  return true;
}

std::string SpoolCalls::hostName() {
  char name[HOST_NAME_MAX + 1] = {};
  // The last byte is kept out of the call and stays zero, so even a name cut short is terminated.
  if (::gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

pid_t SpoolCalls::processId() { return ::getpid(); }

int SpoolCalls::random(std::uint64_t& bits) {
  for (;;) {
    const ssize_t got = ::getrandom(&bits, sizeof bits, 0);
    if (got == static_cast<ssize_t>(sizeof bits)) return 0;
    // An interrupted or short read draws all the bits again; `bits` is meaningful only after a
    // return of 0.
    if (got < 0 && errno != EINTR) return -1;
  }
}

std::time_t SpoolCalls::now() { return ::time(nullptr); }

void SpoolCalls::holdSignals(sigset_t& before) {
  sigset_t held;
  sigemptyset(&held);
  for (const int signal : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
    sigaddset(&held, signal);
  }
  // Held signals stay pending until releaseSignals() restores `before`, which keeps blocked
  // whatever was blocked earlier. This affects the calling thread only.
  pthread_sigmask(SIG_BLOCK, &held, &before);
}

void SpoolCalls::releaseSignals(const sigset_t& before) {
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

// On failure `names` may hold the entries read so far, so it is complete only after a return of 0.
int SpoolCalls::entries(int directory, std::vector<std::string>& names) {
  names.clear();
  const HostError error = readDirectory(directory, [&names](const char* name) {
    if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0) {
      names.emplace_back(name);
    }
    return true;
  });
  if (error == HostError::none) return 0;
  // An error without a number becomes EIO, so that errno is never 0 after a failure.
  errno = error.number() != 0 ? error.number() : EIO;
  return -1;
}

// Not repeated on EINTR: Linux has already released the descriptor by then, and a second close
// could hit one newly opened under the same number.
int SpoolCalls::close(int fd) { return ::close(fd); }

SpoolCalls& hostSpoolCalls() {
  static SpoolCalls calls;
  return calls;
}

}  // namespace vortelin
