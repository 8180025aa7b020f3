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
// host's refusal (renameErrorCode).
void renameFile(FileSystem& files, const Text& oldName, const Text& newName);

// The number raised when the host refuses a rename with `error` (not
// HostError::none): 53 the old name is missing, 76 a directory of a path,
// 58 access denied (the new name exists, say), 74 different drives, 68 no
// such drive, 70 a sharing or lock violation, the device-level number for
// a failure of the device, and 5 for any other refusal.
ErrorCode renameErrorCode(HostError error);

}  // namespace vortelin
