#include "host/posix/rename_path.h"

#include <memory>
#include <string>

#include "host/posix/directory.h"
#include "host/rename_checks.h"

namespace vortelin {

HostError renamePath(const DosPath& from, const DosPath& to,
                     RenameCalls& calls) {
  PosixDirectoryTree tree;
  CheckedRename checked;
  if (HostError error = checkRename(tree, from, to, checked);
      error != HostError::none) {
    return error;
  }
  return renameNoReplace(static_cast<PosixDirectory&>(checked.from()).at(),
                         checked.oldEntry.c_str(),
                         static_cast<PosixDirectory&>(checked.to()).at(),
                         to.parts.back().fullEntry.text.c_str(), calls);
}

}  // namespace vortelin
