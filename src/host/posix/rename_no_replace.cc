/*
 * Gives a file a new name without replacing an existing one, and makes the system calls for it.
 * renamePath() checks both paths and passes the directories and entry names to renameNoReplace(),
 * which tries the native rename first and goes through renameThroughQueue() only where that is not
 * supported. The rename's calls go through the SpoolCalls handed down. A sync that fails after the
 * native rename is told in `left`, and the result stays none.
 */
#include "host/posix/rename_no_replace.h"

#include <sys/file.h>
#include <sys/random.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fstream>
#include <new>
#include <sstream>

#include "host/failure.h"
#include "host/posix/lookup.h"
#include "host/posix/packet_queue.h"

namespace vortelin {

int SpoolCalls::tryLock(int fd) {
  // Only an interrupted call is repeated; a lock held elsewhere comes back at once as -1, so the
  // waiting is left to the caller.
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return 0;
    if (errno != EINTR) return -1;
  }
}

void SpoolCalls::pause() {
  // nanosleep() rather than a timer: no signal beside the program's own
  // handlers.
  timespec rest{0, std::chrono::nanoseconds(kLockPause).count()};
  // The time not yet slept is written back into `rest`: interrupted after 20 of the 50 ms, the
  // next round sleeps only the other 30.
  while (::nanosleep(&rest, &rest) != 0 && errno == EINTR) {
  }
}

int SpoolCalls::sync(int fd) {
  for (;;) {
    if (::fsync(fd) == 0) return 0;
    if (errno != EINTR) return -1;
  }
}

bool SpoolCalls::linksWork(int directory) {
  struct stat status;
  // Any doubt here or below answers true, which leaves the decision to link() itself.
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
    // The number of optional fields varies, so the type is found as the word after the lone "-".
    while (fields >> field && field != "-") {
    }
    std::string type;
    if (!(fields >> type)) continue;
    // The kinds of file system that give a file one name only.
    for (const std::string_view kind :
         {"vfat", "msdos", "exfat", "fuse.fusefat", "fuse.exfat", "fuse.fat"}) {
      if (type == kind) return false;
    }
    return true;
  }
  return true;
}

std::string SpoolCalls::hostName() {
  // The last byte stays zero, so a name cut to fit is still terminated.
  char name[HOST_NAME_MAX + 1] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

int SpoolCalls::random(std::uint64_t& bits) {
  for (;;) {
    const ssize_t got = ::getrandom(&bits, sizeof bits, 0);
    // A short answer is not used: all 64 bits are asked for again.
    if (got == static_cast<ssize_t>(sizeof bits)) return 0;
    if (got < 0 && errno != EINTR) return -1;
  }
}

void SpoolCalls::holdSignals(sigset_t& before) {
  sigset_t held;
  sigemptyset(&held);
  for (const int signal : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
    sigaddset(&held, signal);
  }
  // `before` keeps the old mask, so a signal that was already blocked stays blocked after
  // releaseSignals().
  pthread_sigmask(SIG_BLOCK, &held, &before);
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
  // Callers read errno, so a failure that carries no number is given EIO.
  errno = error.number() != 0 ? error.number() : EIO;
  return -1;
}

SpoolCalls& hostSpoolCalls() {
  static SpoolCalls calls;
  return calls;
}

HostError syncDirectoryOf(int directory, SpoolCalls& calls) {
  // A descriptor of its own: the one given may be AT_FDCWD or O_PATH.
  const int fd = calls.openDirectory(directory, ".");
  if (fd < 0) return hostErrorOf(errno, FailedName::directory);
  const int result = calls.sync(fd);
  // Kept before close(), which may overwrite errno.
  const int error = errno;
  calls.close(fd);
  if (result == 0 || error == EINVAL || error == ENOSYS || error == EROFS) {
    return HostError::none;
  }
  return hostErrorOf(error);
}

void tellLeft(std::string* left, int error,
              std::initializer_list<std::string_view> what) {
  if (left == nullptr) return;
  try {
    // The text is put together apart from `left`, so running out of memory leaves what was told
    // earlier intact.
    std::string told(left->empty() ? "" : "; ");
    for (const std::string_view part : what) told.append(part);
    left->append(told.append(": ").append(reasonOf(error)));
  } catch (const std::bad_alloc&) {
  }
}

void syncTellingLeft(int directory, SpoolCalls& calls, std::string* left) {
  if (const HostError error = syncDirectoryOf(directory, calls)) {
    tellLeft(left, error.number(), {"the directory could not be synced"});
  }
}

HostError renameNoReplace(int fromDirectory, const char* from, int toDirectory,
                          const char* to, SpoolCalls& calls,
                          std::string* left) {
  if (calls.renameNoReplace(fromDirectory, from, toDirectory, to) == 0) {
    syncTellingLeft(toDirectory, calls, left);
    return HostError::none;
  }
  // The file systems that cannot rename without replacing say so with
  // these.
  if (errno != EINVAL && errno != ENOSYS) return hostErrorOf(errno);
  return renameThroughQueue(fromDirectory, from, toDirectory, to, calls, left);
}

HostError renamePath(const DosPath& from, const DosPath& to, SpoolCalls& calls,
                     std::string* left, CheckedRename* checked) {
  CheckedRename own;
  // `held` outlives the rename, which uses its descriptors and entry name.
  CheckedRename& held = checked != nullptr ? *checked : own;
  if (const HostError error = checkRename(from, to, held)) return error;
  return renameNoReplace(held.from(), held.oldEntry.c_str(), held.to(),
                         to.parts.back().fullEntry.text.c_str(), calls, left);
}

}  // namespace vortelin
