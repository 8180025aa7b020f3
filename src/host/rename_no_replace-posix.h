#pragma once

#include "host/host_error.h"
#include "host/rename_calls-posix.h"

namespace vortelin {

// Renames the entry `from` of `fromDirectory` to `to` in `toDirectory`
// (open directory descriptors, entry names), never replacing an existing
// `to` (alreadyExists then), with renameat2(RENAME_NOREPLACE).
//
// Where the file system cannot rename without replacing, the rename goes
// through the stash of `fromDirectory` (RenameStash), one run at a time:
// the file is moved there, then linked to `to` (or, where links cannot be
// made, renamed onto `to`, which no other run can create meanwhile), and
// its stash name goes once it is verified to stand under `to`. No step
// removes or replaces a name of a file that does not stand under another
// one; a file taken from `from` ends under `to` or back under a spelling
// of `from` in mixed case, which lookups take for `from` but no mailer
// writes.
// What a killed run left in the stash is put back first. The README tells
// the steps and what other programs and a kill can do between them.
//
// After a failure nothing of `to` is left, and the file is where it was,
// or, when it had been taken, back under such a spelling of `from`.
HostError renameNoReplace(int fromDirectory, const char* from, int toDirectory,
                          const char* to,
                          RenameCalls& calls = hostRenameCalls());

}  // namespace vortelin
