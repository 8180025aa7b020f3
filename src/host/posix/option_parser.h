#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace vortelin {

// One option a command line may give: its long name (without "--"), its
// letter (0 for none) and whether it takes an argument.
struct OptionEntry {
  const char* longName;
  char letter;
  bool takesArgument;
};

// One option as the command line gave it.
struct GivenOption {
  std::size_t index;     // of its entry in the table parsed against
  std::string argument;  // empty for an option without one
};

// What a command line holds, GNU style: options and operands in any order,
// "--" ends the options, a long option may be given by any unique prefix of
// its name and its argument after "=" or as the next word; letters may be
// grouped ("-nq") and a letter's argument may follow it ("-CDIR").
struct ParsedCommandLine {
  std::vector<GivenOption> options;  // in the order given
  std::vector<std::string> operands;
  // Why the command line cannot be understood, in the C library's terms
  // ("unrecognized option '--bogus'"); empty when it can. The options
  // before the fault are kept, the rest is not parsed.
  std::string fault;
};

// Parses argv[1] to argv[argc - 1] by the C library's getopt_long against
// `options`. Writes nothing; argv is left as it is.
ParsedCommandLine parseOptions(std::span<const OptionEntry> options, int argc,
                               const char* const* argv);

}  // namespace vortelin
