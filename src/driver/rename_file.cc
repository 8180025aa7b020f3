#include "driver/rename_file.h"

#include "services/error_number_for.h"

namespace vortelin {
namespace {

// Raises the number of the first of DOS's checks that `name` fails: its
// full form, then whether it is a file the program holds open.
void checkFullForm(FileSystem& files, const DosPath& name) {
  if (const ErrorCode code = errorNumberFor(name.verdict)) raise(code);
  if (const ErrorCode code =
          errorNumberFor(HostOperation::rename, files.heldOpen(name))) {
    raise(code);
  }
}

}  // namespace

void renameFile(FileSystem& files, const DosPath& from, const DosPath& to) {
  checkFullForm(files, from);
  checkFullForm(files, to);
  if (const ErrorCode code =
          errorNumberFor(HostOperation::rename, files.rename(from, to))) {
    raise(code);
  }
}

}  // namespace vortelin
