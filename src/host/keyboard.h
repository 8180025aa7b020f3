#pragma once

namespace vortelin {

// The process's standard input, as a keyboard.
class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // Whether standard input is a terminal.
  virtual bool isTerminal() const = 0;
  // After a brief pause, discards the keys typed so far, then waits for one
  // key press, unechoed; the terminal's mode is restored afterwards.
  virtual void waitForKey() = 0;
};

}  // namespace vortelin
