#pragma once

#include <string_view>

#include "host/env.h"
#include "host/journal.h"

namespace vortelin {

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

// For the stop handler: when a write to standard output is under way, notes
// the stop for its end (where the write raises SIGTSTP again, so that no
// stop ever falls inside a control sequence) and returns true; otherwise
// forgets any stop noted before and returns false. Safe in a signal handler.
bool deferStopToEndOfWrite() noexcept;

// For the continue and resize handlers: the terminal has lost what was
// drawn on it (terminalGeneration changes). Safe in a signal handler.
void noteTerminalChanged() noexcept;

}  // namespace vortelin
