#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>
#include <vector>

#include "dos/dos_path.h"
#include "host/failure.h"
#include "host/posix/lookup.h"
#include "host/posix/rename_no_replace.h"
#include "host/waiting_packet.h"

namespace vortelin {

// Whether a link() refused with `error` says that the file system cannot
// give a file a second name (rather than that this one cannot be made).
bool linkUnsupported(int error);

// The queue of one directory of packets: the directory queueDirectoryName
// (".vortelin") in it,
// where a rename that cannot use the host's no-replace primitive holds the
// packet it took until the packet has its new name. A packet that could
// not be named waits there, and the next run finishes it.
//
// One run at a time works on the queue or gives a name in the directory
// through it: the lock is flock() on the packet directory itself, so no
// lock file is ever left, and a queue renamed away meanwhile cannot let a
// second run in. The queue is used only when it is a directory (not a
// link) owned by the run's effective user or by the packet directory's
// owner, that nobody may write who cannot already write the packet
// directory; anything else under its name is refused (stashUnusable).
class PacketQueue {
 public:
  PacketQueue(int directory, SpoolCalls& calls);
  // release(), what could not be removed left untold.
  ~PacketQueue();
  PacketQueue(const PacketQueue&) = delete;
  PacketQueue& operator=(const PacketQueue&) = delete;

  // Takes the lock, waiting at most kLockPatience for another run
  // (sharingOrLock then), and opens the queue; when there is none, makes
  // it if `make`, else notFound. `refusal` says why an unusable queue was
  // refused. Wait::no tries the lock once.
  enum class Wait { yes, no };
  HostError open(bool make, std::string* refusal = nullptr,
                 Wait wait = Wait::yes);
  // Takes the lock and checks the room as open() does, without the queue:
  // for a rename that needs none.
  HostError lockOnly(Wait wait = Wait::yes);
  // Removes the queue directory when it is empty, then releases the lock.
  // A queue that cannot be removed is told in `left` (see name()).
  void release(std::string* left = nullptr);
  // Opens the queue without the lock, only to list it: notFound when there
  // is none.
  HostError openToList(std::string* refusal);

  // The packets waiting in the queue, and the entries that no run made.
  HostError list(std::vector<WaitingPacket>& waiting, Strangers& strangers);

  // Moves the entry `from` of the packet directory into the queue under a
  // name no other run makes, on this machine or another, to be given the
  // name `to` (after open()). notFound when `from` is missing;
  // stashUnusable when the queue cannot be made again after another run
  // removed it.
  HostError take(const char* from, const char* to, std::string& entry);
  // Gives the queued packet `entry` the name `to` in `toDirectory` with
  // link(), which never replaces (alreadyExists when `to` stands), then
  // removes its queue name; the terminating signals wait until both are
  // done. Where the file system has no links, renames it onto `to`, which
  // was free when the lock was taken. On any failure the packet waits in
  // the queue. Once the packet stands under `to` the answer is none: what
  // could not be done after that (its queue name removed, the directory
  // synced) is told in `left`, "what: why", for a warning.
  HostError name(const std::string& entry, int toDirectory, const char* to,
                 std::string* left = nullptr);
  // Finishes the waiting packet `waiting` under `to` in the packet
  // directory: only its queue name goes when it already stands under the
  // name it was being given or one of its savedNames. notFound when
  // another run finished it first, or is naming it. `left` as for name().
  HostError finish(const WaitingPacket& waiting, const char* to,
                   std::string* left = nullptr);

  // Packets given back by an earlier version under a mixed-case spelling
  // of `from` (on a file system where that is another name) join the
  // queue.
  void adoptGivenBack(const char* from);

 private:
  HostError lockDirectory(Wait wait);
  HostError checkRoom();
  HostError openQueue(bool make, std::string* refusal);
  // REQUIRES: `queued` is the status of waiting.entry, just read.
  HostError standsUnder(const WaitingPacket& waiting, const struct stat& queued,
                        bool& stands);
  HostError uniqueName(std::string_view from, std::string_view to,
                       std::string& name);
  bool isOldLock(const std::string& name);
  // Whether `waiting`, of `status`, is another machine's run's, taken less
  // than the lock's patience ago: that run may be naming it right now.
  bool takenElsewhereJustNow(const WaitingPacket& waiting,
                             const struct stat& status);
  void tellSyncFailure(int directory, std::string* left);

  const int directory_;
  SpoolCalls& calls_;
  UniqueFd lock_;   // the packet directory, locked
  UniqueFd queue_;  // the queue directory
};

// Syncs the directory `directory` (an *at() descriptor, AT_FDCWD included)
// so that a name just given in it survives a power cut. A file system that
// cannot sync a directory is taken at its word.
// The error number of a failure in `failedWith`.
HostError syncDirectoryOf(int directory, SpoolCalls& calls,
                          int* failedWith = nullptr);

// "what: the system's reason for `error`", for what a save left behind.
std::string leftBecause(std::string_view what, int error);

// The steps of FileSystem::finishQueue on the host: the queue of the
// directory of `packet` (PacketQueue), that directory found as a rename
// finds it, listed, a packet waiting finished, the queue tidied away.
// REQUIRES: `to` names an entry of the directory of `packet`.
HostError listWaitingPackets(const DosPath& packet, QueueListing& listing,
                             SpoolCalls& calls = hostSpoolCalls());
// What the finish left behind once the packet stood under its name is
// told in `left` (PacketQueue::name).
HostError finishWaitingPacket(const DosPath& packet,
                              const WaitingPacket& waiting, const DosPath& to,
                              SpoolCalls& calls = hostSpoolCalls(),
                              std::string* left = nullptr);

// Removes the queue of the directory of `packet` if it is empty and no
// other run is using it at this moment.
void tidyQueueOf(const DosPath& packet, SpoolCalls& calls = hostSpoolCalls());

}  // namespace vortelin
