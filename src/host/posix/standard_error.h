#pragma once

#include "host/env.h"

namespace vortelin {

// The process's file descriptor 2. When it is the systemd journal's stream,
// each line is led by the journal's priority prefix.
class PosixStandardError : public StandardError {
 public:
  PosixStandardError();
  void note(NotePriority priority, std::string_view text) override;
  void line(NotePriority priority, std::string_view text) override;
  // Tested once, when made: both descriptors are terminals, the same one.
  bool showsScreen() const override { return showsScreen_; }
  // Tested once, when made: JOURNAL_STREAM names descriptor 2's file.
  bool isJournalStream() const override { return journal_; }

 private:
  bool journal_;
  bool showsScreen_;
};

// The process's one PosixStandardError, also Env::errors of posixEnv().
StandardError& posixStandardError();

}  // namespace vortelin
