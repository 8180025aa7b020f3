#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace vortelin {

// Whether the run holds rights over files of other users: an effective
// user id of 0, or any of CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH and
// CAP_FOWNER in its effective set. Such a run trusts no configuration that
// another user could have written and follows no link of another user's
// into a directory of a different owner; a run without them is bound by
// the permissions of the files themselves and needs no such rule. Asked
// once per process: the answer holds for the whole run.
bool runsPrivileged();

// Why a privileged run (runsPrivileged) must not take the file whose own
// status (not followed through a symbolic link) is `status`, found under
// the name `name`, for its configuration; nothing when it may. It may take
// a regular file owned by root or by `runUser`, which no group or other
// may write, and which has this one name only: another user's file, one
// that others may change, or a link (symbolic, or a hard link to a file of
// root's where fs.protected_hardlinks is off) could have been put there by
// someone the run must not obey. The reason names the file's owner (by
// uid, and by name where the user database knows it) and its mode, and
// how to mend it, the file named `name` there; it tells nothing of what
// the file holds.
std::optional<std::string> distrustOf(const struct stat& status, uid_t runUser,
                                      std::string_view name);

// The user `uid` as a message names it: "uid 65534 (nobody)", or
// "uid 4711" where the user database does not know it.
std::string ownerText(uid_t uid);

}  // namespace vortelin
