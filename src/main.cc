#include <cstdio>
#include <string>
#include <string_view>

#include "driver/command_line.h"
#include "driver/dry_run.h"
#include "driver/run_driver.h"
#include "host/env.h"
#include "host/posix/shown_name.h"
#include "host/posix/terminal.h"

int main(int argc, char** argv) {
  using namespace vortelin;
  // The command line is understood before the host is set up: an answer or
  // a refusal reads no file and draws no screen.
  const CommandLine line = readCommandLine(argc, argv);
  StandardError& errors = posixStandardError();
  if (line.action == CommandAction::help ||
      line.action == CommandAction::version) {
    const std::string_view text =
        line.action == CommandAction::help ? usageText() : versionText();
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
  }
  if (line.action == CommandAction::refuse) {
    errors.note(NotePriority::error, line.fault);
    errors.line(NotePriority::error, usageLine());
    return commandLineFailureStatus;
  }
  if (line.options.directory) {
    const std::string reason = enterDirectory(*line.options.directory);
    if (!reason.empty()) {
      errors.note(NotePriority::error, "cannot enter directory '" +
                                           *line.options.directory +
                                           "': " + reason);
      return commandLineFailureStatus;
    }
    // Messages name files as they are found from where vortelin started.
    showNamesFrom(*line.options.directory);
  }
  const int status = line.options.check ? checkConfig(posixEnv())
                                        : runDriver(posixEnv(), line.options);
  // Once the run is over, so that a screen on the same terminal keeps it.
  if (!line.operands.empty()) {
    errors.note(NotePriority::warning, operandsIgnoredNote(line.operands));
  }
  return status;
}
