#include "driver/file_exists.h"

#include "services/error_code.h"
#include "services/error_number_for.h"
#include "services/raise_host_failure.h"

namespace vortelin {

bool fileExists(FileSystem& files, const DosPath& name, FileKind kind) {
  HostError answer = HostError::none;
  return fileExists(files, name, kind, answer);
}

bool fileExists(FileSystem& files, const DosPath& name, FileKind kind,
                HostError& answer) {
  const Failure failure = files.probe(name, kind);
  answer = failure.error;
  if (failure == HostError::none) return true;
  raiseHostFailure(HostOperation::exists, failure);
  return false;
}

}  // namespace vortelin
