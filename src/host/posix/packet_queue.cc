#include "host/posix/packet_queue.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <set>

#include "dos/dos_case.h"
#include "host/posix/host_error.h"
#include "host/posix/same_file.h"

namespace vortelin {
namespace {

// Whether every user who may write the queue may write the packet
// directory too: then nothing in the queue can have come from anyone who
// could not have put it in the packet directory itself.
bool writersWithin(const struct stat& queue, const struct stat& directory) {
  const bool othersWriteDirectory = (directory.st_mode & S_IWOTH) != 0;
  if ((queue.st_mode & S_IWOTH) != 0 && !othersWriteDirectory) return false;
  if ((queue.st_mode & S_IWGRP) != 0 && !othersWriteDirectory &&
      !((directory.st_mode & S_IWGRP) != 0 &&
        queue.st_gid == directory.st_gid)) {
    return false;
  }
  return true;
}

bool isMixedCase(std::string_view name) {
  bool lower = false, upper = false;
  for (const char c : name) {
    lower |= c >= 'a' && c <= 'z';
    upper |= c >= 'A' && c <= 'Z';
  }
  return lower && upper;
}

}  // namespace

bool linkUnsupported(int error) {
  return error == EPERM || error == EOPNOTSUPP || error == EMLINK;
}

PacketQueue::PacketQueue(int directory, RenameCalls& calls)
    : directory_(directory), calls_(calls) {}

PacketQueue::~PacketQueue() {
  if (queue_.valid()) {
    // Emptied while the lock is held, so that no run can be adding to it.
    // Without memory for the listing it stays, as after a kill; the next
    // run removes it.
    bool empty = false;
    try {
      std::vector<std::string> names;
      const bool listed = calls_.entries(queue_.get(), names) == 0;
      if (listed && lock_.valid() && names.size() == 1 &&
          isOldLock(names.front()) &&
          calls_.unlink(queue_.get(), names.front().c_str()) == 0) {
        names.clear();
      }
      empty = listed && names.empty();
    } catch (...) {
    }
    calls_.close(queue_.release());
    if (empty && lock_.valid()) {
      calls_.removeDirectory(directory_, directoryName);
    }
  }
  if (lock_.valid()) calls_.close(lock_.release());  // releases the lock
}

HostError PacketQueue::lockDirectory(Wait wait) {
  // An open description of its own: flock() belongs to it.
  lock_.reset(calls_.openDirectory(directory_, "."));
  if (!lock_.valid()) return hostErrorOf(errno, FailedName::directory);
  const long tries = wait == Wait::yes ? kLockPatience / kLockPause : 0;
  for (long tried = 0;; ++tried) {
    if (calls_.tryLock(lock_.get()) == 0) return HostError::none;
    if (errno != EWOULDBLOCK || tried == tries) {
      const int error = errno;
      calls_.close(lock_.release());
      return hostErrorOf(error);
    }
    calls_.pause();
  }
}

HostError PacketQueue::open(bool make, std::string* refusal, Wait wait) {
  if (HostError error = lockDirectory(wait); error != HostError::none) {
    return error;
  }
  if (HostError error = checkRoom(); error != HostError::none) return error;
  return openQueue(make, refusal);
}

// A file system without a free block or a free file slot may need one for
// the queue, an entry in it or a name in the packet directory; and FAT
// through FUSE has been seen to lose the file of a rename that found no
// room for the new entry. So nothing is renamed on a full one: the run
// reports the full disk, and what waits goes on waiting in its place. A
// file system that cannot tell is taken to have room.
HostError PacketQueue::checkRoom() {
  struct statvfs status;
  if (calls_.fileSystemStatus(lock_.get(), status) != 0) {
    return HostError::none;
  }
  const bool noBlock = status.f_blocks > 0 && status.f_bavail == 0;
  const bool noSlot = status.f_files > 0 && status.f_favail == 0;
  return noBlock || noSlot ? HostError::noSpace : HostError::none;
}

HostError PacketQueue::openToList(std::string* refusal) {
  return openQueue(false, refusal);
}

HostError PacketQueue::openQueue(bool make, std::string* refusal) {
  const auto refuse = [&](const char* why) {
    if (refusal) *refusal = why;
    return HostError::stashUnusable;
  };
  if (make && calls_.makeDirectory(directory_, directoryName) != 0 &&
      errno != EEXIST) {
    return hostErrorOf(errno);
  }
  queue_.reset(calls_.openDirectory(directory_, directoryName));
  if (!queue_.valid()) {
    const int error = errno;
    if (error == ENOENT) {
      return make ? refuse("removed by another program while in use")
                  : HostError::notFound;
    }
    if (error == ENOTDIR || error == ELOOP) {
      return refuse("is not a directory (a file or a symbolic link)");
    }
    if (error == EACCES) return refuse("cannot be entered by this user");
    return hostErrorOf(error);
  }
  struct stat queue, directory;
  if (calls_.statusOf(queue_.get(), queue) != 0 ||
      calls_.status(directory_, ".", directory) != 0) {
    return hostErrorOf(errno);
  }
  if (queue.st_uid != calls_.effectiveUser() &&
      queue.st_uid != directory.st_uid) {
    queue_.reset();
    return refuse("belongs to another user");
  }
  if (!writersWithin(queue, directory)) {
    queue_.reset();
    return refuse("may be written by users who cannot write the spool");
  }
  return HostError::none;
}

HostError PacketQueue::list(std::vector<WaitingPacket>& waiting,
                            std::vector<std::string>& strangers) {
  std::vector<std::string> names;
  if (calls_.entries(queue_.get(), names) != 0) return hostErrorOf(errno);
  for (const std::string& name : names) {
    WaitingPacket packet;
    struct stat status;
    // A packet is a regular file or a symbolic link (to one, when it was
    // taken); what the queue holds of any other kind no run put there.
    if (isOldLock(name)) continue;  // goes with the queue
    if (!parseQueueEntry(name, packet) ||
        calls_.status(queue_.get(), name.c_str(), status) != 0 ||
        !(S_ISREG(status.st_mode) || S_ISLNK(status.st_mode))) {
      strangers.push_back(name);
      continue;
    }
    // Only a hint for the listing: finish() asks again, and fails when it
    // cannot tell.
    bool stands = false;
    packet.named =
        standsUnder(packet, status, stands) == HostError::none && stands;
    waiting.push_back(std::move(packet));
  }
  // In the order they were taken, so that older packets get older names.
  std::ranges::sort(waiting, {}, [](const WaitingPacket& packet) {
    return queueSerialOf(packet.entry);
  });
  return HostError::none;
}

// Whether the waiting packet already has the name it was being given, so
// that only its queue name is left to go: linked to the name it is meant
// for (the same file under both, two names at least; without links no file
// is ever under both, whatever the file system says of its inodes), or,
// for an entry staged by the version before, with more links than it had
// when staged, as that version told it. An answer the host cannot give is
// its error, never a "no" that would name the packet a second time.
HostError PacketQueue::standsUnder(const WaitingPacket& waiting,
                                   const struct stat& queued, bool& stands) {
  stands = false;
  if (waiting.linksWhenStaged != 0) {
    stands = queued.st_nlink > waiting.linksWhenStaged;
    return HostError::none;
  }
  if (waiting.meantFor.empty() || queued.st_nlink < 2) return HostError::none;
  struct stat there;
  if (calls_.status(directory_, waiting.meantFor.c_str(), there) != 0) {
    return errno == ENOENT ? HostError::none : hostErrorOf(errno);
  }
  stands = sameFile(queued, there);
  return HostError::none;
}

// "q<k>-<from>+<to>" with a <k> that no entry of the queue has. Only the
// holder of the lock adds entries, so the name stays free; a queue that
// cannot be listed gives no name, since one in use would be replaced.
HostError PacketQueue::freeName(std::string_view from, std::string_view to,
                                std::string& name) {
  std::set<unsigned long long> serials;
  std::vector<std::string> names;
  if (calls_.entries(queue_.get(), names) != 0) return hostErrorOf(errno);
  for (const std::string& entry : names) serials.insert(queueSerialOf(entry));
  unsigned long long serial = 1;
  while (serials.contains(serial)) ++serial;
  name.assign(1, 'q');
  name.append(std::to_string(serial)).append(1, '-').append(from);
  if (!to.empty()) name.append(1, '+').append(to);
  return HostError::none;
}

// The lock file of the version before: "lock", an empty regular file. It
// goes with the queue.
bool PacketQueue::isOldLock(const std::string& name) {
  struct stat status;
  return name == "lock" &&
         calls_.status(queue_.get(), name.c_str(), status) == 0 &&
         S_ISREG(status.st_mode) && status.st_size == 0 && status.st_nlink == 1;
}

HostError PacketQueue::syncDirectory(int directory) {
  return syncDirectoryOf(directory, calls_);
}

HostError PacketQueue::take(const char* from, const char* to,
                            std::string& entry) {
  if (HostError error = freeName(from, to, entry); error != HostError::none) {
    return error;
  }
  if (calls_.rename(directory_, from, queue_.get(), entry.c_str()) != 0) {
    const int error = errno;
    struct stat status;
    if (error == ENOENT && calls_.status(directory_, from, status) == 0) {
      return HostError::stashUnusable;  // the queue went, not the packet
    }
    return hostErrorOf(error);
  }
  // The packet now stands in the queue only: that must survive a power
  // cut before anything else happens to it.
  return syncDirectory(queue_.get());
}

HostError PacketQueue::name(const std::string& entry, int toDirectory,
                            const char* to) {
  if (calls_.link(queue_.get(), entry.c_str(), toDirectory, to) == 0) {
    // The queue name goes at once: a kill between the two calls leaves the
    // packet under both, and the next run can tell so only while the new
    // name still holds it (standsUnder). The sync comes after: a journal
    // keeps the two steps in order, and NFS makes each durable itself.
    calls_.unlink(queue_.get(), entry.c_str());
    return syncDirectory(toDirectory);
  }
  const int refusal = errno;
  if (!linkUnsupported(refusal)) return hostErrorOf(refusal);
  // Without links: `to` was free when this run took the lock, and only a
  // run holding it gives names here (a mailer writes the fixed name, a
  // tosser takes dated names away). A program of another kind creating
  // this very name at this instant is the one risk left.
  if (calls_.rename(queue_.get(), entry.c_str(), toDirectory, to) != 0) {
    return hostErrorOf(errno);
  }
  return syncDirectory(toDirectory);
}

HostError PacketQueue::finish(const WaitingPacket& waiting, const char* to) {
  struct stat status;
  if (calls_.status(queue_.get(), waiting.entry.c_str(), status) != 0) {
    return errno == ENOENT ? HostError::notFound : hostErrorOf(errno);
  }
  bool stands = false;
  if (HostError error = standsUnder(waiting, status, stands);
      error != HostError::none) {
    return error;
  }
  if (stands) {
    calls_.unlink(queue_.get(), waiting.entry.c_str());
    return HostError::none;
  }
  if (calls_.status(directory_, to, status) == 0) {
    return HostError::alreadyExists;
  }
  if (errno != ENOENT) return hostErrorOf(errno);
  if (calls_.renameNoReplace(queue_.get(), waiting.entry.c_str(), directory_,
                             to) == 0) {
    return syncDirectory(directory_);
  }
  if (errno != EINVAL && errno != ENOSYS) return hostErrorOf(errno);
  if (waiting.meantFor == to) return name(waiting.entry, directory_, to);
  // The name it is now meant for goes into its queue name first, so that
  // the next run can tell whether a kill came after the link.
  std::string renamed;
  if (HostError error = freeName(waiting.takenFrom, to, renamed);
      error != HostError::none) {
    return error;
  }
  if (calls_.rename(queue_.get(), waiting.entry.c_str(), queue_.get(),
                    renamed.c_str()) != 0) {
    return hostErrorOf(errno);
  }
  return name(renamed, directory_, to);
}

void PacketQueue::adoptGivenBack(const char* from) {
  std::vector<std::string> names;
  if (calls_.entries(directory_, names) != 0) return;
  // Where case is ignored, a mixed-case spelling is `from` itself; only a
  // file system that lists both holds a packet given back beside it.
  bool fromListed = false;
  for (const std::string& name : names) fromListed |= name == from;
  if (!fromListed) return;
  for (const std::string& name : names) {
    if (name == from || !sameWithoutCase(name, from) || !isMixedCase(name)) {
      continue;
    }
    std::string entry;
    if (freeName(from, {}, entry) != HostError::none) return;
    if (calls_.rename(directory_, name.c_str(), queue_.get(), entry.c_str()) ==
        0) {
      syncDirectory(queue_.get());
    }
  }
}

HostError syncDirectoryOf(int directory, RenameCalls& calls) {
  // A descriptor of its own: the one given may be AT_FDCWD or O_PATH.
  const int fd = calls.openDirectory(directory, ".");
  if (fd < 0) return hostErrorOf(errno, FailedName::directory);
  const int result = calls.sync(fd);
  const int error = errno;
  calls.close(fd);
  if (result == 0 || error == EINVAL || error == ENOSYS || error == EROFS) {
    return HostError::none;
  }
  return hostErrorOf(error);
}

}  // namespace vortelin
