#pragma once

namespace vortelin {

// Whether the run holds rights over files of other users: an effective
// user id of 0, or any of CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH and
// CAP_FOWNER in its effective set. Such a run trusts no configuration that
// another user could have written and follows no link of another user's
// into a directory of a different owner; a run without them is bound by
// the permissions of the files themselves and needs no such rule. Asked
// once per process: the answer holds for the whole run.
bool runsPrivileged();

}  // namespace vortelin
