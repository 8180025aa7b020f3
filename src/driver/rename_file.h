#pragma once

#include "host/file_system.h"
#include "services/error_code.h"
#include "services/text.h"

namespace vortelin {

// The drive that names without a drive letter lie on: the host's whole tree
// is drive C:.
inline constexpr char currentDrive = 'C';

// Renames the file `oldName` to `newName`, never replacing an existing
// name. Both are brought into full form first (full_name.h), the old one
// first; the first failure wins. Raises that failure, or the number of the
// host's refusal (errorNumberFor).
void renameFile(FileSystem& files, const Text& oldName, const Text& newName);

}  // namespace vortelin
