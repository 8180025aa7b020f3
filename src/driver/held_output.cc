#include "driver/held_output.h"

namespace vortelin {
namespace {

// The generations seen through a HeldOutput once it is let out: one ahead
// of the output's own, so that a drawing made while held is refused and
// the console draws the whole screen.
constexpr unsigned letOutStep = 1;

}  // namespace

HostError HeldOutput::letOut() {
  if (!held_) return HostError::none;
  held_ = false;
  HostError first = HostError::none;
  for (const auto& [priority, bytes] : heldBytes_) {
    output_.setLinePriority(priority);
    const HostError error = output_.write(bytes);
    if (first == HostError::none) first = error;
  }
  output_.setLinePriority(priority_);
  heldBytes_.clear();
  output_.setRestoreText(restoreText_);
  return first;
}

HostError HeldOutput::write(std::string_view bytes) {
  if (!held_) return output_.write(bytes);
  if (!heldBytes_.empty() && heldBytes_.back().first == priority_) {
    heldBytes_.back().second.append(bytes);
  } else {
    heldBytes_.emplace_back(priority_, std::string(bytes));
  }
  return HostError::none;
}

unsigned HeldOutput::terminalGeneration() const {
  return output_.terminalGeneration() + (held_ ? 0 : letOutStep);
}

bool HeldOutput::writeDrawing(std::string_view bytes, unsigned generation) {
  // Held, a drawing stands: nothing is lost that the console cannot draw
  // again from its memory.
  if (held_) return true;
  if (generation != terminalGeneration()) return false;
  return output_.writeDrawing(bytes, generation - letOutStep);
}

void HeldOutput::setLinePriority(LinePriority priority) {
  priority_ = priority;
  if (!held_) output_.setLinePriority(priority);
}

void HeldOutput::setRestoreText(std::string_view bytes) {
  if (!held_) {
    output_.setRestoreText(bytes);
    return;
  }
  restoreText_ = bytes;
}

}  // namespace vortelin
