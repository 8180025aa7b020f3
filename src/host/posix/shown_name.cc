#include "host/posix/shown_name.h"

#include <fcntl.h>

#include "host/posix/lookup.h"

namespace vortelin {
namespace {

// Set once, before the run starts; read only afterwards.
std::string& shownFrom() {
  static std::string directory;
  return directory;
}

std::string orWorking(const std::string& path) {
  return path.empty() ? "." : path;
}

}  // namespace

void showNamesFrom(std::string directory) {
  shownFrom() = std::move(directory);
}

ShownName shownNameOf(const DosPath& name, Spelling spelling, LastPart last) {
  const Lookup lookup =
      spelling == Spelling::given ? Lookup::open : Lookup::rename;
  ShownName shown;
  if (!isHostDrive(name.drive)) {
    shown.path = linuxPathOf(name, spelling);
    return shown;
  }
  std::string path = name.rooted ? "/" : shownFrom();
  for (std::size_t i = 0; i < name.climbs; ++i) appendPathPart(path, "..");
  UniqueFd directory;
  // Once a part cannot be found (or its directory not read), the rest is
  // shown as the name spells it.
  bool onDisk = openStartOf(name, directory) == HostError::none;
  const std::size_t directories = directoryParts(name);
  for (std::size_t i = 0; i < name.parts.size(); ++i) {
    const EntryName& entry = name.parts[i].entry(lookup);
    const bool isDirectory = i < directories;
    std::string spelled;
    UniqueFd opened;
    bool found = false;
    const bool lookedUp = isDirectory || last == LastPart::asListed;
    // A part that no entry can be spelled as names no directory.
    bool missing = onDisk && isDirectory && !entry.nameable;
    if (onDisk && entry.nameable && lookedUp) {
      // A directory is taken as the lookup takes it, so that a link that a
      // privileged run does not follow is not followed to name it either:
      // what lies behind is shown as the name spells it.
      const HostError error =
          isDirectory ? openDirectoryPart(atDescriptor(directory), entry,
                                          lookup, opened, spelled)
                      : openEntry(atDescriptor(directory), entry, lookup,
                                  O_PATH | O_NOFOLLOW | O_CLOEXEC,
                                  FailedName::file, opened, &spelled);
      found = error == HostError::none;
      missing = isDirectory && (error == HostError::pathNotFound ||
                                error == HostError::notFound);
    }
    if (missing) {
      shown.missing = "no directory " + entry.text + " in " + orWorking(path);
    }
    if (!found) onDisk = false;
    appendPathPart(path, found                         ? spelled
                         : spelling == Spelling::given ? name.parts[i].given
                                                       : name.parts[i].full);
    if (found) directory = std::move(opened);
  }
  shown.path = orWorking(path);
  return shown;
}

std::string shownDirectoryOf(const DosPath& name, Spelling spelling) {
  if (name.parts.empty()) return shownNameOf(name, spelling).path;
  DosPath directory = name;
  directory.parts.pop_back();
  directory.endsAtDirectory = true;
  return shownNameOf(directory, spelling).path;
}

}  // namespace vortelin
