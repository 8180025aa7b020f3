#pragma once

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
  bool named = false;     // it already stands under meantFor; only its
                          // queue name is left to go
  // For an entry staged by the version before ("l<k>-<n>-<from>"): the
  // <n> links it had when staged; a count above it showed a name given
  // since. 0 for any other form.
  unsigned long long linksWhenStaged = 0;
};

// What the queue of a directory of packets holds.
struct QueueListing {
  std::vector<WaitingPacket> waiting;
  // Entries that no run of vortelin made: left alone.
  std::vector<std::string> strangers;
  // Why the queue is refused, when it is (then nothing else is listed).
  std::string refusal;
  // Whether there is a queue at all.
  bool found = false;
};

// A queue entry's name taken apart: "q<k>-<from>" or "q<k>-<from>+<to>"
// (<to> the name it was being given), and the two forms an earlier version
// left, "c<k>-<from>" and "l<k>-<n>-<from>". false for any other name.
bool parseQueueEntry(std::string_view name, WaitingPacket& waiting);

// The number <k> of a queue entry's name, of any form; 0 for any other
// name.
unsigned long long queueSerialOf(std::string_view name);

}  // namespace vortelin
