#include "host/rename_no_replace-posix.h"

#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "host/host_error-posix.h"
#include "host/rename_stash-posix.h"

namespace vortelin {
namespace {

// The file systems that cannot rename without replacing say so with these.
bool noReplaceUnsupported(int error) {
  return error == EINVAL || error == ENOSYS;
}

HostError renameThroughStash(int fromDirectory, const char* from,
                             int toDirectory, const char* to,
                             RenameCalls& calls) {
  // A file in the stash can reach `to` only on the same device.
  struct stat fromDevice, toDevice;
  if (calls.status(fromDirectory, ".", fromDevice) != 0 ||
      calls.status(toDirectory, ".", toDevice) != 0) {
    return hostErrorOf(errno, FailedName::directory);
  }
  if (fromDevice.st_dev != toDevice.st_dev) return HostError::crossDevice;

  RenameStash stash(fromDirectory, calls);
  if (HostError error = stash.open(); error != HostError::none) return error;
  stash.recover();

  // Only a run holding the lock gives a file a new name here, so a `to`
  // that is free now stays free for this run (mailers write `from`, tossers
  // take dated names away).
  struct stat taken;
  if (calls.status(toDirectory, to, taken) == 0) {
    return HostError::alreadyExists;
  }
  if (errno != ENOENT) return hostErrorOf(errno);

  // Whatever stands under `from` at this moment is this run's, moved where
  // no other program looks; `from` is free for the next packet.
  const std::string claimed = stash.claimName(from);
  const int stashFd = stash.descriptor();
  if (calls.rename(fromDirectory, from, stashFd, claimed.c_str()) != 0) {
    return hostErrorOf(errno);
  }
  struct stat held;
  if (calls.status(stashFd, claimed.c_str(), held) != 0) {
    return hostErrorOf(errno);  // kept in the stash for the next run
  }
  const nlink_t links = held.st_nlink;
  const std::string staged = stash.stagedName(from, links);
  if (calls.rename(stashFd, claimed.c_str(), stashFd, staged.c_str()) != 0) {
    const int error = errno;
    stash.putBack(claimed, from, links);
    return hostErrorOf(error);
  }

  if (calls.link(stashFd, staged.c_str(), toDirectory, to) == 0) {
    if (!stash.dropOnceElsewhere(staged, links, toDirectory, to)) {
      // `to` was removed at once, and with it the only other name: a
      // second copy rather than none.
      stash.putBack(staged, from, links);
    }
    return HostError::none;
  }
  const int refusal = errno;
  if (linkUnsupported(refusal)) {
    if (calls.rename(stashFd, staged.c_str(), toDirectory, to) == 0) {
      return HostError::none;
    }
    const int error = errno;
    stash.putBack(staged, from, links);
    return hostErrorOf(error);
  }
  stash.putBack(staged, from, links);
  return hostErrorOf(refusal);
}

}  // namespace

HostError renameNoReplace(int fromDirectory, const char* from, int toDirectory,
                          const char* to, RenameCalls& calls) {
  if (calls.renameNoReplace(fromDirectory, from, toDirectory, to) == 0) {
    return HostError::none;
  }
  if (!noReplaceUnsupported(errno)) return hostErrorOf(errno);
  return renameThroughStash(fromDirectory, from, toDirectory, to, calls);
}

}  // namespace vortelin
