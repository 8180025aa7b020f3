#include "driver/file_exists.h"

#include "services/error_code.h"
#include "services/error_code_for.h"

namespace vortelin {

bool fileExists(FileSystem& files, const Text& name) {
  // The host takes the name with its length, so no end mark is appended.
  const HostError error = files.probe(name);
  if (error == HostError::none) return true;
  if (const auto device = deviceFailureOf(error)) raise(errorCodeFor(*device));
  return false;
}

}  // namespace vortelin
