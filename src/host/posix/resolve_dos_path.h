#pragma once

#include <fcntl.h>

#include "dos/dos_path.h"
#include "dos/entry_search.h"
#include "host/file_system.h"
#include "host/host_error.h"
#include "host/posix/unique_fd.h"

namespace vortelin {

// Where a relative name starts: the working directory's own descriptor
// (AT_FDCWD), never its path as text, so that no rule of DOS names ever
// applies to the working directory's own parts. A rooted name starts at the
// host root "/" (drive C:).

// Opens the directory that holds the last part of `path` (or, when the path
// ends at a directory, that directory itself) as an O_PATH descriptor, each
// part found by findEntry: for Lookup::open as the name spells it, short
// forms included; for Lookup::rename in its full form. The climbs of a
// relative name go up from the working directory; a climb above "/" is
// aboveRoot. `directory` stays empty when the path's directory is the
// working directory itself.
HostError openDirectoryOf(const DosPath& path, Lookup lookup,
                          UniqueFd& directory);

// The descriptor to give *at() calls for `directory` as openDirectoryOf
// left it.
inline int atDescriptor(const UniqueFd& directory) {
  return directory.valid() ? directory.get() : AT_FDCWD;
}

// Whether the working directory can be used at all: the host can still
// name it (it has not been removed, say). Its name itself is not used.
bool workingDirectoryUsable();

// Opens the existing file that `path` names, for reading only and
// non-blocking, without becoming a controlling terminal; each part is found
// as for Lookup::open. isDirectory when the name is a directory; for
// FileKind::regular, notRegularFile when it is anything but a regular file
// after following symbolic links, which is then never opened for reading.
// Another drive than C: does not exist (pathNotFound).
HostError openDosPath(const DosPath& path, FileKind kind, UniqueFd& file);

}  // namespace vortelin
