#include "dos/dos_path.h"

namespace vortelin {
namespace {

// Characters DOS refuses in a name, besides codes below 0x20 and from 0x7F.
constexpr std::string_view forbiddenCharacters = "\"+,:;<=>[]|";
constexpr std::string_view wildcards = "*?";

// Whether `name` can be the name of an entry at all.
bool canNameEntry(std::string_view name) {
  return !name.empty() && name.size() <= NAME_MAX &&
         name.find_first_of(std::string_view("/\0", 2)) ==
             std::string_view::npos;
}

bool isSeparator(char c) { return c == '\\' || c == '/'; }

bool acceptable(char c) {
  const auto code = static_cast<unsigned char>(c);
  return code >= 0x20 && code < 0x7F &&
         forbiddenCharacters.find(c) == std::string_view::npos &&
         wildcards.find(c) == std::string_view::npos;
}

// The full form of one part, upper case, with a period put in before the
// ninth character of a base name longer than eight, written to the empty
// `full`. The fault when the part holds a second period: one of its own
// (secondPeriod), or one after a base name longer than eight characters
// (longBase).
NameFault fullPartOf(std::string_view part, std::string& full) {
  for (char c : part) full += upperCaseOf(c);
  const std::size_t baseLength = std::min(part.find('.'), part.size());
  const bool hasPeriod = baseLength < part.size();
  if (baseLength > maxBaseLength) {
    full.insert(maxBaseLength, 1, '.');
    return hasPeriod ? NameFault::longBase : NameFault::none;
  }
  return hasPeriod && part.find('.', baseLength + 1) != std::string_view::npos
             ? NameFault::secondPeriod
             : NameFault::none;
}

}  // namespace

std::string caseSpelling(std::string_view name, unsigned long lowered) {
  std::string spelling(name);
  for (char& c : spelling) {
    if (!isCaseLetter(c)) continue;
    c = upperCaseOf(c);
    if (lowered & 1) c = static_cast<char>(c - 'A' + 'a');
    lowered >>= 1;
  }
  return spelling;
}

std::string_view entryNameOf(std::string_view part) {
  if (part.size() >= 2 && part.back() == '.' &&
      part.find('.') == part.size() - 1) {
    part.remove_suffix(1);
  }
  return part;
}

std::string dosShortForm(std::string_view part) {
  const std::string_view base = part.substr(0, part.find('.'));
  // The extension with its period; a period alone is no extension.
  const std::string_view extension = part.substr(base.size());
  if (base.size() <= maxBaseLength &&
      extension.size() <= 1 + maxExtensionLength) {
    return {};
  }
  std::string shortForm(base.substr(0, maxBaseLength));
  if (extension.size() > 1) {
    shortForm += extension.substr(0, 1 + maxExtensionLength);
  }
  return shortForm;
}

EntryName::EntryName(std::string_view part)
    : text(entryNameOf(part)),
      nameable(canNameEntry(text)),
      shortForm(dosShortForm(text)) {}

DosPath parseDosPath(std::string_view whole) {
  // A NUL ends the name for the host; DOS's checks see it as a character.
  const std::string_view name = whole.substr(0, whole.find('\0'));
  DosPath path;
  path.name = std::string(name);
  std::string_view rest = name;
  if (rest.size() >= 2 && rest[1] == ':') {
    path.drive = upperCaseOf(rest[0]);
    rest.remove_prefix(2);
  }
  path.rooted = !rest.empty() && isSeparator(rest.front());
  path.endsAtDirectory = rest.empty() || isSeparator(rest.back());

  // The checks in DOS's order; the first that fails is the verdict. The
  // parts are kept even so: a name can be looked for whatever its verdict.
  const auto fail = [&path](NameVerdict verdict, NameFault fault, char c = 0) {
    if (path.verdict != NameVerdict::ok) return;
    path.verdict = verdict;
    path.fault = fault;
    path.faultCharacter = c;
  };
  if (!path.rooted && !isHostDrive(path.drive)) {
    fail(NameVerdict::noCurrentDirectory, NameFault::otherDrive);
  }
  for (char c : whole.substr(name.size() - rest.size())) {
    if (!isSeparator(c) && !acceptable(c)) {
      fail(NameVerdict::badName,
           wildcards.find(c) == std::string_view::npos ? NameFault::character
                                                       : NameFault::wildcard,
           c);
    }
  }
  std::size_t start = 0;
  while (start <= rest.size()) {
    std::size_t end = start;
    while (end < rest.size() && !isSeparator(rest[end])) ++end;
    const std::string_view part = rest.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!path.parts.empty()) {
        path.parts.pop_back();
      } else if (path.rooted) {
        path.climbsAboveRoot = true;
        fail(NameVerdict::badName, NameFault::aboveRoot);
      } else {
        ++path.climbs;
      }
      continue;
    }
    if (part.starts_with("..")) {
      fail(NameVerdict::badName, NameFault::dotDotPart);
    }
    std::string full;
    if (const NameFault fault = fullPartOf(part, full);
        fault != NameFault::none) {
      fail(NameVerdict::badName, fault);
    }
    path.parts.emplace_back(std::string(part), std::move(full));
  }
  if (fullFormText(path).size() > maxFullNameLength) {
    fail(NameVerdict::badName, NameFault::tooLong);
  }
  return path;
}

std::string fullFormText(const DosPath& path) {
  std::string text{path.drive, ':'};
  for (const DosPart& part : path.parts) {
    text += '\\';
    text += part.full;
  }
  if (path.parts.empty()) text += '\\';
  return text;
}

EntrySearch::EntrySearch(std::string_view name, std::string_view shortForm)
    : name_{name, canNameEntry(name)},
      shortForm_{shortForm, canNameEntry(shortForm)} {}

EntrySearch::EntrySearch(const EntryName& name, Lookup lookup)
    : EntrySearch(name.text, lookup == Lookup::open
                                 ? std::string_view(name.shortForm)
                                 : std::string_view()) {}

void EntrySearch::Best::consider(std::string_view entry) {
  if (!reachable || exact || !sameWithoutCase(entry, wanted)) return;
  const bool spelledExactly = entry == wanted;
  if (spelledExactly || !found ||
      entry < std::string_view(spelling.data(), entry.size())) {
    entry.copy(spelling.data(), entry.size());
  }
  found = true;
  exact = spelledExactly;
}

void EntrySearch::consider(const char* entry) {
  const std::string_view spelled(entry);
  name_.consider(spelled);
  shortForm_.consider(spelled);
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
