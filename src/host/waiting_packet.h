#pragma once

#include <cstddef>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace vortelin {

// A packet that a run took from its fixed name but could not name (it
// failed or was killed): it waits in the queue of its directory until a
// run gives it a dated name.
struct WaitingPacket {
  std::string entry;      // its name in the queue
  std::string takenFrom;  // the entry of the packet directory it was taken from
  std::string meantFor;   // the name it was being given, if known
  // For an entry of a numbered form of earlier versions: its number <k>.
  // 0 for the unique form.
  unsigned long long serial = 0;
  // For an entry of the unique form: the machine whose run took it.
  std::string takenOn;
  // When the entry was last changed (its ctime), as listed.
  std::time_t changed = 0;
  // A run on another machine took it a moment ago and is naming it: it is
  // left to that run.
  bool anotherTaker = false;
  // The names that, when one holds the same file, show it already saved
  // (today's dated names of the packet it was taken as); filled in by the
  // caller before finishing it.
  std::vector<std::string> savedNames;
};

// The entries of a queue that no run of vortelin made, which are left
// alone: all counted, the first few named. Anyone who may write the spool
// may plant them by the million, and each would cost memory and a line.
struct Strangers {
  static constexpr std::size_t mostNamed = 10;
  std::vector<std::string> names;  // the first mostNamed, as listed
  std::size_t count = 0;           // all of them

  void add(std::string_view name) {
    if (names.size() < mostNamed) names.emplace_back(name);
    ++count;
  }
  bool empty() const { return count == 0; }
  // Those counted but not named.
  std::size_t unnamed() const { return count - names.size(); }
};

// The queue's directory in a packet directory (host/posix/packet_queue.h),
// as every message names it.
inline constexpr char queueDirectoryName[] = ".vortelin";

// What the queue of a directory of packets holds.
struct QueueListing {
  std::vector<WaitingPacket> waiting;
  // Entries that no run of vortelin made: left alone.
  Strangers strangers;
  // Why the queue is refused, when it is (then nothing else is listed).
  std::string refusal;
  // Whether there is a queue at all.
  bool found = false;
};

// A queue entry's name taken apart: "u<host>.<pid>.<tag>+<from>" or
// "u<host>.<pid>.<tag>+<from>+<to>" (<tag> 16 hexadecimal digits of
// chance, <to> the name it was being given), and the forms that earlier
// versions left: "q<k>-<from>", "q<k>-<from>+<to>", "c<k>-<from>" and
// "l<k>-<n>-<from>". false for any other name.
bool parseQueueEntry(std::string_view name, WaitingPacket& waiting);

// The unique name of an entry that takes `from`, to be given `to` (none
// when empty): no other run, on this machine or another, makes the same.
// `host` is put in with every byte that could split the name made '_'.
std::string uniqueQueueEntry(std::string_view host, long long process,
                             unsigned long long chance, std::string_view from,
                             std::string_view to);

}  // namespace vortelin
