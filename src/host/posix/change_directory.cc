/*
 * Moves the whole process to another working directory, turning a failed chdir()'s errno into
 * words.
 */
#include "host/posix/change_directory.h"

#include <unistd.h>

#include <cerrno>

#include "host/posix/host_error.h"

namespace vortelin {

std::string enterDirectory(const std::string& path) {
  if (::chdir(path.c_str()) == 0) return {};
  return reasonOf(errno);
}

}  // namespace vortelin
