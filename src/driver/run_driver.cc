#include "driver/run_driver.h"

#include <new>
#include <optional>

#include "config/load_config.h"
#include "driver/end_run.h"
#include "driver/error_trap.h"
#include "driver/finish_waiting.h"
#include "driver/report_untrapped.h"
#include "driver/save_packet.h"
#include "driver/show_banner.h"
#include "services/memory_reserve.h"

namespace vortelin {
namespace {

// The steps of the run between the trap and the end: banner, configuration
// and the two packets. Returns early after the limit abort.
void savePackets(Env& env, Console& console) {
  console.clearScreen();
  showBanner(console);
  const PacketConfig config = loadConfig(env.files);
  finishWaitingPackets(env, config);
  if (savePacket(env, console, config, config.firstExt) ==
      PacketOutcome::limitExceeded) {
    return;
  }
  console.printLine("");
  if (savePacket(env, console, config, config.secondExt) ==
      PacketOutcome::limitExceeded) {
    return;
  }
  console.printLine("");
  console.printLine("Done ...");
  console.printLine("");
}

// Memory that ran out in an operation without a number of its own for it
// (the console, a name's full form, the rename) counts as the texts' own
// shortage: texts are what the run keeps in memory.
RunError outOfMemoryFailure(SourceLocation where = SourceLocation::current()) {
  return RunError{errc::outOfStringSpace, where};
}

}  // namespace

int runDriver(Env& env) {
  // Taken before anything else of the run needs memory, so that a later
  // shortage can still be raised, reported and the run ended in order. A
  // start without memory for it, or for the console, has no trap yet: the
  // untrapped report says so, as "Out of memory".
  const MemoryReserve reserve;
  if (!reserve.held()) {
    return reportUntrapped(
        env, RunError{errc::outOfMemory, SourceLocation::current()});
  }
  std::optional<Console> console;
  try {
    console.emplace(env.output);
  } catch (const std::bad_alloc&) {
    return reportUntrapped(
        env, RunError{errc::outOfMemory, SourceLocation::current()});
  }
  return runDriver(env, *console);
}

int runDriver(Env& env, Console& console) {
  ErrorTrap trap;  // armed before anything else of the run happens
  env.signals.arm();
  // The only places a RunError, or exhausted memory, is caught. A failure
  // of the run goes to the trap; a failure of its report, or of the end,
  // finds the trap busy and gets the untrapped report.
  try {
    savePackets(env, console);
  } catch (const RunError& failure) {
    trap.accept(failure);
  } catch (const std::bad_alloc&) {
    trap.accept(outOfMemoryFailure());
  }
  try {
    if (const std::optional<ErrorCode> code = trap.acceptedCode()) {
      reportTrapped(console, *code);
    }
    return endRun(env, console, trap);
  } catch (const RunError& failure) {
    return reportUntrapped(env, console, failure);
  } catch (const std::bad_alloc&) {
    return reportUntrapped(env, console, outOfMemoryFailure());
  }
}

}  // namespace vortelin
