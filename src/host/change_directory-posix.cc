/*
 * Changes the working directory of the whole process, answering empty on success and errno's
 * reason otherwise.
 */
#include "host/change_directory-posix.h"

#include <unistd.h>

#include <cerrno>

#include "host/host_error-posix.h"

namespace vortelin {

std::string enterDirectory(const std::string& path) {
  if (::chdir(path.c_str()) == 0) return {};
  return reasonOf(errno);
}

}  // namespace vortelin
