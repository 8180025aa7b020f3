#include "host/posix/packet_queue.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "dos/dos_path.h"
#include "host/failure.h"
#include "host/posix/lookup.h"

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

// None when nothing stands under `name` in `directory`: alreadyExists when
// something does, the error when the look failed.
HostError nameFree(SpoolCalls& calls, int directory, const char* name) {
  struct stat standing;
  if (calls.status(directory, name, standing) == 0) {
    return HostError::alreadyExists;
  }
  return errno == ENOENT ? HostError() : hostErrorOf(errno);
}

// The queue of one packet directory (packet_queue.h), through `calls`.
class PacketQueue {
 public:
  PacketQueue(int directory, SpoolCalls& calls)
      : directory_(directory), calls_(calls) {}
  ~PacketQueue() { release(nullptr); }
  PacketQueue(const PacketQueue&) = delete;
  PacketQueue& operator=(const PacketQueue&) = delete;

  // Takes the lock and checks the room. Wait::no tries the lock once.
  enum class Wait { yes, no };
  HostError lock(Wait wait = Wait::yes) {
    // An open description of its own: flock() belongs to it.
    lock_.reset(calls_.openDirectory(directory_, "."));
    if (!lock_.valid()) return hostErrorOf(errno, FailedName::directory);
    const long tries = wait == Wait::yes ? kLockPatience / kLockPause : 0;
    for (long tried = 0;; ++tried) {
      if (calls_.tryLock(lock_.get()) == 0) return checkRoom();
      if (errno != EWOULDBLOCK || tried == tries) {
        const int error = errno;
        calls_.close(lock_.release());
        return hostErrorOf(error);
      }
      calls_.pause();
    }
  }

  // Opens the queue; when there is none, makes it if `make`, else
  // notFound. `refusal` says why an unusable queue was refused.
  HostError open(bool make, std::string* refusal = nullptr) {
    const auto refuse = [&](const char* why) {
      queue_.reset();
      if (refusal) *refusal = why;
      return HostError::stashUnusable;
    };
    if (make && calls_.makeDirectory(directory_, queueDirectoryName) != 0 &&
        errno != EEXIST) {
      return hostErrorOf(errno);
    }
    queue_.reset(calls_.openDirectory(directory_, queueDirectoryName));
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
    if (calls_.status(queue_.get(), ".", queue) != 0 ||
        calls_.status(directory_, ".", directory) != 0) {
      return hostErrorOf(errno);
    }
    if (queue.st_uid != calls_.effectiveUser() &&
        queue.st_uid != directory.st_uid) {
      return refuse("belongs to another user");
    }
    if (!writersWithin(queue, directory)) {
      return refuse("may be written by users who cannot write the spool");
    }
    return HostError::none;
  }

  // Removes the queue directory when it is empty, then releases the lock.
  // A queue that cannot be removed is told in `left`.
  void release(std::string* left) {
    if (queue_.valid()) {
      // Emptied while the lock is held, so that no run of this machine can
      // be adding to it. Without memory for the listing it stays, as after
      // a kill; the next run removes it.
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
      // An entry that a run on another machine made meanwhile keeps it.
      if (empty && lock_.valid() &&
          calls_.removeDirectory(directory_, queueDirectoryName) != 0 &&
          errno != ENOTEMPTY && errno != EEXIST && errno != ENOENT) {
        tellLeft(left, errno,
                 {"the empty queue ", queueDirectoryName,
                  " could not be "
                  "removed"});
      }
    }
    if (lock_.valid()) calls_.close(lock_.release());  // releases the lock
  }

  // The packets waiting in the queue, and the entries that no run made.
  HostError list(std::vector<WaitingPacket>& waiting, Strangers& strangers) {
    std::vector<std::string> names;
    if (calls_.entries(queue_.get(), names) != 0) return hostErrorOf(errno);
    for (const std::string& name : names) {
      WaitingPacket packet;
      struct stat status, target;
      if (isOldLock(name)) continue;  // goes with the queue
      const bool parsed = parseQueueEntry(name, packet);
      const int looked = calls_.status(queue_.get(), name.c_str(), status);
      // Named and gone since the listing, by a run of another machine.
      if (parsed && looked != 0 && errno == ENOENT) continue;
      // A packet is a regular file, or a symbolic link to one; what the
      // queue holds of any other kind no run put there.
      if (!parsed || looked != 0 ||
          !(S_ISREG(status.st_mode) ||
            (S_ISLNK(status.st_mode) &&
             calls_.statusFollowing(queue_.get(), name.c_str(), target) == 0 &&
             S_ISREG(target.st_mode)))) {
        strangers.add(name);
        continue;
      }
      packet.changed = status.st_ctime;
      packet.anotherTaker = takenElsewhereJustNow(packet, status);
      waiting.push_back(std::move(packet));
    }
    // In the order they were taken, so that older packets get older names:
    // the numbered entries of earlier versions first.
    std::ranges::sort(waiting, {}, [](const WaitingPacket& packet) {
      return std::tuple(packet.takenOn.empty() ? 0 : 1, packet.serial,
                        packet.changed, packet.entry);
    });
    return HostError::none;
  }

