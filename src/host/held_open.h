#pragma once

#include <functional>
#include <string>

#include "dos/dos_path.h"
#include "host/directory.h"
#include "host/host_error.h"

namespace vortelin {

// Whether `entry` of `directory` is a file that the program holds open.
using HoldsOpen =
    std::function<bool(Directory& directory, const std::string& entry)>;

// heldOpen when `name`, found as a rename finds it, is an entry that
// `holds` says the program holds open; none otherwise, also when it cannot
// be found. The rule of every file system (FileSystem::heldOpen).
HostError heldOpenIn(DirectoryTree& tree, const DosPath& name,
                     const HoldsOpen& holds);

}  // namespace vortelin
