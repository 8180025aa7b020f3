#pragma once

#include "host/env.h"

namespace vortelin {

// The process's file descriptor 0.
class PosixKeyboard : public Keyboard {
 public:
  PosixKeyboard();

  bool isTerminal() const override { return terminal_; }
  // On a terminal: discards pending input, reads one byte with echo and line
  // editing off, then restores the terminal's mode. Elsewhere: reads one
  // byte, or returns at the end of the input.
  void waitForKey() override;

 private:
  bool terminal_;
};

// Gives the terminal back the mode it had before a waitForKey that is under
// way; nothing otherwise. Safe to call from a signal handler.
void restoreKeyboardMode() noexcept;

// Puts the terminal back into the mode of a waitForKey that is under way
// (after a stop); nothing otherwise. Safe to call from a signal handler.
void resumeKeyboardMode() noexcept;

}  // namespace vortelin
