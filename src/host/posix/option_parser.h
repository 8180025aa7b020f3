#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vortelin {

// One option a command line may give: its long name (without "--"), its
// letter (0 for none) and whether it takes an argument.
struct OptionEntry {
  const char* longName;
  char letter;
  bool takesArgument;
};

// Parses argv[1] to argv[argc - 1] GNU style, by the C library's
// getopt_long against `options`: options and operands in any order, "--"
// ends the options, a long option may be given by any unique prefix of its
// name and its argument after "=" or as the next word; letters may be
// grouped ("-nq") and a letter's argument may follow it ("-CDIR"). Hands
// each option, in the order given, to `take` with its index in `options`
// and its argument (empty for an option without one); the parse ends where
// `take` answers false. The operands go to `operands`. Returns why the
// command line cannot be understood, in the C library's terms
// ("unrecognized option '--bogus'"), or nothing when it can: the options
// before the fault have been taken, the rest is not parsed. Writes
// nothing; argv is left as it is.
std::string parseOptions(
    std::span<const OptionEntry> options, int argc, const char* const* argv,
    const std::function<bool(std::size_t index, std::string_view argument)>&
        take,
    std::vector<std::string>& operands);

}  // namespace vortelin
