#include "driver/rename_file.h"

#include "driver/name_fault_text.h"
#include "host/linux_path.h"
#include "services/error_number_for.h"
#include "services/run_error.h"

namespace vortelin {
namespace {

// "rename FROM to TO: `why`", where `why` comes last.
FailureCause renameCause(FileSystem& files, const DosPath& from,
                         const DosPath& to, std::string_view about,
                         const FailureCause& why) {
  // Paths are only texts for the message: without memory for them the
  // cause goes without.
  try {
    return FailureCause{"rename ", files.show(from, Spelling::given).path,
                        " to ",    files.show(to, Spelling::given).path,
                        ": ",      about,
                        why.text()};
  } catch (const std::bad_alloc&) {
    return why;
  }
}

// Raises the number of the first of DOS's checks that `name` fails: its
// full form, then whether it is a file the program holds open.
void checkFullForm(FileSystem& files, const DosPath& name, const DosPath& from,
                   const DosPath& to) {
  if (const ErrorCode code = errorNumberFor(name.verdict)) {
    raise(code,
          renameCause(files, from, to,
                      &name == &from ? "the old name: " : "the new name: ",
                      nameFaultText(name)));
  }
  if (const ErrorCode code =
          errorNumberFor(HostOperation::rename, files.heldOpen(name).error)) {
    raise(code,
          renameCause(files, from, to, "vortelin holds the file open", {}));
  }
}

}  // namespace

void renameFile(FileSystem& files, const DosPath& from, const DosPath& to,
                std::string* left) {
  checkFullForm(files, from, from, to);
  checkFullForm(files, to, from, to);
  const Failure failure = files.rename(from, to);
  raiseHostFailure(HostOperation::rename, failure);
  if (failure == HostError::savedButLeft && left != nullptr) {
    *left = failure.detail.text();
  }
}

}  // namespace vortelin
