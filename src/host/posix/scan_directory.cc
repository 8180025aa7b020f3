#include "host/posix/scan_directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "dos/dos_path.h"
#include "host/posix/unique_fd.h"

namespace vortelin {
namespace {

// Large enough that a directory of a million entries takes about a
// thousand reads; small enough for the stack.
constexpr std::size_t scanBufferSize = 32 * 1024;

// A directory this large (as its size reports it) takes longer to read than
// asking for up to mostSpellings names one by one; a smaller one is read.
constexpr off_t largeDirectorySize = 64 * 1024;
constexpr unsigned mostSpellings = 64;

// The number of spellings of `name` that differ only in the case of a-z.
unsigned long spellingsOf(std::string_view name) {
  const auto letters = std::ranges::count_if(name, isCaseLetter);
  return letters >= 32 ? ~0UL : 1UL << letters;
}

// Offers the searches each spelling of their names that exists in
// `directory`. Every entry that a search can match is one of them, so the
// searches end as a full reading would leave them.
HostError probeSpellings(int directory,
                         std::span<EntrySearch* const> searches) {
  for (EntrySearch* search : searches) {
    for (std::string_view wanted : search->wanted()) {
      if (wanted.empty()) continue;
      for (unsigned long variant = 0; variant < spellingsOf(wanted);
           ++variant) {
        const std::string spelling = caseSpelling(wanted, variant);
        struct stat status;
        if (::fstatat(directory, spelling.c_str(), &status,
                      AT_SYMLINK_NOFOLLOW) == 0) {
          for (EntrySearch* each : searches) each->consider(spelling.c_str());
        } else if (errno != ENOENT) {
          return hostErrorOf(errno, FailedName::directory);
        }
      }
    }
  }
  return HostError::none;
}

// Whether asking for each spelling is the cheaper way to search `directory`.
bool worthProbing(int directory, std::span<EntrySearch* const> searches) {
  unsigned long spellings = 0;
  for (const EntrySearch* search : searches) {
    for (std::string_view wanted : search->wanted()) {
      if (!wanted.empty()) spellings += spellingsOf(wanted);
    }
  }
  if (spellings > mostSpellings) return false;
  struct stat status;
  return ::fstatat(directory, ".", &status, 0) == 0 &&
         status.st_size >= largeDirectorySize;
}

}  // namespace

HostError scanDirectory(int directory, std::span<EntrySearch* const> searches) {
  if (worthProbing(directory, searches)) {
    return probeSpellings(directory, searches);
  }
  return readDirectory(directory, [searches](const char* name) {
    for (EntrySearch* search : searches) search->consider(name);
    return !std::ranges::all_of(searches, &EntrySearch::settled);
  });
}

HostError readDirectory(int directory,
                        const std::function<bool(const char* name)>& each) {
  // A description of its own, so that the reading starts at the beginning.
  UniqueFd listing(
      ::openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // A listing that fails is told as such, whatever the operation it was
  // for: a rename that could not read its directory made no rename call.
  if (!listing.valid()) {
    return hostErrorOf(errno, FailedName::directory)
        .madeBy(HostError::Call::listing);
  }
  alignas(dirent64) char buffer[scanBufferSize];
  for (;;) {
    const ssize_t length = ::getdents64(listing.get(), buffer, sizeof buffer);
    if (length == 0) return HostError::none;
    if (length < 0) {
      if (errno == EINTR) continue;
      return hostErrorOf(errno, FailedName::directory)
          .madeBy(HostError::Call::listing);
    }
    for (ssize_t offset = 0; offset < length;) {
      const auto* entry = reinterpret_cast<const dirent64*>(buffer + offset);
      if (!each(entry->d_name)) return HostError::none;
      offset += entry->d_reclen;
    }
  }
}

}  // namespace vortelin
