#pragma once

#include <memory>
#include <string>

#include "dos/dos_path.h"
#include "host/directory.h"
#include "host/host_error.h"

namespace vortelin {

// Where a rename that passed its checks goes: the directories of the old
// and the new name, and the old name as spelled there.
struct CheckedRename {
  std::unique_ptr<Directory> fromDirectory;
  // Empty when the names say that both lie in fromDirectory.
  std::unique_ptr<Directory> toDirectory;
  std::string oldEntry;

  Directory& from() const { return *fromDirectory; }
  Directory& to() const { return toDirectory ? *toDirectory : *fromDirectory; }
};

// The checks of every file system before it renames `from` to `to`, both
// taken in full form: the drive, the working directory for a relative
// name, each directory and the old name found without regard to case (no
// DOS short forms), and the new name, which keeps its last part as
// spelled, free in any case. noSuchDrive for another drive;
// noCurrentDirectory when a relative name meets a working directory that
// cannot be used; aboveRoot when a relative name climbs above the root;
// notFound without the old name; alreadyExists when the new name, or an
// entry that matches it without regard to case, exists.
HostError checkRename(DirectoryTree& tree, const DosPath& from,
                      const DosPath& to, CheckedRename& checked);

// none when no entry of `directory` is the entry name `name` or matches it
// without regard to case; alreadyExists when one does.
HostError checkNewNameFree(Directory& directory, const EntryName& name);

}  // namespace vortelin
