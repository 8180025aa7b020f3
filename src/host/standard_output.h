#pragma once

#include <string_view>

#include "host/failure.h"

namespace vortelin {

// Columns and rows of a terminal window; 0 when unknown.
struct WindowSize {
  int columns = 0;
  int rows = 0;
};

// The bell: a byte of the report that a terminal rings and that the
// journal's lines leave out.
inline constexpr char bell = 7;

// How much a line of the report matters, for a reader of standard output
// that keeps lines apart by priority (the systemd journal).
enum class LinePriority { info, error };

// The process's standard output, and the terminal when it is one.
class StandardOutput {
 public:
  virtual ~StandardOutput() = default;

  // Whether standard output is a terminal; tested once, at the start.
  virtual bool isTerminal() const = 0;
  // The terminal's window size; zeros when unknown or not a terminal.
  virtual WindowSize windowSize() const = 0;
  // Whether the locale's character set is UTF-8.
  virtual bool utf8() const = 0;

  // Writes `bytes`. A refused or short write is ignored; only a failure of
  // the device itself is returned (deviceFailure).
  virtual HostError write(std::string_view bytes) = 0;

  // A number that changes whenever the terminal loses what was drawn on
  // it: at a continue after a stop, and when its window is resized.
  virtual unsigned terminalGeneration() const = 0;
  // Writes `bytes`, drawn for the terminal as it stood at `generation`,
  // unless the terminal has changed since: then writes nothing. Returns
  // whether the drawing stands on the terminal once the write is over (a
  // stop asked for during the write happens at its end, so it may not).
  // What the terminal refuses is lost.
  virtual bool writeDrawing(std::string_view bytes, unsigned generation) = 0;

  // The priority of the lines that begin from now on; info until set. Only
  // the journal's stream shows it: the bytes written to a terminal, a file
  // or a pipe stay the same.
  virtual void setLinePriority(LinePriority) {}

  // The bytes that leave the terminal as it was found (scroll region reset,
  // cursor shown where the report ended); written if a terminating signal
  // ends the run or a stop signal stops it. Kept up to date by the console.
  virtual void setRestoreText(std::string_view bytes) = 0;
};

}  // namespace vortelin
