#pragma once

#include "dos/dos_path.h"
#include "host/file_system.h"
#include "host/host_error.h"
#include "host/posix/lookup.h"
#include "host/posix/unique_fd.h"

namespace vortelin {

// Opens the existing file that `path` names, for reading only and
// non-blocking, without becoming a controlling terminal; each part is found
// as for Lookup::open. isDirectory when the name is a directory; for
// FileKind::regular, notRegularFile when it is anything but a regular file
// after following symbolic links, which is then never opened for reading.
// Another drive than C: does not exist (pathNotFound).
HostError openDosPath(const DosPath& path, FileKind kind, UniqueFd& file);

}  // namespace vortelin