  // Moves the entry `from` of the packet directory into the queue under a
  // name no other run makes, on this machine or another, to be given the
  // name `to` (after open()). notFound when `from` is missing;
  // stashUnusable when the queue cannot be made again after another run
  // removed it.
  HostError take(const char* from, const char* to, std::string& entry) {
    if (const HostError error = uniqueName(from, to, entry)) return error;
    // A run on another machine may remove the queue, empty to it, between
    // the open and the take: it is made again, a few times at most.
    for (int attempt = 0;; ++attempt) {
      if (calls_.rename(directory_, from, queue_.get(), entry.c_str()) == 0) {
        break;
      }
      const int error = errno;
      struct stat status;
      if (error != ENOENT || calls_.status(directory_, from, status) != 0) {
        return hostErrorOf(error);
      }
      if (attempt == 2) return HostError::stashUnusable;
      // The queue went, not the packet.
      queue_.reset();
      if (const HostError reopened = open(true)) return reopened;
    }
    // The packet now stands in the queue only: that must survive a power
    // cut before anything else happens to it.
    return syncDirectoryOf(queue_.get(), calls_);
  }

  // Gives the queued packet `entry` the name `to` in `toDirectory` with
  // link(), which never replaces (alreadyExists when `to` stands), then
  // removes its queue name; the terminating signals wait until both are
  // done. Where the file system has no links, renames it onto `to`, which
  // was free when the lock was taken. On any failure the packet waits in
  // the queue. What could not be done once the packet stands under `to`
  // is told in `left`.
  HostError name(const std::string& entry, int toDirectory, const char* to,
                 std::string* left) {
    // A kill between the link and the unlink leaves the packet under both
    // names; a stop or a hang-up must not. One that arrives meanwhile
    // takes effect, by the run's own handler, once both are done.
    sigset_t before;
    calls_.holdSignals(before);
    const HostError error = giveName(entry, toDirectory, to, left);
    calls_.releaseSignals(before);
    if (error != HostError::none) return error;
    syncTellingLeft(toDirectory, calls_, left);
    return HostError::none;
  }

  // Finishes the waiting packet `waiting` under `to` in the packet
  // directory (finishQueued()).
  HostError finish(const WaitingPacket& waiting, const char* to,
                   std::string* left) {
    // An entry gone (notFound) was finished by another run first.
    struct stat status;
    if (calls_.status(queue_.get(), waiting.entry.c_str(), status) != 0) {
      return hostErrorOf(errno);
    }
    if (takenElsewhereJustNow(waiting, status)) return HostError::notFound;
    bool stands = false;
    if (const HostError error = standsUnder(waiting, status, stands)) {
      return error;
    }
    if (stands) {
      unlinkQueued(waiting.entry, left);
      return HostError::none;
    }
    if (const HostError error = nameFree(calls_, directory_, to)) return error;
    if (calls_.renameNoReplace(queue_.get(), waiting.entry.c_str(), directory_,
                               to) == 0) {
      syncTellingLeft(directory_, calls_, left);
      return HostError::none;
    }
    if (errno != EINVAL && errno != ENOSYS) return hostErrorOf(errno);
    if (waiting.meantFor == to || !calls_.linksWork(directory_)) {
      return name(waiting.entry, directory_, to, left);
    }
    // The name it is now meant for goes into its queue name first, so that
    // the next run can tell whether a kill came after the link.
    std::string renamed;
    if (const HostError error = uniqueName(waiting.takenFrom, to, renamed)) {
      return error;
    }
    if (calls_.rename(queue_.get(), waiting.entry.c_str(), queue_.get(),
                      renamed.c_str()) != 0) {
      return hostErrorOf(errno);
    }
    return name(renamed, directory_, to, left);
  }

