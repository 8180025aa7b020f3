#pragma once

namespace vortelin {

// The signals of the run: the terminating ones (INT, TERM, HUP, QUIT),
// SIGPIPE, and those of the terminal's job control (TSTP, CONT, WINCH).
class Signals {
 public:
  virtual ~Signals() = default;
  // From now on a terminating signal writes the standard output's restore
  // text and then ends the process by that signal; SIGPIPE is ignored. A
  // stop (TSTP) writes the restore text, once any write to standard output
  // under way is over, and then stops the process; a continue (CONT) and a
  // window resize (WINCH) change the standard output's terminalGeneration,
  // so that the console draws the whole screen again.
  virtual void arm() = 0;
  // Sets every disposition back as it was before arm().
  virtual void disarm() = 0;
};

}  // namespace vortelin
