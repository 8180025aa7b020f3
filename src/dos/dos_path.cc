#include "dos/dos_path.h"

#include "dos/dos_case.h"

namespace vortelin {
namespace {

// Characters DOS refuses in a name, besides codes below 0x20 and from 0x7F.
constexpr std::string_view forbiddenCharacters = "\"+,:;<=>[]|";
constexpr std::string_view wildcards = "*?";

bool isSeparator(char c) { return c == '\\' || c == '/'; }

bool acceptable(char c) {
  const auto code = static_cast<unsigned char>(c);
  return code >= 0x20 && code < 0x7F &&
         forbiddenCharacters.find(c) == std::string_view::npos &&
         wildcards.find(c) == std::string_view::npos;
}

// The full form of one part, upper case, with a period put in before a
// ninth character of the name. The fault when the part holds a second
// period: one of its own (secondPeriod), or one after a base name longer
// than eight characters (longBase).
NameFault fullPartOf(std::string_view part, std::string& full) {
  std::size_t baseLength = 0;
  bool hasPeriod = false;
  bool periodPutIn = false;
  NameFault fault = NameFault::none;
  for (char c : part) {
    if (c != '.' && !hasPeriod && baseLength == maxBaseLength) {
      full += '.';
      hasPeriod = true;
      periodPutIn = true;
    }
    if (c == '.') {
      if (hasPeriod && fault == NameFault::none) {
        fault = periodPutIn ? NameFault::longBase : NameFault::secondPeriod;
      }
      hasPeriod = true;
    } else if (!hasPeriod) {
      ++baseLength;
    }
    full += upperCaseOf(c);
  }
  return fault;
}

std::size_t countedLength(const DosPath& path) {
  std::size_t length = 2;  // the drive and its colon
  for (const DosPart& part : path.parts) length += 1 + part.full.size();
  if (path.parts.empty()) ++length;  // the root's "\"
  return length;
}

}  // namespace

DosPath parseDosPath(std::string_view whole) {
  // A NUL ends the name for the host; DOS's checks see it as a character.
  const std::string_view name = whole.substr(0, whole.find('\0'));
  DosPath path;
  path.name = std::string(name);
  std::string_view rest = name;
  path.drive = hostDrive;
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
  if (countedLength(path) > maxFullNameLength) {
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

}  // namespace vortelin
