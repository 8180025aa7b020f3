#pragma once

#include "dos/dos_path.h"
#include "host/host_error.h"
#include "host/posix/rename_no_replace.h"

namespace vortelin {

// Renames the file `from` to `to`, never replacing an existing name. Both
// are taken in full form on drive C: (the host's tree from "/"), relative
// ones from the working directory (posix/resolve_dos_path.h). Each
// directory and the old name are found without regard to case (no DOS
// short forms); the new name keeps its last part as spelled. alreadyExists
// when the new name, or an entry that matches it without regard to case,
// exists; noSuchDrive for another drive; noCurrentDirectory when a relative
// name meets a working directory that cannot be used; aboveRoot when a
// relative name climbs above "/".
HostError renamePath(const DosPath& from, const DosPath& to,
                     RenameCalls& calls = hostRenameCalls());

// none when no entry of `directory` is the entry name `name` or matches it
// without regard to case; alreadyExists when one does.
HostError checkNewNameFree(int directory, const EntryName& name);

}  // namespace vortelin
