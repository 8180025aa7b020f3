#pragma once

#include <string>

namespace vortelin {

// Makes the host directory `path` the working directory, as the shell's
// cd does. Empty when it was entered; otherwise the system's reason in the
// C locale's words, and the working directory stays as it was.
std::string enterDirectory(const std::string& path);

}  // namespace vortelin
