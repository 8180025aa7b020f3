#pragma once

#include <signal.h>

#include <iterator>
#include <string_view>

#include "host/env.h"
#include "host/journal.h"

namespace vortelin {

// The process's standard streams (descriptors 0, 1 and 2) and the signals
// of the run, which leave the terminal as it was found.

// The process's file descriptor 1.
class PosixStandardOutput : public StandardOutput {
 public:
  PosixStandardOutput();

  bool isTerminal() const override { return terminal_; }
  WindowSize windowSize() const override;
  bool utf8() const override { return utf8_; }
  HostError write(std::string_view bytes) override;
  unsigned terminalGeneration() const override;
  bool writeDrawing(std::string_view bytes, unsigned generation) override;
  void setLinePriority(LinePriority priority) override {
    journalLines_.setPriority(priority);
  }
  // Whether standard output is the systemd journal's stream: JOURNAL_STREAM
  // names its device and inode. Tested once, at the start.
  bool journalStream() const { return journal_; }
  // Keeps at most restoreTextCapacity bytes; a longer text is kept as none.
  void setRestoreText(std::string_view bytes) override;

  static constexpr std::size_t restoreTextCapacity = 64;

 private:
  bool terminal_;
  bool journal_;
  bool utf8_;
  JournalLines journalLines_;
};

// Whether the locale named by these settings (each may be null) has UTF-8
// as its character set: the first that is set and not empty decides.
bool localeIsUtf8(const char* lcAll, const char* lcCtype, const char* lang);

// Writes the restore text last set on standard output to file descriptor 1.
// Safe to call from a signal handler.
void writeRestoreText() noexcept;

// The process's file descriptor 2, made at the first call; also
// Env::errors of posixEnv(). When it is the systemd journal's stream, each
// line is led by the journal's priority prefix.
StandardError& posixStandardError();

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

// Process-wide dispositions of the run's signals. A terminating signal or a
// stop that was ignored when arm() was called stays ignored.
class PosixSignals : public Signals {
 public:
  void arm() override;
  void disarm() override;

 private:
  static constexpr int handled[] = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT,
                                    SIGPIPE, SIGTSTP, SIGCONT, SIGWINCH};
  struct sigaction previous_[std::size(handled)] = {};
  bool armed_ = false;
};

}  // namespace vortelin
