#pragma once

#include <string_view>

namespace vortelin {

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

}  // namespace vortelin
