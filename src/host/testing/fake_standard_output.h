#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "host/env.h"

namespace vortelin::testing {

// Standard output captured in memory: redirected by default, or a terminal
// of a given size. Every write can be made to answer a chosen HostError.
class FakeStandardOutput : public StandardOutput {
 public:
  bool terminal = false;
  WindowSize size{80, 25};
  bool utf8Locale = true;
  std::string bytes;
  std::vector<std::string> writes;
  std::string restoreText;
  std::deque<HostError> faults;
  unsigned generation = 0;
  // Called in the middle of each drawing written (a stop or a resize
  // arriving meanwhile, say).
  std::function<void()> whileDrawing;
  LinePriority priority = LinePriority::info;
  // The bytes written while the priority was error.
  std::string errorBytes;

  bool isTerminal() const override { return terminal; }
  WindowSize windowSize() const override {
    return terminal ? size : WindowSize{};
  }
  bool utf8() const override { return utf8Locale; }
  HostError write(std::string_view data) override {
    if (!faults.empty()) {
      HostError error = faults.front();
      faults.pop_front();
      if (error != HostError::none) return error;
    }
    bytes.append(data);
    writes.emplace_back(data);
    if (priority == LinePriority::error) errorBytes.append(data);
    return HostError::none;
  }
  unsigned terminalGeneration() const override { return generation; }
  bool writeDrawing(std::string_view data, unsigned drawnFor) override {
    if (generation != drawnFor) return false;
    bytes.append(data);
    if (!data.empty()) writes.emplace_back(data);
    if (whileDrawing) whileDrawing();
    return generation == drawnFor;
  }
  void setLinePriority(LinePriority level) override { priority = level; }
  void setRestoreText(std::string_view text) override { restoreText = text; }
};

}  // namespace vortelin::testing
