#include "driver/full_name.h"

#include <algorithm>
#include <vector>

namespace vortelin {
namespace {

// Characters DOS refuses in a name, besides codes below 0x20 and from 0x7F.
constexpr std::string_view forbiddenCharacters = "\"+,:;<=>[]|";
constexpr std::string_view wildcards = "*?";
constexpr std::string_view separators = "\\/";
constexpr std::size_t maxBaseLength = 8;

char upperCase(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool acceptable(char c) {
  const auto code = static_cast<unsigned char>(c);
  return code >= 0x20 && code < 0x7F &&
         forbiddenCharacters.find(c) == std::string_view::npos &&
         wildcards.find(c) == std::string_view::npos;
}

// The path being built: its parts from the root, of which the first
// `inherited` came from the current directory.
struct Parts {
  std::vector<std::string> names;
  std::size_t inherited = 0;
};

// Splits the host's directory ("/a/b") into parts as they stand.
void addHostDirectory(std::string_view directory, Parts& parts) {
  std::size_t start = 0;
  while (start < directory.size()) {
    std::size_t end = directory.find('/', start);
    if (end == std::string_view::npos) end = directory.size();
    if (end > start) {
      parts.names.emplace_back(directory.substr(start, end - start));
    }
    start = end + 1;
  }
  parts.inherited = parts.names.size();
}

// Adds one part of the name (the text between two separators) to `parts`;
// false when it makes the name bad.
bool addPart(std::string_view part, Parts& parts) {
  if (part.empty() || part == ".") return true;
  if (part == "..") {
    if (parts.names.empty()) return false;
    parts.names.pop_back();
    parts.inherited = std::min(parts.inherited, parts.names.size());
    return true;
  }
  if (part.starts_with("..")) return false;
  std::string full;
  std::size_t baseLength = 0;
  bool hasPeriod = false;
  for (char c : part) {
    if (c != '.' && !hasPeriod && baseLength == maxBaseLength) {
      full += '.';
      hasPeriod = true;
    }
    if (c == '.') {
      if (hasPeriod) return false;
      hasPeriod = true;
    } else if (!hasPeriod) {
      ++baseLength;
    }
    full += upperCase(c);
  }
  parts.names.push_back(std::move(full));
  return true;
}

// The length of the full form written out as "C:\A\B", with the parts of
// the current directory left out, as if it were the root.
std::size_t countedLength(const Parts& parts) {
  std::size_t length = 2;  // the drive and its colon
  for (std::size_t i = parts.inherited; i < parts.names.size(); ++i) {
    length += 1 + parts.names[i].size();
  }
  if (parts.inherited == parts.names.size()) ++length;  // the root's "\"
  return length;
}

FullName failed(ErrorCode code) { return FullName{code, {}}; }

FullName resolve(std::string_view name, char currentDrive,
                 const CurrentDirectoryOf& currentDirectoryOf) {
  char drive = currentDrive;
  std::string_view rest = name;
  if (rest.size() >= 2 && rest[1] == ':') {
    drive = upperCase(rest[0]);
    rest.remove_prefix(2);
  }
  Parts parts;
  if (rest.empty() || separators.find(rest.front()) == std::string_view::npos) {
    std::optional<std::string> directory = currentDirectoryOf(drive);
    if (!directory) return failed(errc::deviceUnavailable);
    addHostDirectory(*directory, parts);
  }
  for (char c : rest) {
    if (separators.find(c) == std::string_view::npos && !acceptable(c)) {
      return failed(errc::badFileName);
    }
  }
  std::size_t start = 0;
  while (start <= rest.size()) {
    std::size_t end = rest.find_first_of(separators, start);
    if (end == std::string_view::npos) end = rest.size();
    if (!addPart(rest.substr(start, end - start), parts)) {
      return failed(errc::badFileName);
    }
    start = end + 1;
  }
  if (countedLength(parts) > maxFullNameLength) {
    return failed(errc::badFileName);
  }
  return FullName{0, FullPath{drive, std::move(parts.names)}};
}

bool sameText(std::string_view a, std::string_view b) {
  return std::ranges::equal(
      a, b, [](char x, char y) { return upperCase(x) == upperCase(y); });
}

// Whether two full forms name the same file; the host looks names up
// without regard to the case of a-z, so neither does this.
bool samePath(const FullPath& a, const FullPath& b) {
  return a.drive == b.drive && std::ranges::equal(a.parts, b.parts, sameText);
}

}  // namespace

FullName fullName(std::string_view name, char currentDrive,
                  const CurrentDirectoryOf& currentDirectoryOf,
                  std::span<const std::string> openNames) {
  FullName full = resolve(name, currentDrive, currentDirectoryOf);
  if (full.failure != 0) return full;
  for (const std::string& open : openNames) {
    const FullName held = resolve(open, currentDrive, currentDirectoryOf);
    if (held.failure == 0 && samePath(held.path, full.path)) {
      return failed(errc::fileAlreadyOpen);
    }
  }
  return full;
}

}  // namespace vortelin
