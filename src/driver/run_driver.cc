#include "driver/run_driver.h"

#include <new>
#include <optional>
#include <string>

#include "config/load_config.h"
#include "driver/dry_run_file_system.h"
#include "driver/finish_waiting.h"
#include "driver/notices.h"
#include "driver/report_untrapped.h"
#include "driver/run_end.h"
#include "driver/save_packet.h"
#include "services/memory_reserve.h"
#include "services/run_error.h"

namespace vortelin {
namespace {

// The program's eight-line banner: its name and version, the copyright and
// where to report problems, between empty lines.
void showBanner(Console& console) {
  console.printLine("");
  console.printLine("                         VORTELIN - Tarnwick v1.0");
  console.printLine("");
  console.printLine("      " + std::string(copyrightNotice));
  console.printLine("");
  console.printLine("        Report problems to " +
                    std::string(problemAddress));
  console.printLine("");
  console.printLine("");
}

// The steps of the run between the trap and the end: banner, configuration
// and the two packets. Returns early after the limit abort.
PacketOutcome savePackets(Env& env, Console& console, RunState& state) {
  console.clearScreen();
  showBanner(console);
  const PacketConfig config = loadConfig(env.files);
  finishWaitingPackets(env, config, state);
  if (savePacket(env, console, config, config.firstExt, state) ==
      PacketOutcome::limitExceeded) {
    return PacketOutcome::limitExceeded;
  }
  console.printLine("");
  if (savePacket(env, console, config, config.secondExt, state) ==
      PacketOutcome::limitExceeded) {
    return PacketOutcome::limitExceeded;
  }
  console.printLine("");
  console.printLine("Done ...");
  console.printLine("");
  return PacketOutcome::done;
}

// The failure of memory that ran out in the run without being caught by
// an operation of its own: memory the run kept as it worked.
RunError runMemoryFailure(SourceLocation where = SourceLocation::current()) {
  return RunError{errorNumberFor(MemoryUse::texts), where,
                  FailureCause{"out of memory"}};
}

// The cause of `failure` as standard error gets it: one raised without a
// cause of its own is told by its number's text.
FailureCause causeToTell(const RunError& failure) {
  if (!failure.cause.empty()) return failure.cause;
  return FailureCause{errorText(failure.code), " (error ",
                      DecimalText(static_cast<unsigned long>(failure.code)),
                      ")"};
}

// Lets a held report out for the report of a failure; a device that fails
// meanwhile is the report's own affair.
void letOutForFailure(RunState& state) {
  if (state.heldReport != nullptr) state.heldReport->letOut();
}

// The notes of the run's end on standard error, once the terminal is left
// as it was found.
void tellEnd(Env& env, const RunOptions& options, const RunState& state,
             const std::optional<FailureCause>& cause) {
  if (env.errors.isJournalStream()) {
    for (const std::string& saved : state.saved) {
      env.errors.note(NotePriority::notice, saved);
    }
  }
  for (const std::string& note : state.queueNotes) {
    env.errors.note(NotePriority::warning, note);
  }
  if (!state.queueRefusal.empty() && !state.packetUntested) {
    env.errors.note(NotePriority::warning, state.queueRefusal);
  }
  for (const std::string& left : state.leftBehind) {
    env.errors.note(NotePriority::warning, left);
  }
  const bool reportShown =
      state.heldReport == nullptr || !state.heldReport->held();
  // On the terminal that shows the report the report says it all.
  if (!(env.errors.showsScreen() && reportShown)) {
    for (const std::string& warning : state.warnings) {
      env.errors.note(NotePriority::warning, warning);
    }
    if (cause) env.errors.note(NotePriority::error, cause->text());
  }
  if (options.dryRun) {
    env.errors.note(NotePriority::warning,
                    "dry run: nothing was renamed; the report shows what a "
                    "run would do");
  }
}

// Ends the run in order: every file still open closed, the terminal left
// as it was found, the signals set back. Returns the exit status, 0. A
// failure to close raises the number of a failed close of the
// configuration file, which the run's trap, already past, does not accept.
int endRun(Env& env, Console& console) {
  // The only file the run opens is the configuration file, so a failed
  // close is numbered as a failed close of it.
  raiseHostFailure(HostOperation::readOrCloseConfig, env.files.closeAll());
  console.release();
  env.signals.disarm();
  return 0;
}

// The run from the trap to its end, on `host` as the options have it: the
// dry run's files and the held report in place of the host's own.
int runOnConsole(Env& host, Console& console, const RunOptions& options,
                 RunState& state) {
  DryRunFileSystem dryRunFiles(host.files);
  state.dryRun = options.dryRun;
  Env env{options.dryRun ? dryRunFiles : host.files,
          host.clock,
          state.heldReport != nullptr ? *state.heldReport : host.output,
          host.keyboard,
          host.signals,
          host.errors};
  ErrorTrap trap;  // armed before anything else of the run happens
  env.signals.arm();
  RunEnd end = RunEnd::completed;
  std::optional<FailureCause> cause;
  int status = 0;
  // The only places a RunError, or exhausted memory, is caught. A failure
  // of the run goes to the trap; a failure of its report, or of the end,
  // gets the untrapped report.
  try {
    if (savePackets(env, console, state) == PacketOutcome::limitExceeded) {
      end = RunEnd::limitExceeded;
      cause = state.limitCause;
    }
  } catch (const RunError& failure) {
    trap.accept(failure);
    cause = causeToTell(failure);
  } catch (const std::bad_alloc&) {
    const RunError failure = runMemoryFailure();
    trap.accept(failure);
    cause = causeToTell(failure);
  }
  try {
    if (const std::optional<ErrorCode> code = trap.acceptedCode()) {
      end = RunEnd::failed;
      letOutForFailure(state);
      reportTrapped(console, *code);
    }
    status = endRun(env, console);
  } catch (const RunError& failure) {
    letOutForFailure(state);
    status = reportUntrapped(env, console, failure);
    end = RunEnd::failed;
    cause = causeToTell(failure);
  } catch (const std::bad_alloc&) {
    const RunError failure = runMemoryFailure();
    letOutForFailure(state);
    status = reportUntrapped(env, console, failure);
    end = RunEnd::failed;
    cause = causeToTell(failure);
  }
  if (end == RunEnd::completed) end = state.shortEnd;
  if (end == RunEnd::completed && !state.leftBehind.empty()) {
    end = RunEnd::savedButLeft;
  }
  try {
    tellEnd(env, options, state, cause);
  } catch (const std::bad_alloc&) {
    // The notes are lost; the run has ended as its report says.
  }
  return options.exitStatus ? exitStatusOf(end, true) : status;
}

}  // namespace

int runDriver(Env& env, const RunOptions& options) {
  // Taken before anything else of the run needs memory, so that a later
  // shortage can still be raised, reported and the run ended in order. A
  // start without memory for it, or for the console, has no trap yet: the
  // untrapped report says so, as "Out of memory".
  const MemoryReserve reserve;
  const auto startFailure = [&env, &options] {
    const RunError failure{errorNumberFor(MemoryUse::workspace),
                           SourceLocation::current(), FailureCause{}};
    reportUntrapped(env, failure);
    try {
      if (!env.errors.showsScreen()) {
        env.errors.note(NotePriority::error, "no memory to start the run");
      }
    } catch (const std::bad_alloc&) {
      // Standard error may need memory of its own; the report went out.
    }
    return exitStatusOf(RunEnd::failed, options.exitStatus);
  };
  if (!reserve.held()) return startFailure();
  std::optional<HeldOutput> held;
  std::optional<Console> console;
  RunState state;
  try {
    StandardOutput* output = &env.output;
    if (options.quiet) {
      held.emplace(env.output);
      state.heldReport = &*held;
      output = &*held;
    }
    console.emplace(*output);
  } catch (const std::bad_alloc&) {
    return startFailure();
  }
  return runOnConsole(env, *console, options, state);
}

int runDriver(Env& env, Console& console, const RunOptions& options) {
  RunState state;
  return runOnConsole(env, console, options, state);
}

void RunState::somethingToSay() {
  if (heldReport == nullptr) return;
  if (const ErrorCode code =
          errorNumberFor(HostOperation::output, heldReport->letOut())) {
    raise(code, FailureCause{"write to standard output: Input/output error"});
  }
}

void reportTrapped(Console& console, ErrorCode code) {
  // Ends the line the failure interrupted; an empty line only when the
  // cursor already stood at the start of one.
  console.printLine("");
  console.setLinePriority(LinePriority::error);
  console.printText(charText(bell));
  console.printText("Error #");
  console.printText(joinText(numberText(code), " "));
  console.printLine("... Aborting!");
  console.setLinePriority(LinePriority::info);
  console.printLine("");
}

}  // namespace vortelin
