#pragma once

#include "host/standard_error.h"

namespace vortelin {

// The process's file descriptor 2. When it is the systemd journal's stream,
// each line is led by the journal's priority prefix.
class PosixStandardError : public StandardError {
 public:
  PosixStandardError();
  void note(NotePriority priority, std::string_view text) override;

 private:
  bool journal_;
};

}  // namespace vortelin
