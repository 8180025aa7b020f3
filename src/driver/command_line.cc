#include "driver/command_line.h"

#include <array>
#include <string>

#include "host/posix/option_parser.h"

namespace vortelin {
namespace {

enum OptionId { directory, exitStatus, quiet, dryRun, check, help, version };

constexpr std::array<OptionEntry, 7> optionTable = {{
    {"directory", 'C', true, directory},
    {"exit-status", 0, false, exitStatus},
    {"quiet", 'q', false, quiet},
    {"dry-run", 'n', false, dryRun},
    {"check", 0, false, check},
    {"help", 'h', false, help},
    {"version", 'V', false, version},
}};

constexpr std::string_view usage =
    "Usage: vortelin [-C DIR] [-n] [-q] [--check] [--exit-status]";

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

// As GNU programs give it: the version, the copyright, the licence.
std::string makeVersionText() {
  return std::string("vortelin " VORTELIN_VERSION "\n") + copyrightNotice +
         "\n"
         "License Expat: the MIT License "
         "<https://spdx.org/licenses/MIT.html>.\n"
         "This is free software: you are free to change and redistribute it.\n"
         "There is NO WARRANTY, to the extent permitted by law.\n";
}

}  // namespace

CommandLine readCommandLine(int argc, const char* const* argv) {
  const ParsedCommandLine parsed = parseOptions(optionTable, argc, argv);
  CommandLine line;
  line.operands = parsed.operands;
  for (const GivenOption& given : parsed.options) {
    switch (given.id) {
      case directory:
        line.options.directory = given.argument;
        break;
      case exitStatus:
        line.options.exitStatus = true;
        break;
      case quiet:
        line.options.quiet = true;
        break;
      case dryRun:
        line.options.dryRun = true;
        break;
      case check:
        line.options.check = true;
        break;
      case help:
        line.action = CommandAction::help;
        return line;
      case version:
        line.action = CommandAction::version;
        return line;
    }
  }
  if (!parsed.fault.empty()) {
    line.action = CommandAction::refuse;
    line.fault = parsed.fault;
  }
  return line;
}

std::string_view usageText() { return helpText; }
std::string_view versionText() {
  static const std::string text = makeVersionText();
  return text;
}
std::string_view usageLine() { return usage; }

std::string operandsIgnoredNote(const std::vector<std::string>& operands) {
  std::string note =
      operands.size() == 1 ? "operand ignored:" : "operands ignored:";
  for (const std::string& operand : operands) note += " '" + operand + "'";
  note +=
      "; vortelin works in the current directory (use -C DIR to run in "
      "another)";
  return note;
}

}  // namespace vortelin
