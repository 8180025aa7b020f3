/*
 * Checks the two paths of a rename, then renames without replacing.
 */
#include "host/posix/rename_path.h"

#include "host/posix/lookup.h"

namespace vortelin {

HostError renamePath(const DosPath& from, const DosPath& to, RenameCalls& calls,
                     std::string* left) {
  CheckedRename checked;
  if (HostError error = checkRename(from, to, checked);
      error != HostError::none) {
    // A failed check ends here, before any rename is tried, and `left` stays untouched.
    return error;
  }
  return renameNoReplace(checked.from(), checked.oldEntry.c_str(), checked.to(),
                         to.parts.back().fullEntry.text.c_str(), calls, left);
}

}  // namespace vortelin
