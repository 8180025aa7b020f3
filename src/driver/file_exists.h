#pragma once

#include "host/file_system.h"

namespace vortelin {

// Whether `name` is a file of `kind` that can be opened for reading at this
// moment, relative to the current directory when it does not start at a
// root.
// Every refusal is the answer no, and so is a name that cannot be looked
// for (another drive, a climb above the root); only a device-level failure
// (a drive not ready, say) raises its number.
bool fileExists(FileSystem& files, const DosPath& name, FileKind kind);
// The same, giving the host's answer in `answer` (pathNotFound when a
// directory of the name does not exist, say).
bool fileExists(FileSystem& files, const DosPath& name, FileKind kind,
                HostError& answer);

}  // namespace vortelin
