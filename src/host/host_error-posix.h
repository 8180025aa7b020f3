#pragma once

#include "host/host_error.h"

namespace vortelin {

// Which name a failed host call was about: the file or entry itself, or a
// directory on the way to it.
enum class FailedName { file, directory };

// The HostError that the host's error number `error` stands for. A missing
// name is notFound for the file itself and pathNotFound for a directory of
// its path; every number without a meaning of its own is `other`.
HostError hostErrorOf(int error, FailedName name = FailedName::file);

}  // namespace vortelin
