#include "host/rename_stash-posix.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <set>

#include "host/dos_case.h"
#include "host/host_error-posix.h"

namespace vortelin {
namespace {

// The letters of a name whose case a spelling for giving back may turn: as
// many as an 8.3 name has, for up to 2046 spellings.
constexpr std::size_t kMostLetters = 11;

// How often open() begins again after the stash or its lock file was
// removed by the run that held the lock before.
constexpr int kOpenAttempts = 100;

bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Reads a number at the front of `text` and the '-' behind it.
bool takeNumber(std::string_view& text, unsigned long long& number) {
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end == text.data() ||
      end == text.data() + text.size() || *end != '-') {
    return false;
  }
  text.remove_prefix(static_cast<std::size_t>(end - text.data()) + 1);
  return true;
}

// A name of a file held in the stash, taken apart.
struct HeldName {
  char stage = 0;  // 'c' or 'l'
  unsigned long long serial = 0;
  unsigned long long links = 0;  // 'l' only
  std::string_view entry;
};

bool parseHeldName(std::string_view name, HeldName& held) {
  if (name.empty() || (name[0] != 'c' && name[0] != 'l')) return false;
  held.stage = name[0];
  name.remove_prefix(1);
  if (!takeNumber(name, held.serial)) return false;
  if (held.stage == 'l' && !takeNumber(name, held.links)) return false;
  held.entry = name;
  return !name.empty();
}

}  // namespace

bool linkUnsupported(int error) {
  return error == EPERM || error == EOPNOTSUPP || error == EMLINK;
}

std::vector<std::string> putBackNames(std::string_view entry) {
  // Spellings that differ in the first kMostLetters letters only.
  const auto letters = std::min<std::size_t>(
      static_cast<std::size_t>(std::ranges::count_if(entry, isCaseLetter)),
      kMostLetters);
  std::vector<std::string> names;
  for (unsigned long mask = 1; mask < (1ul << letters); ++mask) {
    std::string name = caseSpelling(entry, mask);
    const bool someLower =
        std::ranges::any_of(name, [](char c) { return c >= 'a' && c <= 'z'; });
    const bool someUpper =
        std::ranges::any_of(name, [](char c) { return c >= 'A' && c <= 'Z'; });
    if (someLower && someUpper) names.push_back(std::move(name));
  }
  // Too few letters for mixed case: only the name itself is left.
  if (names.empty()) names.emplace_back(entry);
  return names;
}

RenameStash::RenameStash(int directory, RenameCalls& calls)
    : directory_(directory), calls_(calls) {}

RenameStash::~RenameStash() {
  if (!lock_.valid()) return;
  // Emptied while the lock is held, so that a run waiting for the lock of
  // the file removed here sees it gone and begins again (stillStanding).
  // Without memory for the listing it stays, as after a kill.
  try {
    std::vector<std::string> names;
    if (calls_.entries(stash_.get(), names) == 0 &&
        names == std::vector<std::string>{lockName} &&
        calls_.unlink(stash_.get(), lockName) == 0) {
      calls_.removeDirectory(directory_, directoryName);
    }
  } catch (...) {
  }
  calls_.close(lock_.release());  // releases the lock
}

HostError RenameStash::open() {
  for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
    if (calls_.makeDirectory(directory_, directoryName) != 0 &&
        errno != EEXIST) {
      return hostErrorOf(errno);
    }
    UniqueFd stash(calls_.openDirectory(directory_, directoryName));
    if (!stash.valid()) {
      if (errno == ENOENT) continue;  // removed by the run before
      return hostErrorOf(errno);
    }
    UniqueFd lock(calls_.openLockFile(stash.get(), lockName));
    if (!lock.valid()) {
      if (errno == ENOENT) continue;
      return hostErrorOf(errno);
    }
    if (calls_.lock(lock.get()) != 0) return hostErrorOf(errno);
    if (!stillStanding(stash.get(), lock.get())) continue;
    stash_ = std::move(stash);
    lock_ = std::move(lock);
    return HostError::none;
  }
  return HostError::sharingOrLock;
}

