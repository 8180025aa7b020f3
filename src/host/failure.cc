#include "host/failure.h"

namespace vortelin {
namespace {

std::string pathOfParts(const DosPath& name, std::size_t count,
                        Spelling spelling) {
  std::string path;
  if (!isHostDrive(name.drive)) path = std::string{name.drive, ':'};
  if (name.rooted) path += '/';
  for (std::size_t i = 0; i < name.climbs; ++i) path += "../";
  for (std::size_t i = 0; i < count; ++i) {
    path +=
        spelling == Spelling::given ? name.parts[i].given : name.parts[i].full;
    if (i + 1 < count) path += '/';
  }
  if (path.empty()) return ".";
  // Climbs without a part after them name a directory: no slash at the end.
  if (count == 0 && name.climbs > 0) path.pop_back();
  return path;
}

}  // namespace

std::string linuxPathOf(const DosPath& name, Spelling spelling) {
  return pathOfParts(name, name.parts.size(), spelling);
}

std::string linuxDirectoryOf(const DosPath& name, Spelling spelling) {
  return pathOfParts(name, name.parts.empty() ? 0 : name.parts.size() - 1,
                     spelling);
}

}  // namespace vortelin
