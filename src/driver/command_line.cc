/*
 * Turns the argument vector into a CommandLine and supplies the texts of help, version and notes.
 * readCommandLine gives parseOptions the option table and a callback; the callback receives a
 * table index and writes the option into the result, while operands and fault come straight from
 * the parser. OptionId, optionTable and flagOf are tied together by position alone, so a new
 * option has to enter them at matching places.
 */
#include "driver/command_line.h"

#include <string>

#include "host/posix/option_parser.h"

namespace vortelin {
namespace {

// The options, in the order of OptionId.
enum OptionId { directory, exitStatus, quiet, dryRun, check, help, version };
// Each row holds the long name, the letter (0 when there is none) and whether an argument follows.
constexpr OptionEntry optionTable[] = {
    {"directory", 'C', true}, {"exit-status", 0, false}, {"quiet", 'q', false},
    {"dry-run", 'n', false},  {"check", 0, false},       {"help", 'h', false},
    {"version", 'V', false},
};
// What the options from exitStatus to check set, in their order.
constexpr bool RunOptions::*flagOf[] = {&RunOptions::exitStatus,
                                        &RunOptions::quiet, &RunOptions::dryRun,
                                        &RunOptions::check};

// VORTELIN_DOC_DIR has to be a string literal, since it is joined to its neighbours at compile
// time. The first line has to stay a complete usage line, because usageLine() cuts it out for
// refused command lines.
constexpr std::string_view helpText =
    "Usage: vortelin [-C DIR] [-n] [-q] [--check] [--exit-status]\n"
    "       vortelin --help | --version\n"
    "\n"
    "Run in the directory that holds VORTELIN.DAT, vortelin renames the two\n"
    "packets that it names to the first free names built from today's date,\n"
    "so that the next packets can arrive under the same names, and reports\n"
    "what it did on standard output. It asks nothing; words that are no\n"
    "options are ignored.\n"
    "\n"
    "  -C, --directory=DIR  run in DIR instead of the current directory\n"
    "  -n, --dry-run        report what a run would do; rename nothing\n"
    "  -q, --quiet          report only once a packet is found or a run "
    "fails\n"
    "      --check          check VORTELIN.DAT and say what a run would "
    "do\n"
    "      --exit-status    exit 1 after an error, 3 at the day's limit, 4\n"
    "                       when a packet directory does not exist, 5 when\n"
    "                       a packet could not be tested, 6 when a packet\n"
    "                       was saved but something was left\n"
    "  -h, --help           show this text and exit\n"
    "  -V, --version        show the version and exit\n"
    "\n"
    "Without --exit-status the exit status is 0 at every end of a run; a\n"
    "failure shows in the report as \"Error # N ... Aborting!\" and its cause\n"
    "on standard error. A command line that is not understood, or a DIR\n"
    "that cannot be entered, exits 2. See vortelin(1) and vortelin.dat(5).\n"
    "\n"
    "Reporting problems: see the section of that name in the README "
    "in\n" VORTELIN_DOC_DIR ".\n";

}  // namespace

CommandLine readCommandLine(int argc, const char* const* argv) {
  CommandLine line;
  const auto take = [&line](std::size_t index, std::string_view argument) {
    if (index == help || index == version) {
      line.action =
          index == help ? CommandAction::help : CommandAction::version;
      // False ends the reading, so a later word can neither change the action nor cause a fault:
      // "--version --bogus" still shows the version.
      return false;
    }
    if (index == directory) {
      // A repeated -C replaces the earlier one. An empty argument still sets the optional, which
      // differs from no -C at all.
      line.options.directory = std::string(argument);
    } else {
      // flagOf starts at exitStatus, hence the subtraction: dryRun is 3 and exitStatus 1, so
      // flagOf[2] is picked. The directory has to be handled before this, as its index 0 would
      // wrap around.
      line.options.*flagOf[index - exitStatus] = true;
    }
    return true;
  };
  line.fault = parseOptions(optionTable, argc, argv, take, line.operands);
  // Options read before the fault may already be set, so the action has to be looked at first.
  if (!line.fault.empty()) line.action = CommandAction::refuse;
  return line;
}

std::string_view usageText() { return helpText; }
// As GNU programs give it: the version, the copyright, the licence.
std::string_view versionText() {
  // Static, because the returned view points into this string and has to outlive the call.
  static const std::string text =
      std::string("vortelin " VORTELIN_VERSION "\n") + copyrightNotice +
      "\n"
      "License Expat: the MIT License "
      "<https://spdx.org/licenses/MIT.html>.\n"
      "This is free software: you are free to change and redistribute it.\n"
      "There is NO WARRANTY, to the extent permitted by law.\n";
  return text;
}
// The first line of the help.
std::string_view usageLine() { return helpText.substr(0, helpText.find('\n')); }

std::string operandsIgnoredNote(const std::vector<std::string>& operands) {
  std::string note =
      operands.size() == 1 ? "operand ignored:" : "operands ignored:";
  // Two operands a and b give "operands ignored: 'a' 'b'"; an empty list would give the plural
  // with no word after it.
  for (const std::string& operand : operands) note += " '" + operand + "'";
  note +=
      "; vortelin works in the current directory (use -C DIR to run in "
      "another)";
  return note;
}

}  // namespace vortelin
