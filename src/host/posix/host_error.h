#pragma once

#include <string>
#include <string_view>

#include "host/failure.h"

namespace vortelin {

// Which name a failed host call was about: the file or entry itself, or a
// directory on the way to it.
enum class FailedName { file, directory };

// The HostError that the host's error number `error` stands for, carrying
// the number. A missing name is notFound for the file itself and
// pathNotFound for a directory of its path; every number without a
// meaning of its own is `other`.
HostError hostErrorOf(int error, FailedName name = FailedName::file);

// The system's words for a failure that ended in `error`: the description
// of its error number when that number stands for its kind, or a
// description of the kind in the host layer's own words when the failure
// was found without an error number (a name taken by a case variant, a
// FIFO where a regular file was asked for). Words of static storage, so
// that they are had without memory; empty for a number the system has no
// words for.
std::string_view reasonFor(HostError error);

// The system's own description of the host's error number `error`, in the
// C locale's words whatever the locale ("No such file or directory").
std::string reasonOf(int error);

}  // namespace vortelin
