#include "driver/run_driver.h"

#include <cstdint>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "config/load_config.h"
#include "driver/dry_run.h"
#include "driver/finish_waiting.h"
#include "driver/save_packet.h"
#include "services/run_error.h"

namespace vortelin {
namespace {

// The exit status of a run that ended so: 0 at every end unless `tellsEnd`
// (--exit-status), and then as RunEnd has it.
int exitStatusOf(RunEnd end, bool tellsEnd) {
  constexpr int statuses[] = {0, 4, 5, 1, 3, 6};
  return tellsEnd ? statuses[static_cast<int>(end)] : 0;
}

// The steps of the run between the trap and the end: the banner (the
// program's name and version, the copyright and where to report problems,
// between empty lines), the configuration and the two packets. False when
// the day's limit ended it.
bool savePackets(Env& env, Console& console, RunState& state) {
  console.clearScreen();
  const std::string banner[] = {
      "", "                         VORTELIN - Tarnwick v1.0",
      "", "      " + std::string(copyrightNotice),
      "", "        Report problems to " + std::string(problemAddress),
      "", ""};
  for (const std::string& line : banner) console.printLine(line);
  const PacketConfig config = loadConfig(env.files);
  finishWaitingPackets(env, config, state);
  for (const Text* packetExt : {&config.firstExt, &config.secondExt}) {
    if (!savePacket(env, console, config, *packetExt, state)) return false;
    console.printLine("");
  }
  console.printLine("Done ...");
  console.printLine("");
  return true;
}

// The failure being handled: a RunError as raised, or memory that ran out
// in the run without being caught by an operation of its own, told as
// memory the run kept as it worked. Anything else goes on up. Its cause is
// as standard error gets it: one raised without a cause of its own is told
// by its number's text.
RunError caughtFailure(SourceLocation where = SourceLocation::current()) {
  RunError failure{errorNumberFor(MemoryUse::texts), where,
                   FailureCause{"out of memory"}};
  try {
    throw;
  } catch (const RunError& raised) {
    failure = raised;
  } catch (const std::bad_alloc&) {
    // The shortage, as made above.
  }
  if (failure.cause.empty()) {
    failure.cause = FailureCause{
        errorText(failure.code), " (error ",
        DecimalText(static_cast<unsigned long>(failure.code)), ")"};
  }
  return failure;
}

// The notes of the run's end on standard error, once the terminal is left
// as it was found.
void tellEnd(Env& env, const RunState& state, const FailureCause& cause) {
  const auto noteEach = [&env](NotePriority priority,
                               const std::vector<std::string>& notes) {
    for (const std::string& note : notes) env.errors.note(priority, note);
  };
  if (env.errors.isJournalStream()) noteEach(NotePriority::notice, state.saved);
  noteEach(NotePriority::warning, state.queueNotes);
  if (!state.queueRefusal.empty() && !state.packetUntested) {
    env.errors.note(NotePriority::warning, state.queueRefusal);
  }
  noteEach(NotePriority::warning, state.leftBehind);
  const bool reportShown =
      state.heldReport == nullptr || !state.heldReport->held();
  // On the terminal that shows the report the report says it all.
  if (!(env.errors.showsScreen() && reportShown)) {
    noteEach(NotePriority::warning, state.warnings);
    if (!cause.empty()) env.errors.note(NotePriority::error, cause.text());
  }
  if (state.dryRun) {
    env.errors.note(NotePriority::warning,
                    "dry run: nothing was renamed; the report shows what a "
                    "run would do");
  }
}

// "SSSS:LLLL" of where `where` raised, made without the text services:
// nothing here may fail.
void writeLocation(StandardOutput& output, const SourceLocation& where) {
  std::string_view file = where.file_name();
  // The base name: the whole name when no separator is found (npos + 1).
  file.remove_prefix(file.find_last_of("/\\") + 1);
  // 32-bit FNV-1a: short, stable across builds and machines, and different
  // for the few files of the program.
  std::uint32_t hash = 2166136261u;
  for (const char c : file) {
    hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  }
  const std::uint32_t groups = (hash << 16) | (where.line() & 0xFFFF);
  char text[] = "0000:0000";
  for (int digit = 0; digit < 8; ++digit) {
    text[digit + digit / 4] =
        "0123456789ABCDEF"[(groups >> (28 - 4 * digit)) & 0xF];
  }
  output.write(std::string_view(text, 9));
}

}  // namespace

int runDriver(Env& host, const RunOptions& options, Console* console) {
  // Taken before anything else of the run needs memory, so that a later
  // shortage can still be raised, reported and the run ended in order. A
  // start without memory for it, or for the console, has no trap yet: the
  // untrapped report says so, as "Out of memory".
  const MemoryReserve reserve;
  std::optional<HeldOutput> held;
  std::optional<Console> ownConsole;
  RunState state;
  state.dryRun = options.dryRun;
  bool started = reserve.held();
  try {
    if (started && console == nullptr) {
      if (options.quiet) state.heldReport = &held.emplace(host.output);
      console = &ownConsole.emplace(held ? *held : host.output);
    }
  } catch (const std::bad_alloc&) {
    started = false;
  }
  if (!started) {
    reportUntrapped(host, nullptr,
                    RunError{errorNumberFor(MemoryUse::workspace),
                             SourceLocation::current(), FailureCause{}});
    try {
      if (!host.errors.showsScreen()) {
        host.errors.note(NotePriority::error, "no memory to start the run");
      }
    } catch (const std::bad_alloc&) {
      // Standard error may need memory of its own; the report went out.
    }
    return exitStatusOf(RunEnd::failed, options.exitStatus);
  }
  // The run on `host` as the options have it: the dry run's files and the
  // held report in place of the host's own.
  DryRunFileSystem dryRunFiles(host.files);
  Env env{options.dryRun ? dryRunFiles : host.files,
          host.clock,
          held ? *held : host.output,
          host.keyboard,
          host.signals,
          host.errors};
  ErrorTrap trap;  // armed before anything else of the run happens
  env.signals.arm();
  RunEnd end = RunEnd::completed;
  FailureCause cause;  // of an end other than "Done ...", for standard error
  // The only places a RunError, or exhausted memory, is caught. A failure
  // of the run goes to the trap; a failure of its report, or of the end,
  // gets the untrapped report.
  try {
    if (!savePackets(env, *console, state)) {
      end = RunEnd::limitExceeded;
      cause = state.limitCause;
    }
  } catch (...) {
    const RunError failure = caughtFailure();
    trap.accept(failure);
    cause = failure.cause;
  }
  // A held report goes out for the report of a failure; a device that
  // fails meanwhile is the report's own affair.
  try {
    if (const std::optional<ErrorCode> code = trap.acceptedCode()) {
      end = RunEnd::failed;
      if (held) held->letOut();
      reportTrapped(*console, *code);
    }
    // The run ends in order: every file still open closed, the terminal
    // left as it was found, the signals set back. The only file the run
    // opens is the configuration file, so a failed close is numbered as a
    // failed close of it, which the trap, already past, does not accept.
    raiseHostFailure(HostOperation::readOrCloseConfig, env.files.closeAll());
    console->release();
    env.signals.disarm();
  } catch (...) {
    const RunError failure = caughtFailure();
    if (held) held->letOut();
    reportUntrapped(env, console, failure);
    end = RunEnd::failed;
    cause = failure.cause;
  }
  if (end == RunEnd::completed) end = state.shortEnd;
  if (end == RunEnd::completed && !state.leftBehind.empty()) {
    end = RunEnd::savedButLeft;
  }
  try {
    tellEnd(env, state, cause);
  } catch (const std::bad_alloc&) {
    // The notes are lost; the run has ended as its report says.
  }
  return exitStatusOf(end, options.exitStatus);
}

void RunState::somethingToSay() {
  if (heldReport != nullptr) raiseOutputFailure(heldReport->letOut());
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

int reportUntrapped(Env& env, Console* console, const RunError& failure) {
  // On a terminal the report then follows at the cursor, in the terminal's
  // own state.
  try {
    if (console != nullptr) console->release();
  } catch (const std::bad_alloc&) {
    // Memory gone even after the reserve came back: the report still goes
    // out, wherever the terminal's cursor stands.
  }
  // The results of the writes are not looked at: there is nobody left to
  // report a failure to. Nothing here needs memory.
  StandardOutput& output = env.output;
  // Every line of it tells of a failure.
  output.setLinePriority(LinePriority::error);
  output.write("\r\n");
  output.write(errorText(failure.code));
  output.write(" in line No line number in module VORTELIN at address ");
  writeLocation(output, failure.where);
  output.write("\r\n");
  env.files.closeAll();
  if (env.keyboard.isTerminal() && output.isTerminal()) {
    output.write("\r\nHit any key to return to system");
    env.keyboard.waitForKey();
    output.write("\r\n");
  }
  env.signals.disarm();
  return 0;
}

}  // namespace vortelin
