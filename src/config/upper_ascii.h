#pragma once

#include "services/text.h"

namespace vortelin {

// `text` with each byte a-z (0x61-0x7A) replaced by its upper-case letter;
// every other byte, 0x80-0xFF included, is kept as it is. Raises the
// failure of memory for texts (error_number_for.h) when it is exhausted.
Text upperAscii(const Text& text);

}  // namespace vortelin
