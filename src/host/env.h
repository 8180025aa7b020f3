#pragma once

#include <string>
#include <string_view>

#include "host/failure.h"
#include "host/file_system.h"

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

// How much a note on standard error matters, for a reader that keeps lines
// apart by priority (the systemd journal).
enum class NotePriority {
  notice,  // a packet saved: told only on the journal's stream
  warning,
  error,
};

// The process's standard error: one line per note, for the person or the
// monitor behind the run. The report on standard output never depends on
// what is written here.
class StandardError {
 public:
  virtual ~StandardError() = default;
  // Writes "vortelin: " and `text` as one line. A refused write is lost.
  virtual void note(NotePriority priority, std::string_view text) = 0;
  // Writes `text` as one line as it stands, without the program's name (a
  // usage line). A refused write is lost.
  virtual void line(NotePriority priority, std::string_view text) = 0;
  // Whether standard error is the terminal on which standard output shows
  // the screen, where a note would only repeat what the screen says.
  virtual bool showsScreen() const = 0;
  // Whether standard error is the systemd journal's stream, where each
  // packet saved is told in a line of its own; elsewhere (a terminal, a
  // cron mail) a run that only saved packets says nothing here.
  virtual bool isJournalStream() const = 0;
};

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

// A day of the calendar: year (e.g. 1990), month 1-12, day 1-31.
struct CalendarDate {
  int year;
  int month;
  int day;
};

// The system date.
class Clock {
 public:
  virtual ~Clock() = default;
  // The local date at this moment; every call reads it anew.
  virtual CalendarDate today() = 0;
};

// Everything the program asks of the operating system. Tests hand in their
// own parts to inject faults.
struct Env {
  FileSystem& files;
  Clock& clock;
  StandardOutput& output;
  Keyboard& keyboard;
  Signals& signals;
  StandardError& errors;
};

// The host's own parts, made once for the process.
Env& posixEnv();

// Makes the host directory `path` the working directory, as the shell's
// cd does. Empty when it was entered; otherwise the system's reason in the
// C locale's words, and the working directory stays as it was.
std::string enterDirectory(const std::string& path);

}  // namespace vortelin
