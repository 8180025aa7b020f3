#pragma once

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "harness/program_run.h"
#include "harness/program_test.h"

namespace vortelin::harness {

// How a run names the entry `name` of SPOOL in the call that opens it, as
// the strike log shows it: a run as root walks to SPOOL part by part, to
// look at each link on the way, and opens `name` there; any other run
// opens SPOOL/name in one call.
inline std::string spoolEntry(const std::string& name) {
  return (::geteuid() == 0 ? "" : "SPOOL/") + name;
}

// A ProgramTest whose runs take the faults of `faults`.
class FaultTest : public ProgramTest {
 protected:
  // A run in the scratch directory with the faults of `faults`, as the
  // process `client` ("HOST.PID", fault_injection.cc), so that the names
  // of its queue entries are known: "uclient.1.0000000000000000+..." for
  // its first.
  RunSetup faulty(const std::string& faults,
                  const std::string& client = "client.1") const {
    RunSetup setup;
    setup.directory = scratch_.path();
    setup.preload = {faultLibrary()};
    setup.environment = {"VORTELIN_FAULTS=" + faults,
                         "VORTELIN_FAULTS_LOG=" + strikeLog(),
                         "VORTELIN_FAULTS_CLIENT=" + client};
    return setup;
  }
  // Where the faults that struck are written down, one line each.
  std::string strikeLog() const { return scratch_.besidePath("-faults"); }
  std::string strikes() const {
    std::ifstream in(strikeLog(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Waits up to 10 s for `text` in the strike log.
  bool struck(const std::string& text) const {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      if (strikes().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
};

}  // namespace vortelin::harness
