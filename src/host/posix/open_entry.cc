/*
 * Opens one directory entry by its DOS name. openEntry wraps the directory in an OpenedDirectory,
 * through which findEntry tries the exact spelling or scans for variants. A descriptor opened by
 * the exact try is kept and handed out; an entry found by scanning is opened afterwards under its
 * real spelling.
 */
#include "host/posix/open_entry.h"

#include <fcntl.h>

#include <cerrno>
#include <span>

#include "dos/entry_search.h"
#include "host/posix/scan_directory.h"
#include "host/posix/unique_fd.h"

namespace vortelin {
namespace {

// A directory open as a descriptor; the exact spelling is tried by opening
// it, so that the common case costs one call.
class OpenedDirectory : public DirectoryEntries {
 public:
  OpenedDirectory(int directory, int flags, FailedName role)
      : directory_(directory), flags_(flags), role_(role) {}

  // Only ENOENT counts as a missing name; another error, such as EACCES, answers failed and keeps
  // its reason in failure_.
  LookupAnswer tryExactly(const std::string& name) override {
    opened_.reset(::openat(directory_, name.c_str(), flags_));
    if (opened_.valid()) return LookupAnswer::found;
    if (errno == ENOENT) return LookupAnswer::notFound;
    return answerOf(hostErrorOf(errno, role_));
  }
  // Found means here that the scan succeeded, even if no search matched; each search holds its own
  // result.
  LookupAnswer scan(std::span<EntrySearch* const> searches) override {
    return answerOf(scanDirectory(directory_, searches));
  }

  int directory_;
  int flags_;
  FailedName role_;
  UniqueFd opened_;
  // Why an answer was `failed`.
  HostError failure_ = HostError::none;

 private:
  LookupAnswer answerOf(HostError error) {
    failure_ = error;
    return error == HostError::none ? LookupAnswer::found
                                    : LookupAnswer::failed;
  }
};

}  // namespace

HostError openEntry(int directory, const EntryName& name, Lookup lookup,
                    int flags, FailedName role, int& fd,
                    std::string* spelling) {
  OpenedDirectory entries(directory, flags, role);
  std::string entry;
  const LookupAnswer answer = findEntry(entries, name, lookup, entry);
  // tryExactly leaves failure_ unset for a missing name, so the error is built from ENOENT and the
  // role.
  if (answer == LookupAnswer::notFound) return hostErrorOf(ENOENT, role);
  if (answer == LookupAnswer::failed) return entries.failure_;
  // The entry can vanish between the scan and this open, which is then reported like any other
  // failed open.
  if (!entries.opened_.valid()) {
    entries.opened_.reset(::openat(directory, entry.c_str(), flags));
    if (!entries.opened_.valid()) return hostErrorOf(errno, role);
  }
  // Releasing hands the descriptor to the caller; otherwise the destructor of entries would close
  // it. Both outputs are written only on success.
  fd = entries.opened_.release();
  if (spelling != nullptr) *spelling = std::move(entry);
  return HostError::none;
}

}  // namespace vortelin
