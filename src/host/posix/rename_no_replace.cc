#include "host/posix/rename_no_replace.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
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
#include <string>
#include <string_view>

#include "host/failure.h"
#include "host/posix/lookup.h"
#include "host/posix/packet_queue.h"

namespace vortelin {

int SpoolCalls::renameNoReplace(int fromDirectory, const char* from,
                                int toDirectory, const char* to) {
  return ::renameat2(fromDirectory, from, toDirectory, to, RENAME_NOREPLACE);
}

int SpoolCalls::link(int fromDirectory, const char* from, int toDirectory,
                     const char* to) {
  return ::linkat(fromDirectory, from, toDirectory, to, 0);
}

int SpoolCalls::unlink(int directory, const char* name) {
  return ::unlinkat(directory, name, 0);
}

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

int SpoolCalls::openDirectory(int directory, const char* name) {
  return ::openat(directory, name,
                  O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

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
    while (fields >> field && field != "-") {
    }
    std::string type;
    if (fields >> type) return !knownWithoutLinks(type);
  }
  return true;
}

std::string SpoolCalls::hostName() {
  char name[HOST_NAME_MAX + 1] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

pid_t SpoolCalls::processId() { return ::getpid(); }

int SpoolCalls::random(std::uint64_t& bits) {
  for (;;) {
    const ssize_t got = ::getrandom(&bits, sizeof bits, 0);
    if (got == static_cast<ssize_t>(sizeof bits)) return 0;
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
  pthread_sigmask(SIG_BLOCK, &held, &before);
}

void SpoolCalls::releaseSignals(const sigset_t& before) {
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

int SpoolCalls::entries(int directory, std::vector<std::string>& names) {
  names.clear();
  const HostError error = readDirectory(directory, [&names](const char* name) {
    if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0) {
      names.emplace_back(name);
    }
    return true;
  });
  if (error == HostError::none) return 0;
  errno = error.number() != 0 ? error.number() : EIO;
  return -1;
}

int SpoolCalls::close(int fd) { return ::close(fd); }

SpoolCalls& hostSpoolCalls() {
  static SpoolCalls calls;
  return calls;
}

namespace {

// The file systems that cannot rename without replacing say so with these.
bool noReplaceUnsupported(int error) {
  return error == EINVAL || error == ENOSYS;
}

// Without links: one rename onto `to`, found free under the lock, which
// keeps every other run of this machine from giving a name here
// meanwhile.
HostError renameAtOnce(PacketQueue& queue, int fromDirectory, const char* from,
                       int toDirectory, const char* to, SpoolCalls& calls,
                       std::string* left) {
  if (HostError error = queue.lockOnly(); error != HostError::none) {
    return error;
  }
  struct stat standing;
  if (calls.status(toDirectory, to, standing) == 0) {
    return HostError::alreadyExists;
  }
  if (errno != ENOENT) return hostErrorOf(errno);
  if (calls.rename(fromDirectory, from, toDirectory, to) != 0) {
    return hostErrorOf(errno);
  }
  int error = 0;
  if (syncDirectoryOf(toDirectory, calls, &error) != HostError::none &&
      left != nullptr) {
    *left = leftBecause("the directory could not be synced", error);
  }
  return HostError::none;
}

HostError renameThroughQueue(int fromDirectory, const char* from,
                             int toDirectory, const char* to, SpoolCalls& calls,
                             std::string* left) {
  // A packet in the queue can reach `to` only on the same device; and the
  // lock that keeps other runs from giving names is that of the packet's
  // own directory, so `to` must lie there too.
  struct stat fromStatus, toStatus;
  if (calls.status(fromDirectory, ".", fromStatus) != 0 ||
      calls.status(toDirectory, ".", toStatus) != 0) {
    return hostErrorOf(errno, FailedName::directory);
  }
  if (fromStatus.st_dev != toStatus.st_dev) return HostError::crossDevice;
  if (!sameFile(fromStatus, toStatus)) return HostError::other;

  PacketQueue queue(fromDirectory, calls);
  const auto released = [&](HostError error) {
    std::string queueLeft;
    queue.release(&queueLeft);
    if (left != nullptr && !queueLeft.empty()) {
      if (!left->empty()) left->append("; ");
      left->append(queueLeft);
    }
    return error;
  };
  if (!calls.linksWork(fromDirectory)) {
    return released(
        renameAtOnce(queue, fromDirectory, from, toDirectory, to, calls, left));
  }
  if (HostError error = queue.open(true); error != HostError::none) {
    return error;
  }
  queue.adoptGivenBack(from);
  // Only a run of this machine holding the lock gives a name here, so a
  // `to` that is free now stays free for this run against them; a run on
  // another machine meets the link's refusal.
  struct stat standing;
  if (calls.status(toDirectory, to, standing) == 0) {
    return HostError::alreadyExists;
  }
  if (errno != ENOENT) return hostErrorOf(errno);
  // Whatever stands under `from` at this moment is this run's; `from` is
  // free for the next packet from here on.
  std::string entry;
  if (HostError error = queue.take(from, to, entry); error != HostError::none) {
    return error;
  }
  return released(queue.name(entry, toDirectory, to, left));
}

}  // namespace

HostError renameNoReplace(int fromDirectory, const char* from, int toDirectory,
                          const char* to, SpoolCalls& calls,
                          std::string* left) {
  if (calls.renameNoReplace(fromDirectory, from, toDirectory, to) == 0) {
    int error = 0;
    if (syncDirectoryOf(toDirectory, calls, &error) != HostError::none &&
        left != nullptr) {
      *left = leftBecause("the directory could not be synced", error);
    }
    return HostError::none;
  }
  if (!noReplaceUnsupported(errno)) return hostErrorOf(errno);
  return renameThroughQueue(fromDirectory, from, toDirectory, to, calls, left);
}

HostError renamePath(const DosPath& from, const DosPath& to, SpoolCalls& calls,
                     std::string* left, CheckedRename* checked) {
  CheckedRename own;
  CheckedRename& held = checked != nullptr ? *checked : own;
  if (HostError error = checkRename(from, to, held); error != HostError::none) {
    return error;
  }
  return renameNoReplace(held.from(), held.oldEntry.c_str(), held.to(),
                         to.parts.back().fullEntry.text.c_str(), calls, left);
}

}  // namespace vortelin
