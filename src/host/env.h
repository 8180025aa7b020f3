#pragma once

#include <string>

#include "host/clock.h"
#include "host/file_system.h"
#include "host/keyboard.h"
#include "host/signals.h"
#include "host/standard_error.h"
#include "host/standard_output.h"

namespace vortelin {

// Everything the program asks of the operating system. Tests hand in their
// own parts to inject faults.
struct Env {
  FileSystem& files;
  Clock& clock;
  StandardOutput& output;
  Keyboard& keyboard;
  Signals& signals;
  StandardError& errors;
};

// The host's own parts, made once for the process.
Env& posixEnv();

// Makes the host directory `path` the working directory, as the shell's
// cd does. Empty when it was entered; otherwise the system's reason in the
// C locale's words, and the working directory stays as it was.
std::string enterDirectory(const std::string& path);

}  // namespace vortelin