// Whether the lock just taken is on the lock file that stands in the stash
// that stands in the directory: the run that held it before may have
// removed both while this one waited.
bool RenameStash::stillStanding(int stash, int lock) {
  struct stat openStash, namedStash, openLock, namedLock;
  return calls_.statusOf(stash, openStash) == 0 &&
         calls_.status(directory_, directoryName, namedStash) == 0 &&
         sameFile(openStash, namedStash) &&
         calls_.statusOf(lock, openLock) == 0 &&
         calls_.status(stash, lockName, namedLock) == 0 &&
         sameFile(openLock, namedLock);
}

void RenameStash::recover() {
  std::vector<std::string> names;
  if (calls_.entries(stash_.get(), names) != 0) return;
  for (const std::string& name : names) {
    HeldName held;
    if (!parseHeldName(name, held)) continue;  // not ours: left alone
    struct stat status;
    if (calls_.status(stash_.get(), name.c_str(), status) != 0) continue;
    std::string current = name;
    if (held.stage == 'c') {
      // Staged first, so that a kill while it is put back leaves a file
      // whose link count tells whether it got its name there.
      current = stagedName(held.entry, status.st_nlink);
      if (calls_.rename(stash_.get(), name.c_str(), stash_.get(),
                        current.c_str()) != 0) {
        continue;
      }
      held.links = status.st_nlink;
    } else if (status.st_nlink > held.links) {
      // Linked to its new name, or back, before the run ended.
      calls_.unlink(stash_.get(), name.c_str());
      continue;
    }
    putBack(current, held.entry, static_cast<nlink_t>(held.links));
  }
}

std::string RenameStash::claimName(std::string_view entry) {
  return freeName('c', std::string(entry));
}

std::string RenameStash::stagedName(std::string_view entry, nlink_t links) {
  return freeName('l', std::to_string(links) + "-" + std::string(entry));
}

// "<stage><k>-<rest>" with a <k> that no file in the stash has. Only the
// holder of the lock adds files there, so the name stays free.
std::string RenameStash::freeName(char stage, const std::string& rest) {
  std::set<unsigned long long> serials;
  std::vector<std::string> names;
  if (calls_.entries(stash_.get(), names) == 0) {
    for (const std::string& name : names) {
      HeldName held;
      if (parseHeldName(name, held)) serials.insert(held.serial);
    }
  }
  unsigned long long serial = 1;
  while (serials.contains(serial)) ++serial;
  return stage + std::to_string(serial) + "-" + rest;
}

bool RenameStash::dropOnceElsewhere(const std::string& name, nlink_t links,
                                    int directory, const char* linked) {
  struct stat held, there;
  if (calls_.status(stash_.get(), name.c_str(), held) != 0) return false;
  const bool standsThere =
      calls_.status(directory, linked, there) == 0 && sameFile(held, there);
  if (!standsThere && held.st_nlink <= links) return false;
  calls_.unlink(stash_.get(), name.c_str());
  return true;
}

HostError RenameStash::putBack(const std::string& name, std::string_view entry,
                               nlink_t links) {
  const std::vector<std::string> names = putBackNames(entry);
  bool linksWork = true;
  for (const std::string& back : names) {
    if (calls_.link(stash_.get(), name.c_str(), directory_, back.c_str()) ==
        0) {
      if (dropOnceElsewhere(name, links, directory_, back.c_str())) {
        return HostError::none;
      }
      continue;  // replaced there at once: the file is still only here
    }
    if (errno == EEXIST) continue;
    if (linkUnsupported(errno)) {
      linksWork = false;
      break;
    }
    return hostErrorOf(errno);
  }
  if (linksWork) return HostError::alreadyExists;

  // Without links: a rename onto one of those names that nobody holds,
  // which none but a run holding the lock gives to a file.
  for (const std::string& back : names) {
    struct stat status;
    if (calls_.status(directory_, back.c_str(), status) == 0) continue;
    if (errno != ENOENT) return hostErrorOf(errno);
    if (calls_.rename(stash_.get(), name.c_str(), directory_, back.c_str()) ==
        0) {
      return HostError::none;
    }
    return hostErrorOf(errno);
  }
  return HostError::alreadyExists;
}

}  // namespace vortelin
