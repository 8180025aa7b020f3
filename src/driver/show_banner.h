#pragma once

#include "services/console.h"

namespace vortelin {

// Writes the program's eight-line banner: its name and version, the
// copyright and where to report problems, between empty lines.
void showBanner(Console& console);

}  // namespace vortelin
