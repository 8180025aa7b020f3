/*
 * Looks up the directory and then the last part as a rename would, and leaves it to the caller's
 * `holds` to decide whether that entry is open.
 */
#include "host/held_open.h"

#include <memory>

#include "host/directory_walk.h"

namespace vortelin {

HostError heldOpenIn(DirectoryTree& tree, const DosPath& name,
                     const HoldsOpen& holds) {
  // The lookup below takes parts.back(), which needs at least one part.
  if (name.parts.empty() || !isHostDrive(name.drive)) return HostError::none;
  std::unique_ptr<Directory> directory;
  if (walkToDirectory(tree, name, Lookup::rename, directory) !=
      HostError::none) {
    return HostError::none;
  }
  std::string entry;
  if (findEntryIn(*directory, name.parts.back().fullEntry, Lookup::rename,
                  entry) != HostError::none) {
    return HostError::none;
  }
  return holds(*directory, entry) ? HostError::heldOpen : HostError::none;
}

}  // namespace vortelin
