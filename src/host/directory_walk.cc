#include "host/directory_walk.h"

#include <string>
#include <utility>

namespace vortelin {
namespace {

// A directory as findEntry sees it on a walk: an entry spelled exactly
// counts only as a directory, which it opens at once.
class ChildLookup : public DirectoryEntries {
 public:
  explicit ChildLookup(Directory& directory) : directory_(directory) {}

  LookupAnswer tryExactly(const std::string& name) override {
    failure_ = directory_.openChild(name, child_);
    if (failure_ == HostError::none) return LookupAnswer::found;
    return failure_ == HostError::notFound ? LookupAnswer::notFound
                                           : LookupAnswer::failed;
  }
  LookupAnswer scan(std::span<EntrySearch* const> searches) override {
    failure_ = directory_.scan(searches);
    return failure_ == HostError::none ? LookupAnswer::found
                                       : LookupAnswer::failed;
  }

  std::unique_ptr<Directory> child_;
  HostError failure_ = HostError::none;

 private:
  Directory& directory_;
};

}  // namespace

HostError openStartOf(DirectoryTree& tree, const DosPath& path,
                      std::unique_ptr<Directory>& start) {
  if (path.rooted) return tree.openRoot(start);
  if (HostError error = tree.openWorking(start); error != HostError::none) {
    return error;
  }
  for (std::size_t i = 0; i < path.climbs; ++i) {
    std::unique_ptr<Directory> up;
    if (HostError error = start->openParent(up); error != HostError::none) {
      return error;
    }
    start = std::move(up);
  }
  return HostError::none;
}

std::size_t directoryParts(const DosPath& path) {
  if (path.endsAtDirectory || path.parts.empty()) return path.parts.size();
  return path.parts.size() - 1;
}

HostError walkParts(const DosPath& path, Lookup lookup, std::size_t count,
                    std::unique_ptr<Directory>& directory) {
  for (std::size_t i = 0; i < count; ++i) {
    ChildLookup entries(*directory);
    std::string entry;
    const LookupAnswer answer =
        findEntry(entries, path.parts[i].entry(lookup), lookup, entry);
    if (answer == LookupAnswer::notFound) return directory->missingDirectory();
    if (answer == LookupAnswer::failed) return entries.failure_;
    if (!entries.child_) {
      // Found by the scan: opened by its spelling on disk.
      if (HostError error = directory->openChild(entry, entries.child_);
          error != HostError::none) {
        return error == HostError::notFound ? directory->missingDirectory()
                                            : error;
      }
    }
    directory = std::move(entries.child_);
  }
  return HostError::none;
}

HostError walkToDirectory(DirectoryTree& tree, const DosPath& path,
                          Lookup lookup,
                          std::unique_ptr<Directory>& directory) {
  if (HostError error = openStartOf(tree, path, directory);
      error != HostError::none) {
    return error;
  }
  return walkParts(path, lookup, directoryParts(path), directory);
}

}  // namespace vortelin
