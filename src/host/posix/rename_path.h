#pragma once

#include "dos/dos_path.h"
#include "host/host_error.h"
#include "host/posix/rename_no_replace.h"

namespace vortelin {

// Renames the file `from` to `to` on drive C: (the host's tree from "/",
// relative names from the working directory), never replacing an existing
// name, after the checks of a rename (lookup.h). What the rename left
// behind once the file stood under `to` is told in `left`
// (renameNoReplace).
HostError renamePath(const DosPath& from, const DosPath& to,
                     RenameCalls& calls = hostRenameCalls(),
                     std::string* left = nullptr);

}  // namespace vortelin
