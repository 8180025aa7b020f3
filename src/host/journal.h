#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/env.h"

namespace vortelin {

// The report as the systemd journal's stream wants it: text lines ended by
// LF alone, without CR and without the bell, each line of priority error
// led by "<3>". A line of priority info goes as it is, but for one that
// begins with '<', which is led by "<6>" so that the journal does not take
// its start for a priority. An empty line gets no prefix. Every other
// control inside a line (below 0x20, and DEL) is written as "\xHH", as
// standard error writes it; bytes of 0x80 and up stay, for the report's
// own characters.
class JournalLines {
 public:
  // The priority of the lines that begin from now on.
  void setPriority(LinePriority priority) { priority_ = priority; }
  // The bytes to send for `bytes` of the report, which may begin or end
  // anywhere in a line.
  std::string convert(std::string_view bytes);

 private:
  LinePriority priority_ = LinePriority::info;
  bool atLineStart_ = true;
};

// Whether `setting`, the value of JOURNAL_STREAM ("DEV:INO", both decimal,
// as systemd sets it), names the file of this device and inode number.
// A missing, malformed or out-of-range setting names no file.
bool journalStreamNames(const char* setting, std::uint64_t device,
                        std::uint64_t inode);

}  // namespace vortelin
