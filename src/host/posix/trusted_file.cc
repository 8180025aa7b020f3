/*
 * Judges from a file's status whether a run with rights over other users' files must refuse it as
 * configuration, and words the refusal together with a remedy. distrustOf neither opens the file
 * nor calls runsPrivileged, so its caller has to supply an unfollowed status and decide whether
 * the rule applies at all.
 */
#include "host/posix/trusted_file.h"

#include <linux/capability.h>
#include <pwd.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

namespace vortelin {
namespace {

// The mask drops the file type and keeps the set-id and sticky bits: 0100644 gives "0644".
std::string modeText(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

}  // namespace

std::string ownerText(uid_t uid) {
  std::string text = "uid " + std::to_string(uid);
  passwd entry{};
  passwd* found = nullptr;
  std::vector<char> buffer(4096);
  // An unknown uid also returns 0 but leaves `found` null; on any failure the bare number stands.
  if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 &&
      found != nullptr && found->pw_name != nullptr) {
    text += " (" + std::string(found->pw_name) + ")";
  }
  return text;
}

std::optional<std::string> distrustOf(const struct stat& status, uid_t runUser,
                                      std::string_view name) {
  const std::string file(name);
  const std::string mend =
      " (mend it with: chown root: " + file + "; chmod 644 " + file + ")";
  // Comes before the test for a regular file, which would let a link through without a reason.
  if (S_ISLNK(status.st_mode)) {
    return "a symbolic link, owned by " + ownerText(status.st_uid) +
           ", which a privileged run does not follow (put the file itself in "
           "its place, then: chown root: " +
           file + "; chmod 644 " + file + ")";
  }
  if (!S_ISREG(status.st_mode)) return std::nullopt;  // refused as it is
  const std::string stands = "owned by " + ownerText(status.st_uid) +
                             ", mode " + modeText(status.st_mode);
  if (status.st_uid != 0 && status.st_uid != runUser) {
    return stands +
           "; a privileged run reads only a file of root's or its own "
           "user's" +
           mend;
  }
  // Mode 0664 has the group write bit 0020 and is refused; 0644 passes.
  if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    return stands +
           "; a privileged run reads no file that group or others may "
           "write" +
           mend;
  }
  // A count of 0, a file already unlinked, is refused too.
  if (status.st_nlink != 1) {
    return stands + ", " + std::to_string(status.st_nlink) +
           " links; a privileged run reads no file with another name (make "
           "it a file of its own: cp " +
           file + " " + file + ".new && mv " + file + ".new " + file + ")";
  }
  return std::nullopt;
}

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
  // Version 3 of the call fills two 32-bit words per set, hence an array.
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  // The C library has no wrapper of its own for capget().
  if (::syscall(SYS_capget, &header, data) != 0) {
    // A kernel that cannot tell is taken at its worst.
    return true;
  }
  for (int capability : overridingCapabilities) {
    // CAP_FOWNER is 3, so word 0, bit 3.
    const unsigned word = static_cast<unsigned>(capability) / 32;
    const unsigned bit = static_cast<unsigned>(capability) % 32;
    if ((data[word].effective >> bit) & 1U) return true;
  }
  return false;
}

}  // namespace

// The first call fixes the answer, so it must come after any change of user id or capabilities.
bool runsPrivileged() {
  // The run's rights do not change while it runs; asked once.
  static const bool privileged =
      ::geteuid() == 0 || holdsOverridingCapability();
  return privileged;
}

}  // namespace vortelin
