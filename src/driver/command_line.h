#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vortelin {

// What the options ask of a run.
struct RunOptions {
  // The directory to run in instead of the working directory (-C).
  std::optional<std::string> directory;
  bool exitStatus = false;  // the exit status tells how the run ended
  bool quiet = false;       // the report only once there is something to say
  bool dryRun = false;      // the report as if, touching nothing
  bool check = false;       // VORTELIN.DAT checked instead of a run
};

// What a command line asks for.
enum class CommandAction {
  run,      // a run, with `options`
  help,     // the usage text on standard output
  version,  // the version on standard output
  refuse,   // not understood: `fault`, the usage line, exit status 2
};

struct CommandLine {
  CommandAction action = CommandAction::run;
  RunOptions options;
  // The words that are no options; a run ignores them.
  std::vector<std::string> operands;
  // Why the command line was refused.
  std::string fault;
};

// The copyright notice and the address for problems, as the banner shows
// them and --version and the README repeat them.
inline constexpr char copyrightNotice[] =
    "Copyright (C) 2026 the vortelin authors";
inline constexpr char problemAddress[] = "vortelin@tarnwick.example";

// The exit status of a command line that cannot be understood, or of a
// directory (-C) that cannot be entered.
inline constexpr int commandLineFailureStatus = 2;

// Reads the command line, GNU style (getopt_long): options and operands in
// any order, "--" ends the options, a unique prefix of a long option is
// the option. The first of --help (-h) and --version (-V) wins over
// everything after it; an unknown option, an argument missing or given to
// an option without one refuses the whole command line.
CommandLine readCommandLine(int argc, const char* const* argv);

// The text of --help and of --version, every line ended by LF, and the
// usage line shown after a refused command line, without its line end.
std::string_view usageText();
std::string_view versionText();
std::string_view usageLine();

// The line on standard error that says the operands are ignored.
std::string operandsIgnoredNote(const std::vector<std::string>& operands);

}  // namespace vortelin
