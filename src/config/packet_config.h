#pragma once

#include "services/text.h"

namespace vortelin {

// Where the two packets lie and what they are called, as the configuration
// file gives them. Every field is upper case and holds no NUL byte.
struct PacketConfig {
  Text packetDir;  // empty, or ending in a backslash
  Text baseName;   // holds no period; any length
  Text firstExt;   // at most 3 bytes
  Text secondExt;  // at most 3 bytes
};

}  // namespace vortelin
