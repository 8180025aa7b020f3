#pragma once

#include <fstream>
#include <string>

#include "program_run.h"
#include "program_test.h"

namespace vortelin::e2e {

// The library that makes chosen calls of the program fail
// (VORTELIN_FAULTS; see fault_injection.cc for the rules).
inline const std::string& faultLibrary() {
  static const std::string path = VORTELIN_FAULT_LIBRARY;
  return path;
}

// A ProgramTest whose runs take the faults of `faults`.
class FaultTest : public ProgramTest {
 protected:
  RunSetup faulty(const std::string& faults) const {
    RunSetup setup;
    setup.preload = {faultLibrary()};
    setup.environment = {"VORTELIN_FAULTS=" + faults,
                         "VORTELIN_FAULTS_LOG=" + strikeLog()};
    return setup;
  }
  // Where the faults that struck are written down, one line each.
  std::string strikeLog() const { return scratch_.besidePath("-faults"); }
  std::string strikes() const {
    std::ifstream in(strikeLog(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

}  // namespace vortelin::e2e
