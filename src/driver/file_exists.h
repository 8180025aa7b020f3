#pragma once

#include "host/file_system.h"
#include "services/text.h"

namespace vortelin {

// Whether `name` is a file that can be opened for reading at this moment.
// The name is handed to the host as it stands, relative to the current
// directory when it does not start at a root. Every refusal is the answer
// no; only a device-level failure (a drive not ready, say) raises its
// number.
bool fileExists(FileSystem& files, const Text& name);

}  // namespace vortelin
