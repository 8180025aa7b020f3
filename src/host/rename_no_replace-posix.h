#pragma once

#include "host/host_error.h"

namespace vortelin {

// The host calls that a rename is made of, each answering as the POSIX call
// it is named after (-1 and errno on failure). The host's own are the
// defaults; tests replace single ones to steer a rename down each way.
class RenameCalls {
 public:
  virtual ~RenameCalls() = default;
  // renameat2() with RENAME_NOREPLACE.
  virtual int renameNoReplace(int fromDirectory, const char* from,
                              int toDirectory, const char* to);
  // linkat() without following a symbolic link.
  virtual int link(int fromDirectory, const char* from, int toDirectory,
                   const char* to);
  // unlinkat() of a file.
  virtual int unlink(int directory, const char* name);
  // openat() with O_CREAT | O_EXCL: a new empty file, or -1.
  virtual int createExclusive(int directory, const char* name);
  // renameat(), which replaces `to`.
  virtual int rename(int fromDirectory, const char* from, int toDirectory,
                     const char* to);
  // close().
  virtual int close(int fd);
};

// The host's own calls.
RenameCalls& hostRenameCalls();

// Renames the entry `from` of `fromDirectory` to `to` in `toDirectory`
// (open directory descriptors), never replacing an existing `to`
// (alreadyExists then). Where the file system cannot rename without
// replacing, `to` is linked and `from` removed; where it cannot link
// either, `to` is first created as a reservation and then renamed onto.
// After a failure `from` is where it was and nothing of `to` is left.
HostError renameNoReplace(int fromDirectory, const char* from, int toDirectory,
                          const char* to,
                          RenameCalls& calls = hostRenameCalls());

}  // namespace vortelin
