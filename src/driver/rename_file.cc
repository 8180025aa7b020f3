#include "driver/rename_file.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "driver/full_name.h"
#include "services/error_number_for.h"

namespace vortelin {

void renameFile(FileSystem& files, const Text& oldName, const Text& newName) {
  // Both names of a rename usually need the same current directory: ask
  // the host for it once.
  std::optional<std::pair<char, std::optional<std::string>>> asked;
  const CurrentDirectoryOf directoryOf =
      [&files, &asked](char drive) -> std::optional<std::string> {
    if (!asked || asked->first != drive) {
      std::string directory;
      asked.emplace(drive, std::nullopt);
      if (files.currentDirectory(drive, directory) == HostError::none) {
        asked->second = std::move(directory);
      }
    }
    return asked->second;
  };
  const std::vector<std::string> openNames = files.openNames();
  const FullName from = fullName(oldName, currentDrive, directoryOf, openNames);
  if (from.failure != 0) raise(from.failure);
  const FullName to = fullName(newName, currentDrive, directoryOf, openNames);
  if (to.failure != 0) raise(to.failure);
  const HostError error = files.rename(from.path, to.path);
  if (error != HostError::none) {
    raise(errorNumberFor(HostOperation::rename, error));
  }
}

}  // namespace vortelin
