#pragma once

#include <cstdint>

#include "host/env.h"
#include "services/console.h"
#include "services/run_error.h"

namespace vortelin {

// Where a failure was raised, as the untrapped report shows it: "SSSS:LLLL"
// in upper-case hexadecimal.
struct FailureLocation {
  std::uint16_t source;  // the FNV-1a hash of the source file's base name
  std::uint16_t line;    // the line number
};

// The location of the call at `where`, each group taken modulo 0x10000.
FailureLocation failureLocationOf(const SourceLocation& where);

// The report of a failure that no trap accepted, written straight to
// standard output: the text of its number and its location. Then every
// open file is closed and, when standard input and output are both
// terminals, a key press is awaited. Never raises: failures to write or to
// close are ignored, and so is a lack of memory to leave the terminal as it
// was found. Returns the exit status, 0.
int reportUntrapped(Env& env, Console& console, const RunError& failure);

// The same for a failure before there is a console, such as no memory to
// start the run with: nothing has been drawn yet.
int reportUntrapped(Env& env, const RunError& failure);

}  // namespace vortelin
