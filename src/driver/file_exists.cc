#include "driver/file_exists.h"

#include "services/error_code.h"
#include "services/error_number_for.h"

namespace vortelin {

bool fileExists(FileSystem& files, const DosPath& name, FileKind kind) {
  const HostError error = files.probe(name, kind);
  if (error == HostError::none) return true;
  if (const ErrorCode code = errorNumberFor(HostOperation::exists, error)) {
    raise(code);
  }
  return false;
}

}  // namespace vortelin