  // Packets given back by an earlier version under a mixed-case spelling
  // of `from` (on a file system where that is another name) join the
  // queue.
  void adoptGivenBack(const char* from) {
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
      if (uniqueName(from, {}, entry) != HostError::none) return;
      if (calls_.rename(directory_, name.c_str(), queue_.get(),
                        entry.c_str()) == 0) {
        syncDirectoryOf(queue_.get(), calls_);
      }
    }
  }

 private:
  // The steps of name() that the terminating signals wait for.
  HostError giveName(const std::string& entry, int toDirectory, const char* to,
                     std::string* left) {
    if (calls_.link(queue_.get(), entry.c_str(), toDirectory, to) == 0) {
      // The queue name goes at once: the next run can tell that a packet
      // left under both is saved only while the new name still holds it
      // (standsUnder). The sync comes after: a journal keeps the two steps
      // in order, and NFS makes each durable itself.
      unlinkQueued(entry, left);
      return HostError::none;
    }
    // Refused so, the link says that the file system cannot give a file a
    // second name (rather than that this one cannot be made).
    if (errno != EPERM && errno != EOPNOTSUPP && errno != EMLINK) {
      return hostErrorOf(errno);
    }
    // Without links: `to` was free when this run took the lock, and only a
    // run holding it gives names here (a mailer writes the fixed name, a
    // tosser takes dated names away). A program of another kind creating
    // this very name at this instant is the one risk left.
    if (calls_.rename(queue_.get(), entry.c_str(), toDirectory, to) != 0) {
      return hostErrorOf(errno);
    }
    return HostError::none;
  }

  // A file system without a free block or a free file slot may need one
  // for the queue, an entry in it or a name in the packet directory; and
  // FAT through FUSE has been seen to lose the file of a rename that found
  // no room for the new entry. So nothing is renamed on a full one: the
  // run reports the full disk, and what waits goes on waiting in its
  // place. A file system that cannot tell is taken to have room.
  HostError checkRoom() {
    struct statvfs status;
    if (calls_.fileSystemStatus(lock_.get(), status) != 0) {
      return HostError::none;
    }
    const bool noBlock = status.f_blocks > 0 && status.f_bavail == 0;
    const bool noSlot = status.f_files > 0 && status.f_favail == 0;
    return noBlock || noSlot ? HostError::noSpace : HostError::none;
  }

  // Whether `waiting`, of `status`, is another machine's run's, taken less
  // than the lock's patience ago: that run may be naming it right now.
  bool takenElsewhereJustNow(const WaitingPacket& waiting,
                             const struct stat& status) {
    if (waiting.takenOn.empty() || waiting.takenOn == calls_.hostName()) {
      // This machine's runs hold the lock from the take to the name: one
      // that is not inside now is done, or dead.
      return false;
    }
    const std::time_t now = calls_.now();
    const auto patience =
        std::chrono::duration_cast<std::chrono::seconds>(kLockPatience).count();
    // A change time ahead of this machine's clock is of a clock ahead of
    // it.
    return status.st_ctime > now - patience;
  }

  // Whether the waiting packet already has a name it was being given, so
  // that only its queue name is left to go: the same file under the name
  // it was meant for or under one of its savedNames (without links no file
  // is ever under two names, whatever the file system says of its
  // inodes). A count of links alone tells nothing: a hard link made by
  // another program (a backup) raises it too. An answer the host cannot
  // give is its error, never a "no" that would name the packet a second
  // time. REQUIRES: `queued` is the status of waiting.entry, just read.
  HostError standsUnder(const WaitingPacket& waiting, const struct stat& queued,
                        bool& stands) {
    stands = false;
    if (queued.st_nlink < 2) return HostError::none;
    std::vector<const std::string*> names;
    if (!waiting.meantFor.empty()) names.push_back(&waiting.meantFor);
    for (const std::string& name : waiting.savedNames) names.push_back(&name);
    for (const std::string* name : names) {
      struct stat there;
      if (calls_.status(directory_, name->c_str(), there) != 0) {
        if (errno == ENOENT) continue;
        return hostErrorOf(errno);
      }
      if (sameFile(queued, there)) {
        stands = true;
        return HostError::none;
      }
    }
    return HostError::none;
  }

  // "u<host>.<pid>.<chance>+<from>+<to>": unique without a listing, so
  // that a run on another machine, whose lock this one does not see, never
  // makes the same name and the take, a rename that would replace it,
  // cannot.
  HostError uniqueName(std::string_view from, std::string_view to,
                       std::string& name) {
    std::uint64_t chance = 0;
    if (calls_.random(chance) != 0) return hostErrorOf(errno);
    name = uniqueQueueEntry(calls_.hostName(), calls_.processId(), chance, from,
                            to);
    return HostError::none;
  }

  // The lock file of the version before: "lock", an empty regular file. It
  // goes with the queue.
  bool isOldLock(const std::string& name) {
    struct stat status;
    return name == "lock" &&
           calls_.status(queue_.get(), name.c_str(), status) == 0 &&
           S_ISREG(status.st_mode) && status.st_size == 0 &&
           status.st_nlink == 1;
  }

  // Removes the queue name `entry` of a packet that stands under its new
  // name; one that cannot go is told in `left`.
  void unlinkQueued(const std::string& entry, std::string* left) {
    if (calls_.unlink(queue_.get(), entry.c_str()) != 0 && errno != ENOENT) {
      tellLeft(left, errno,
               {queueDirectoryName, "/", entry, " could not be removed"});
    }
  }

  const int directory_;
  SpoolCalls& calls_;
  UniqueFd lock_;   // the packet directory, locked
  UniqueFd queue_;  // the queue directory
};

