#pragma once

#include <optional>
#include <string_view>

namespace vortelin {

// What the command line asks for instead of a run: the usage text for
// "--help" or "vortelin <version>" for "--version", each only as the one
// argument, every line ended by LF. Nothing for any other command line,
// which the run ignores.
std::optional<std::string_view> commandLineAnswer(int argc,
                                                  const char* const* argv);

}  // namespace vortelin
