#pragma once

#include <string>

#include "host/file_system.h"
#include "services/error_code.h"

namespace vortelin {

// Renames the file `from` to `to`, never replacing an existing name. Both
// are checked in full form first, the old one first: the verdict of its
// full form, then whether it names a file the program holds open; the
// first failure wins. Raises that failure, or the number of the
// host's refusal (error_number_for.h). When the file stands under `to`
// but the host left something behind, `left` says what.
void renameFile(FileSystem& files, const DosPath& from, const DosPath& to,
                std::string* left = nullptr);

}  // namespace vortelin
