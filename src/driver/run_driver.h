#pragma once

#include <optional>
#include <string>
#include <vector>

#include "driver/command_line.h"
#include "host/env.h"
#include "services/console.h"
#include "services/run_error.h"

namespace vortelin {

// The whole run: memory held back for its end (MemoryReserve), the
// console, then the run from arming the error trap to the end. Returns the
// exit status, which is 0 at every end unless options.exitStatus (RunEnd);
// a start without memory for the reserve or the console ends with the
// untrapped report of the failure of memory for the workspace.
//
// When the run ends in the error trap, the untrapped report or the day's
// limit, its cause goes to standard error as one note of priority error,
// and so do the warnings of the run (a packet directory that does not
// exist), unless standard error is the terminal that shows the report.
// With options.quiet the report is held back until a packet is found or
// the run fails.
//
// The run draws on `console` when one is given, made beforehand from
// env.output, so that its screen can be read once the run is over; the
// report is then never held back (options.quiet needs a console of the
// run's own).
int runDriver(Env& env, const RunOptions& options = {},
              Console* console = nullptr);

// How a run ended, as --exit-status tells it: by the exit status 0, 4, 5,
// 1, 3 and 6 in this order; without it every end is 0.
enum class RunEnd {
  completed,         // "Done ..."
  directoryMissing,  // completed, but a packet directory does not exist
  packetUntested,    // completed, but a packet could not be tested
  failed,            // the error trap's report, or the untrapped one
  limitExceeded,     // all dated names of the day taken
  savedButLeft,      // completed, but a save left something behind
};

// What a run has met on its way that its end tells, besides the report.
struct RunState {
  // The report, when it is held back until there is something to say;
  // none when it goes out as it is made.
  HeldOutput* heldReport = nullptr;
  // Nothing is renamed: env.files is a DryRunFileSystem.
  bool dryRun = false;
  // A packet's directory did not exist.
  bool directoryMissing = false;
  // A packet could not be tested: the way to it, or the listing of its
  // directory, was refused.
  bool packetUntested = false;
  // How a run that completes ends, by the first of the two above that it
  // met: RunEnd::directoryMissing or RunEnd::packetUntested.
  RunEnd shortEnd = RunEnd::completed;
  // Warnings for standard error, written once the run is over.
  std::vector<std::string> warnings;
  // What was finished in, or still waits in, the queue of the packet
  // directory: written once the run is over, also on the terminal that
  // shows the report, which does not tell of it.
  std::vector<std::string> queueNotes;
  // Each packet saved, "saved OLD as NEW", in the order of the renames:
  // told at notice, once the run is over, where standard error is the
  // journal's stream.
  std::vector<std::string> saved;
  // What saves that worked left behind (a queue name, the queue, a
  // directory not synced): warnings for standard error, written once the
  // run is over, also on the terminal that shows the report.
  std::vector<std::string> leftBehind;
  // Why the queue could not be listed, when it could not: told with the
  // queue's notes unless a packet could not be tested, when the packet
  // directory itself, not its queue, is what refused.
  std::string queueRefusal;
  // Why the run stopped at the day's limit, when it did.
  FailureCause limitCause;

  // There is something to say: a packet was found, or the run failed. A
  // held report goes out; a failure of the device raises its number.
  void somethingToSay();
};

// The run's one answer to failure, armed when made. It accepts the one
// failure of the run; what fails once it has, or once the run is being
// ended, is reported without it (reportUntrapped).
class ErrorTrap {
 public:
  // Accepts `failure`, the run's one.
  void accept(const RunError& failure) { acceptedCode_ = failure.code; }
  // The number of the failure accepted, if one was.
  std::optional<ErrorCode> acceptedCode() const { return acceptedCode_; }

 private:
  std::optional<ErrorCode> acceptedCode_;
};

// The trap's report of failure `code` on the console: the current line
// ended, the bell, "Error # N ... Aborting!" and an empty line. The line of
// the number is of priority error.
void reportTrapped(Console& console, ErrorCode code);

// The report of a failure that no trap accepted, written straight to
// standard output, after the console (when there is one yet) has left the
// terminal as it found it: the text of its number and where it was raised,
// "SSSS:LLLL" in upper-case hexadecimal (the FNV-1a hash of the source
// file's base name and the line, each modulo 0x10000). Then every open
// file is closed and, when standard input and output are both terminals, a
// key press is awaited. Never raises: failures to write or to close are
// ignored, and so is a lack of memory to leave the terminal as it was
// found. Returns the exit status, 0.
int reportUntrapped(Env& env, Console* console, const RunError& failure);

}  // namespace vortelin
