#pragma once

#include <string>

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

// Looks at the entry that `path` names, found as openDosPath finds it, but
// without following a symbolic link that stands under its last part:
// `looked` gets an O_PATH descriptor of the entry itself (of the link, for
// a link), `spelling` the path to it from where the name starts, each part
// spelled as on the host. Nothing is opened for reading.
HostError lookAtDosPath(const DosPath& path, UniqueFd& looked,
                        std::string& spelling);

// Opens for reading, as openDosPath does, the entry looked at as `looked`
// (an O_PATH descriptor), through that very descriptor; a FIFO or a device
// gets `looked` itself.
HostError openLooked(UniqueFd& looked, FileKind kind, UniqueFd& file);

}  // namespace vortelin
