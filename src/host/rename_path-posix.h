#pragma once

#include "host/file_system.h"
#include "host/rename_no_replace-posix.h"

namespace vortelin {

// Renames the file `from` to `to`, both in full form on drive C: (the
// host's tree from "/"), never replacing an existing name. Each directory
// and the old name are found without regard to case (no DOS short forms);
// the new name keeps its last part as spelled. alreadyExists when the new
// name, or an entry that matches it without regard to case, exists;
// noSuchDrive for another drive.
HostError renamePath(const FullPath& from, const FullPath& to,
                     RenameCalls& calls = hostRenameCalls());

}  // namespace vortelin
