#pragma once

#include <cstdint>

namespace vortelin {

// Whether `setting`, the value of JOURNAL_STREAM ("DEV:INO", both decimal,
// as systemd sets it), names the file of this device and inode number.
// A missing, malformed or out-of-range setting names no file.
bool journalStreamNames(const char* setting, std::uint64_t device,
                        std::uint64_t inode);

}  // namespace vortelin
