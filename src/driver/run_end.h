#pragma once

namespace vortelin {

// How a run ended, as --exit-status tells it.
enum class RunEnd {
  completed,         // "Done ..."
  directoryMissing,  // completed, but a packet directory does not exist
  packetUntested,    // completed, but a packet could not be tested
  failed,            // the error trap's report, or the untrapped one
  limitExceeded,     // all dated names of the day taken
  savedButLeft,      // completed, but a save left something behind
};

// The exit status of a run that ended so: 0 at every end unless
// `tellsEnd` (--exit-status), and then 0, 4, 5, 1, 3 and 6 in the order
// above.
constexpr int exitStatusOf(RunEnd end, bool tellsEnd) {
  if (!tellsEnd) return 0;
  switch (end) {
    case RunEnd::completed:
      return 0;
    case RunEnd::directoryMissing:
      return 4;
    case RunEnd::packetUntested:
      return 5;
    case RunEnd::failed:
      return 1;
    case RunEnd::limitExceeded:
      return 3;
    case RunEnd::savedButLeft:
      return 6;
  }
  return 1;
}

}  // namespace vortelin