// The directory that holds the last part of `path`, as a rename finds it.
// A working directory that cannot be used is not asked after here: a
// relative name then finds nothing there, which is all a listing or a
// tidy needs to know, and saves every run a getcwd().
HostError openDirectoryOfPart(const DosPath& path, UniqueFd& directory) {
  if (!isHostDrive(path.drive)) return HostError::noSuchDrive;
  if (path.parts.empty() || path.endsAtDirectory) return HostError::notFound;
  return openDirectoryOf(path, Lookup::rename, directory);
}

}  // namespace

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
  if (!calls.linksWork(fromDirectory)) {
    // Without links: one rename onto `to`, found free under the lock,
    // which keeps every other run of this machine from giving a name here
    // meanwhile.
    if (const HostError error = queue.lock()) return error;
    if (const HostError error = nameFree(calls, toDirectory, to)) return error;
    if (calls.rename(fromDirectory, from, toDirectory, to) != 0) {
      return hostErrorOf(errno);
    }
    syncTellingLeft(toDirectory, calls, left);
    return HostError::none;
  }
  if (const HostError error = queue.lock()) return error;
  if (const HostError error = queue.open(true)) return error;
  queue.adoptGivenBack(from);
  // Only a run of this machine holding the lock gives a name here, so a
  // `to` that is free now stays free for this run against them; a run on
  // another machine meets the link's refusal.
  if (const HostError error = nameFree(calls, toDirectory, to)) return error;
  // Whatever stands under `from` at this moment is this run's; `from` is
  // free for the next packet from here on.
  std::string entry;
  if (const HostError error = queue.take(from, to, entry)) return error;
  const HostError error = queue.name(entry, toDirectory, to, left);
  queue.release(left);
  return error;
}

HostError listQueue(int directory, QueueListing& listing, SpoolCalls& calls) {
  listing = QueueListing{};
  PacketQueue queue(directory, calls);
  HostError error = queue.open(false, &listing.refusal);
  listing.found = error == HostError::none || !listing.refusal.empty();
  if (error == HostError::none) {
    error = queue.list(listing.waiting, listing.strangers);
  }
  // No queue, or one refused, holds nothing to list; only a failing device
  // is news.
  return isDeviceFailure(error) ? error : HostError();
}

HostError finishQueued(int directory, const WaitingPacket& waiting,
                       const char* to, SpoolCalls& calls, std::string* left) {
  PacketQueue queue(directory, calls);
  if (const HostError error = queue.lock()) return error;
  if (const HostError error = queue.open(false)) return error;
  if (const HostError error = queue.finish(waiting, to, left)) return error;
  queue.release(left);
  return HostError::none;
}

void tidyQueue(int directory, SpoolCalls& calls) {
  // The queue goes with `queue` when it is empty.
  PacketQueue queue(directory, calls);
  if (queue.lock(PacketQueue::Wait::no) == HostError::none) queue.open(false);
}

HostError listWaitingPackets(const DosPath& packet, QueueListing& listing,
                             SpoolCalls& calls) {
  listing = QueueListing{};
  UniqueFd directory;
  if (const HostError error = openDirectoryOfPart(packet, directory)) {
    // No such directory holds no queue; only a failing device is news.
    return isDeviceFailure(error) ? error : HostError();
  }
  return listQueue(atDescriptor(directory), listing, calls);
}

HostError finishWaitingPacket(const DosPath& packet,
                              const WaitingPacket& waiting, const DosPath& to,
                              SpoolCalls& calls, std::string* left) {
  if (isHostDrive(packet.drive) && !packet.rooted &&
      !workingDirectoryUsable()) {
    return HostError::noCurrentDirectory;
  }
  UniqueFd directory;
  if (const HostError error = openDirectoryOfPart(packet, directory)) {
    return error;
  }
  const int at = atDescriptor(directory);
  if (to.parts.empty()) return HostError::alreadyExists;
  const EntryName& newName = to.parts.back().fullEntry;
  if (!newName.nameable) return HostError::other;
  if (const HostError error = checkNewNameFree(at, newName)) return error;
  return finishQueued(at, waiting, newName.text.c_str(), calls, left);
}

void tidyQueueOf(const DosPath& packet, SpoolCalls& calls) {
  UniqueFd directory;
  if (openDirectoryOfPart(packet, directory) == HostError::none) {
    tidyQueue(atDescriptor(directory), calls);
  }
}

}  // namespace vortelin
