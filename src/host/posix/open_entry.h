#pragma once

#include <string>

#include "dos/entry_name.h"
#include "host/posix/host_error.h"

namespace vortelin {

// Opens the entry of `directory` that the entry name `name` of a DOS part
// stands for, as findEntry finds it, with open(2) `flags`; `entry`, when given,
// gets its spelling. A missing entry is reported as `role` says: the file
// itself or a directory of its path.
HostError openEntry(int directory, const EntryName& name, Lookup lookup,
                    int flags, FailedName role, int& fd,
                    std::string* entry = nullptr);

}  // namespace vortelin
