#include "host/posix/privilege.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace vortelin {
namespace {

constexpr int overridingCapabilities[] = {
    CAP_DAC_OVERRIDE,
    CAP_DAC_READ_SEARCH,
    CAP_FOWNER,
};

bool holdsOverridingCapability() {
  __user_cap_header_struct header{};
  header.version = _LINUX_CAPABILITY_VERSION_3;
  header.pid = 0;  // this process
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  // The C library has no wrapper of its own for capget().
  if (::syscall(SYS_capget, &header, data) != 0) {
    // A kernel that cannot tell is taken at its worst.
    return true;
  }
  for (int capability : overridingCapabilities) {
    const unsigned word = static_cast<unsigned>(capability) / 32;
    const unsigned bit = static_cast<unsigned>(capability) % 32;
    if ((data[word].effective >> bit) & 1U) return true;
  }
  return false;
}

}  // namespace

bool runsPrivileged() {
  // The run's rights do not change while it runs; asked once.
  static const bool privileged =
      ::geteuid() == 0 || holdsOverridingCapability();
  return privileged;
}

}  // namespace vortelin
