/*
 * Wires the host's POSIX services into one Env shared by the whole process. The statics are built
 * on the first posixEnv() call, `env` last because it takes the others.
 */
#include "host/env.h"

#include <unistd.h>

#include <cerrno>

#include "host/failure.h"
#include "host/posix/clock.h"
#include "host/posix/file_system.h"
#include "host/posix/terminal.h"

namespace vortelin {

Env& posixEnv() {
  static PosixFileSystem files;
  static PosixClock clock;
  static PosixStandardOutput output;
  static PosixKeyboard keyboard;
  static PosixSignals signals;
  static Env env{files, clock, output, keyboard, signals, posixStandardError()};
  return env;
}

std::string enterDirectory(const std::string& path) {
  if (::chdir(path.c_str()) == 0) return {};
  return reasonOf(errno);
}

}  // namespace vortelin
