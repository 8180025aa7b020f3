#include "driver/run_driver.h"

#include "config/load_config.h"
#include "driver/end_run.h"
#include "driver/error_trap.h"
#include "driver/report_untrapped.h"
#include "driver/save_packet.h"
#include "driver/show_banner.h"

namespace vortelin {
namespace {

// The steps of the run between the trap and the end: banner, configuration
// and the two packets. Returns early after the limit abort.
void savePackets(Env& env, Console& console) {
  console.clearScreen();
  showBanner(console);
  const PacketConfig config = loadConfig(env.files);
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

}  // namespace

int runDriver(Env& env) {
  Console console(env.output);
  return runDriver(env, console);
}

int runDriver(Env& env, Console& console) {
  ErrorTrap trap;  // armed before anything else of the run happens
  env.signals.arm();
  // The only places a RunError is caught. A failure of the run goes to the
  // trap; a failure of its report, or of the end, finds the trap busy and
  // gets the untrapped report.
  try {
    savePackets(env, console);
  } catch (const RunError& failure) {
    trap.accept(failure);
  }
  try {
    if (const std::optional<ErrorCode> code = trap.acceptedCode()) {
      reportTrapped(console, *code);
    }
    return endRun(env, console, trap);
  } catch (const RunError& failure) {
    return reportUntrapped(env, console, failure);
  }
}

}  // namespace vortelin
