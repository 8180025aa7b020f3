#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "dos/dos_path.h"
#include "host/posix/host_error.h"

namespace vortelin {

// Lets every search consider every entry of the directory `directory` (any
// descriptor of it, or AT_FDCWD) that it could match, as the directory is
// at this moment: a large directory is asked for each case spelling of the
// names wanted when they are few, any other is read once from its start.
// Memory does not grow with the directory. Failures are about the
// directory itself.
HostError scanDirectory(int directory, std::span<EntrySearch* const> searches);

// The one reader of a directory's entries: offers `each` the name of every
// entry of `directory` (any descriptor of it, or AT_FDCWD), "." and ".."
// included, read once from its start, until `each` answers false. Memory
// does not grow with the directory. Failures are about the directory
// itself.
HostError readDirectory(int directory,
                        const std::function<bool(const char* name)>& each);

}  // namespace vortelin
