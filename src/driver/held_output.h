#pragma once

#include <string>
#include <utility>
#include <vector>

#include "host/env.h"

namespace vortelin {

// Standard output that holds the report back until it is let out: until
// then nothing reaches `output`, not even the restore text, so a run that
// never lets it out leaves a terminal as it was and writes no byte to a
// file or a pipe. Once let out, what was held goes out: the bytes of
// redirected output as they were written (each with its line priority),
// and on a terminal the whole screen, which the console draws again as
// after a stop; from then on everything passes through.
class HeldOutput : public StandardOutput {
 public:
  explicit HeldOutput(StandardOutput& output) : output_(output) {}

  // Lets the report out. Returns the first failure of the device while
  // the held bytes are written (HostError::deviceFailure), none otherwise.
  HostError letOut();
  bool held() const { return held_; }

  bool isTerminal() const override { return output_.isTerminal(); }
  WindowSize windowSize() const override { return output_.windowSize(); }
  bool utf8() const override { return output_.utf8(); }
  HostError write(std::string_view bytes) override;
  unsigned terminalGeneration() const override;
  bool writeDrawing(std::string_view bytes, unsigned generation) override;
  void setLinePriority(LinePriority priority) override;
  void setRestoreText(std::string_view bytes) override;

 private:
  StandardOutput& output_;
  bool held_ = true;
  LinePriority priority_ = LinePriority::info;
  std::vector<std::pair<LinePriority, std::string>> heldBytes_;
  std::string restoreText_;
};

}  // namespace vortelin
