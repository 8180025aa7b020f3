#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>
#include <vector>

#include "host/host_error.h"
#include "host/posix/rename_calls.h"
#include "host/posix/unique_fd.h"
#include "host/waiting_packet.h"

namespace vortelin {

// Whether a link() refused with `error` says that the file system cannot
// give a file a second name (rather than that this one cannot be made).
bool linkUnsupported(int error);

// The queue of one directory of packets: the directory ".vortelin" in it,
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
  static constexpr char directoryName[] = ".vortelin";

  PacketQueue(int directory, RenameCalls& calls);
  // Removes the queue directory when it is empty, then releases the lock.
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
  // Opens the queue without the lock, only to list it: notFound when there
  // is none.
  HostError openToList(std::string* refusal);

  // The packets waiting in the queue, and the entries that no run made.
  HostError list(std::vector<WaitingPacket>& waiting,
                 std::vector<std::string>& strangers);

  // Moves the entry `from` of the packet directory into the queue, to be
  // given the name `to` (after open()). notFound when `from` is missing;
  // stashUnusable when the queue was removed meanwhile.
  HostError take(const char* from, const char* to, std::string& entry);
  // Gives the queued packet `entry` the name `to` in `toDirectory`, never
  // replacing one: alreadyExists when `to` stands; on any failure the
  // packet waits in the queue.
  HostError name(const std::string& entry, int toDirectory, const char* to);
  // Finishes the waiting packet `waiting` under `to` in the packet
  // directory: only its queue name goes when it already stands under the
  // name it was being given. notFound when another run finished it first.
  HostError finish(const WaitingPacket& waiting, const char* to);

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
  HostError freeName(std::string_view from, std::string_view to,
                     std::string& name);
  bool isOldLock(const std::string& name);
  HostError syncDirectory(int directory);

  const int directory_;
  RenameCalls& calls_;
  UniqueFd lock_;   // the packet directory, locked
  UniqueFd queue_;  // the queue directory
};

// Syncs the directory `directory` (an *at() descriptor, AT_FDCWD included)
// so that a name just given in it survives a power cut. A file system that
// cannot sync a directory is taken at its word.
HostError syncDirectoryOf(int directory, RenameCalls& calls);

}  // namespace vortelin
