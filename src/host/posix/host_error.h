#pragma once

#include <string>

#include "host/host_error.h"

namespace vortelin {

// Which name a failed host call was about: the file or entry itself, or a
// directory on the way to it.
enum class FailedName { file, directory };

// The HostError that the host's error number `error` stands for. A missing
// name is notFound for the file itself and pathNotFound for a directory of
// its path; every number without a meaning of its own is `other`.
HostError hostErrorOf(int error, FailedName name = FailedName::file);

// The host's error number that hostErrorOf converted last in this thread;
// 0 when none was converted since forgetConvertedError().
int lastConvertedError();
void forgetConvertedError();

// The system's reason for a failure that ended in `error`: the description
// of the error number converted last when it stands for `error`, or a
// description of `error` in the host layer's own words when the failure
// was found without an error number (a name taken by a case variant, a
// FIFO where a regular file was asked for).
std::string reasonFor(HostError error);

// The system's own description of the host's error number `error`, in the
// C locale's words whatever the locale ("No such file or directory").
std::string reasonOf(int error);

}  // namespace vortelin
