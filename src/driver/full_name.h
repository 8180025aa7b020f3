#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "host/file_system.h"
#include "services/error_code.h"

namespace vortelin {

// The most characters a name in full form may hold, counted as
// "C:\SPOOL\X.PKT" with the current directory taken as the root.
inline constexpr std::size_t maxFullNameLength = 128;

// The current directory of a drive as the host reports it, for instance
// "/home/user/spool"; nothing when it cannot be determined.
using CurrentDirectoryOf =
    std::function<std::optional<std::string>(char drive)>;

// A DOS name brought into full form, or why it is not acceptable.
struct FullName {
  ErrorCode failure = 0;  // 0 when `path` is the full form
  FullPath path;
};

// The full form of the DOS name `name`: its drive (`currentDrive` when it
// names none, letters upper case), and its parts from the root, upper case,
// with "." and ".." resolved and a period put in before the ninth character
// of a part that has none by then. A name that does not start at a root
// continues its drive's current directory, which is asked for only then
// and is taken as it stands, already in full form.
//
// Failures: 68 when the current directory is needed and cannot be
// determined; 64 for a character below 0x20 or from 0x7F up, one of
// " + , : ; < = > [ ] |, a wildcard (* ?), a second period in a part, a
// part beginning ".." with more after it, a climb above the root, or more
// than maxFullNameLength characters; 55 when the name is that of one of
// `openNames` (names of files held open, themselves brought into full
// form).
FullName fullName(std::string_view name, char currentDrive,
                  const CurrentDirectoryOf& currentDirectoryOf,
                  std::span<const std::string> openNames);

}  // namespace vortelin
