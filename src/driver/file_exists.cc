#include "driver/file_exists.h"

#include "services/error_code.h"
#include "services/error_number_for.h"
#include "services/run_error.h"

namespace vortelin {

bool fileExists(FileSystem& files, const DosPath& name, FileKind kind) {
  HostError answer = HostError::none;
  return fileExists(files, name, kind, answer);
}

bool fileExists(FileSystem& files, const DosPath& name, FileKind kind,
                HostError& answer) {
  const HostError error = files.probe(name, kind);
  answer = error;
  if (error == HostError::none) return true;
  if (const ErrorCode code = errorNumberFor(HostOperation::exists, error)) {
    raise(code, FailureCause{files.lastFailure()});
  }
  return false;
}

}  // namespace vortelin
