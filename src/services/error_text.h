#pragma once

#include <string_view>

#include "services/error_code.h"

namespace vortelin {

// The text of `code`; "Unprintable error" for a number without one.
std::string_view errorText(ErrorCode code);

}  // namespace vortelin
