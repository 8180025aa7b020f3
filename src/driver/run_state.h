#pragma once

#include <string>
#include <vector>

#include "driver/held_output.h"
#include "services/failure_cause.h"

namespace vortelin {

// What a run has met on its way that its end tells, besides the report.
struct RunState {
  // The report, when it is held back until there is something to say;
  // none when it goes out as it is made.
  HeldOutput* heldReport = nullptr;
  // Nothing is renamed: env.files is a DryRunFileSystem.
  bool dryRun = false;
  // A packet's directory did not exist.
  bool directoryMissing = false;
  // Warnings for standard error, written once the run is over.
  std::vector<std::string> warnings;
  // What was finished in, or still waits in, the queue of the packet
  // directory: written once the run is over, also on the terminal that
  // shows the report, which does not tell of it.
  std::vector<std::string> queueNotes;
  // Why the run stopped at the day's limit, when it did.
  FailureCause limitCause;

  // There is something to say: a packet was found, or the run failed. A
  // held report goes out; a failure of the device raises its number.
  void somethingToSay();
};

}  // namespace vortelin
