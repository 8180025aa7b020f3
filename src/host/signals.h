#pragma once

namespace vortelin {

// The terminating signals of the run (INT, TERM, HUP, QUIT) and SIGPIPE.
class Signals {
 public:
  virtual ~Signals() = default;
  // From now on a terminating signal writes the standard output's restore
  // text and then ends the process by that signal; SIGPIPE is ignored.
  virtual void arm() = 0;
  // Sets every disposition back as it was before arm().
  virtual void disarm() = 0;
};

}  // namespace vortelin
