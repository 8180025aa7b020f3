/*
 * Keeps the best entry seen so far for a name and, separately, for its short form, while directory
 * entries are fed in one by one. The choice between the two waits until match(), so the order of
 * the entries does not matter. Names are held as views, so their text must outlive the search.
 */
#include "dos/entry_search.h"

#include <cstring>

#include "dos/dos_case.h"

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
  // Without this test a longer entry would match by its beginning, as "A.PKTX" would for "A.PKT".
  return entry[wanted.size()] == '\0';
}

}  // namespace

EntrySearch::Best::Best(std::string_view wanted)
    : Best(wanted, canNameEntry(wanted)) {}

EntrySearch::Best::Best(std::string_view wanted, bool reachable)
    : wanted(wanted), reachable(reachable) {}

void EntrySearch::Best::consider(const char* entry) {
  // An unreachable name must stop here: the comparison relies on its having no NUL, and the copy
  // below on its fitting into spelling.
  if (!reachable || exact || !matchesIgnoringCase(entry, wanted)) return;
  const bool spelledExactly =
      std::memcmp(entry, wanted.data(), wanted.size()) == 0;
  // An exact spelling replaces even a bytewise smaller variant: "Outbound.Pkt" takes over from
  // "OUTBOUND.PKT".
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

EntrySearch::EntrySearch(const EntryName& name, Lookup lookup)
    : name_(name.text, name.nameable),
      shortForm_(lookup == Lookup::open ? std::string_view(name.shortForm)
                                        : std::string_view()) {
  if (lookup != Lookup::open || name.shortForm.empty()) {
    shortForm_.reachable = false;
  }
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

}  // namespace vortelin
