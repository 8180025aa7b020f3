#include "host/posix/rename_no_replace.h"

#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "host/posix/host_error.h"
#include "host/posix/lookup.h"
#include "host/posix/packet_queue.h"
#include "host/posix/same_file.h"

namespace vortelin {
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
