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
                Failure& answer);

// Whether an existence test that answered `answer` could not test the name
// at all: the way to it, or the listing of its directory, was refused
// (permissions, say). A name that is simply absent, a directory of it that
// does not exist, a directory or a FIFO under it, a file this user may not
// read, another drive and a climb above the root are answers, not this.
bool testRefused(HostError answer);

}  // namespace vortelin
