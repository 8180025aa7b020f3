#include "host/entry_search.h"

#include <cstring>

#include "host/dos_case.h"
#include "host/dos_path.h"

namespace vortelin {
namespace {

// Whether the NUL-ended `entry` equals `wanted` without regard to case.
bool matchesIgnoringCase(const char* entry, std::string_view wanted) {
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    // An entry shorter than `wanted` ends in NUL, which no byte of a
    // reachable name equals, so the loop never reads beyond it.
    if (upperCaseOf(entry[i]) != upperCaseOf(wanted[i])) {
      return false;
    }
  }
  return entry[wanted.size()] == '\0';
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

HostError findEntry(DirectoryEntries& directory, std::string_view part,
                    Lookup lookup, std::string& entry) {
  const std::string_view name = entryNameOf(part);
  if (name.find_first_of(std::string_view("/\0", 2)) !=
      std::string_view::npos) {
    return HostError::notFound;
  }
  // A name too long for any entry may still be found by its short form.
  if (canNameEntry(name)) {
    const std::string spelled(name);
    const HostError error = directory.tryExactly(spelled);
    if (error == HostError::none) {
      entry = spelled;
      return HostError::none;
    }
    if (error != HostError::notFound) return error;
  }
  const std::string shortForm =
      lookup == Lookup::open ? dosShortForm(name) : std::string();
  EntrySearch search(name, shortForm);
  EntrySearch* const searches[] = {&search};
  if (HostError error = directory.scan(searches); error != HostError::none) {
    return error;
  }
  // The exact spelling can only be found here as an entry that cannot be
  // used, such as a dangling symbolic link: it stays missing.
  if (!search.found() || search.match() == name) return HostError::notFound;
  entry = std::string(search.match());
  return HostError::none;
}

}  // namespace vortelin
