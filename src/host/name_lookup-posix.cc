#include "host/name_lookup-posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "host/unique_fd-posix.h"

namespace vortelin {
namespace {

// Large enough that a directory of a million entries takes about a
// thousand reads; small enough for the stack.
constexpr std::size_t scanBufferSize = 32 * 1024;

// A directory this large (as its size reports it) takes longer to read than
// asking for up to mostSpellings names one by one; a smaller one is read.
constexpr off_t largeDirectorySize = 64 * 1024;
constexpr unsigned mostSpellings = 64;

constexpr unsigned char foldCase(unsigned char c) {
  return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

// Whether the NUL-ended `entry` equals `wanted` without regard to case.
bool matchesIgnoringCase(const char* entry, std::string_view wanted) {
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    // An entry shorter than `wanted` ends in NUL, which no byte of a
    // reachable name equals, so the loop never reads beyond it.
    if (foldCase(static_cast<unsigned char>(entry[i])) !=
        foldCase(static_cast<unsigned char>(wanted[i]))) {
      return false;
    }
  }
  return entry[wanted.size()] == '\0';
}

bool isLetter(char c) { return foldCase(c) >= 'A' && foldCase(c) <= 'Z'; }

// The number of spellings of `name` that differ only in the case of a-z.
unsigned long spellingsOf(std::string_view name) {
  const auto letters = std::ranges::count_if(name, isLetter);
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
      std::string spelling(wanted);
      for (unsigned long variant = 0; variant < spellingsOf(wanted);
           ++variant) {
        unsigned long bits = variant;
        for (char& c : spelling) {
          if (!isLetter(c)) continue;
          c = static_cast<char>((bits & 1) ? (foldCase(c) | 0x20)
                                           : foldCase(c));
          bits >>= 1;
        }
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

bool canNameEntry(std::string_view name) {
  return !name.empty() && name.size() <= NAME_MAX &&
         name.find_first_of(std::string_view("/\0", 2)) ==
             std::string_view::npos;
}

EntrySearch::Best::Best(std::string_view wanted)
    : wanted(wanted), reachable(canNameEntry(wanted)) {}

void EntrySearch::Best::consider(const char* entry) {
  if (!reachable || exact || !matchesIgnoringCase(entry, wanted)) return;
  const bool spelledExactly =
      std::memcmp(entry, wanted.data(), wanted.size()) == 0;
  if (spelledExactly || !found ||
      std::memcmp(entry, spelling.data(), wanted.size()) < 0) {
    std::memcpy(spelling.data(), entry, wanted.size());
  }
  found = true;
  exact = spelledExactly;
}

EntrySearch::EntrySearch(std::string_view name, std::string_view shortForm)
    : name_(name), shortForm_(shortForm) {
  if (shortForm.empty()) shortForm_.reachable = false;
}

void EntrySearch::consider(const char* entry) {
  name_.consider(entry);
  shortForm_.consider(entry);
}

std::array<std::string_view, 2> EntrySearch::wanted() const {
  const auto reachable = [](const Best& best) {
    return best.reachable ? best.wanted : std::string_view();
  };
  return {reachable(name_), reachable(shortForm_)};
}

std::string_view EntrySearch::match() const {
  const Best& best = name_.found ? name_ : shortForm_;
  return std::string_view(best.spelling.data(), best.wanted.size());
}

HostError scanDirectory(int directory, std::span<EntrySearch* const> searches) {
  if (worthProbing(directory, searches)) {
    return probeSpellings(directory, searches);
  }
  UniqueFd listing(
      ::openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!listing.valid()) return hostErrorOf(errno, FailedName::directory);
  alignas(dirent64) char buffer[scanBufferSize];
  for (;;) {
    const ssize_t length = ::getdents64(listing.get(), buffer, sizeof buffer);
    if (length == 0) return HostError::none;
    if (length < 0) {
      if (errno == EINTR) continue;
      return hostErrorOf(errno, FailedName::directory);
    }
    for (ssize_t offset = 0; offset < length;) {
      const auto* entry = reinterpret_cast<const dirent64*>(buffer + offset);
      for (EntrySearch* search : searches) search->consider(entry->d_name);
      offset += entry->d_reclen;
    }
    if (std::ranges::all_of(searches, &EntrySearch::settled)) {
      return HostError::none;
    }
  }
}

HostError openEntry(int directory, std::string_view name,
                    std::string_view shortForm, int flags, FailedName role,
                    int& fd) {
  if (name.find_first_of(std::string_view("/\0", 2)) !=
      std::string_view::npos) {
    return hostErrorOf(ENOENT, role);
  }
  // A name too long for any entry may still be found by its short form.
  if (canNameEntry(name)) {
    const std::string spelled(name);
    fd = ::openat(directory, spelled.c_str(), flags);
    if (fd >= 0) return HostError::none;
    if (errno != ENOENT) return hostErrorOf(errno, role);
  }

  EntrySearch search(name, shortForm);
  EntrySearch* const searches[] = {&search};
  if (HostError error = scanDirectory(directory, searches);
      error != HostError::none) {
    return error;
  }
  // The exact spelling can only be found here as an entry that open()
  // cannot follow, such as a dangling symbolic link: it stays missing.
  if (!search.found() || search.match() == name) {
    return hostErrorOf(ENOENT, role);
  }
  const std::string found(search.match());
  fd = ::openat(directory, found.c_str(), flags);
  return fd >= 0 ? HostError::none : hostErrorOf(errno, role);
}

}  // namespace vortelin
