#include "host/posix/rename_no_replace.h"

#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "host/posix/host_error.h"
#include "host/posix/packet_queue.h"
#include "host/posix/same_file.h"

namespace vortelin {
namespace {

// The file systems that cannot rename without replacing say so with these.
bool noReplaceUnsupported(int error) {
  return error == EINVAL || error == ENOSYS;
}

HostError renameThroughQueue(int fromDirectory, const char* from,
                             int toDirectory, const char* to,
                             RenameCalls& calls) {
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
  if (HostError error = queue.open(true); error != HostError::none) {
    return error;
  }
  queue.adoptGivenBack(from);
  // Only a run holding the lock gives a name here, so a `to` that is free
  // now stays free for this run.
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
  return queue.name(entry, toDirectory, to);
}

}  // namespace

HostError renameNoReplace(int fromDirectory, const char* from, int toDirectory,
                          const char* to, RenameCalls& calls) {
  if (calls.renameNoReplace(fromDirectory, from, toDirectory, to) == 0) {
    return syncDirectoryOf(toDirectory, calls);
  }
  if (!noReplaceUnsupported(errno)) return hostErrorOf(errno);
  return renameThroughQueue(fromDirectory, from, toDirectory, to, calls);
}

}  // namespace vortelin
