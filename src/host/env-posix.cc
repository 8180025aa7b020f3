/*
 * Builds the POSIX parts on the first call and hands out the same Env ever after.
 */
#include "host/clock-posix.h"
#include "host/env.h"
#include "host/file_system-posix.h"
#include "host/keyboard-posix.h"
#include "host/signals-posix.h"
#include "host/standard_error-posix.h"
#include "host/standard_output-posix.h"

namespace vortelin {

Env& posixEnv() {
  static PosixFileSystem files;
  static PosixClock clock;
  static PosixStandardOutput output;
  static PosixKeyboard keyboard;
  static PosixSignals signals;
  // Env holds references, so the parts are declared before it.
  static Env env{files, clock, output, keyboard, signals, posixStandardError()};
  return env;
}

}  // namespace vortelin
