/*
 * Turns a parsed DOS path into an open Directory, and finds how an entry is spelled inside one.
 * walkToDirectory opens the start (the root, or the working directory after its climbs), tries to
 * reach the target in one step by its spelled path, and otherwise walks part by part through
 * findEntry. DirectoryLookup adapts a Directory to findEntry and keeps the HostError, since a
 * LookupAnswer carries no cause. The caller's pointer is replaced at each step, so after an error
 * it may hold a directory part of the way along.
 */
#include "host/directory_walk.h"

#include <optional>
#include <string>
#include <utility>

namespace vortelin {
namespace {

// A directory as findEntry sees it: an entry spelled exactly counts only
// as a directory when the lookup wants a child, which it then opens at
// once; otherwise any kind of entry will do.
class DirectoryLookup : public DirectoryEntries {
 public:
  enum class Want { child, anyEntry };
  DirectoryLookup(Directory& directory, Want want)
      : directory_(directory), want_(want) {}

  LookupAnswer tryExactly(const std::string& name) override {
    failure_ = want_ == Want::child ? directory_.openChild(name, child_)
                                    : directory_.hasEntry(name);
    if (failure_ == HostError::none) return LookupAnswer::found;
    return failure_ == HostError::notFound ? LookupAnswer::notFound
                                           : LookupAnswer::failed;
  }
  LookupAnswer scan(std::span<EntrySearch* const> searches) override {
    failure_ = directory_.scan(searches);
    // Here found stands for a scan that succeeded, with or without a match.
    return failure_ == HostError::none ? LookupAnswer::found
                                       : LookupAnswer::failed;
  }

  std::unique_ptr<Directory> child_;
  HostError failure_ = HostError::none;

 private:
  Directory& directory_;
  const Want want_;
};

}  // namespace

// The path from the start to the first `count` parts, each part spelled as
// its entry name; nothing when a part cannot be spelled so.
std::optional<std::string> spelledPath(const DosPath& path, Lookup lookup,
                                       std::size_t count) {
  std::string spelled;
  for (std::size_t i = 0; i < count; ++i) {
    const EntryName& entry = path.parts[i].entry(lookup);
    if (!entry.nameable) return std::nullopt;
    if (!spelled.empty()) spelled.push_back('/');
    spelled.append(entry.text);
  }
  return spelled;
}

HostError openStartOf(DirectoryTree& tree, const DosPath& path,
                      std::unique_ptr<Directory>& start) {
  if (path.rooted) return tree.openRoot(start);
  if (HostError error = tree.openWorking(start); error != HostError::none) {
    return error;
  }
  // Each climb replaces the start by its parent; a climb from the root ends with openParent's
  // error.
  for (std::size_t i = 0; i < path.climbs; ++i) {
    std::unique_ptr<Directory> up;
    if (HostError error = start->openParent(up); error != HostError::none) {
      return error;
    }
    start = std::move(up);
  }
  return HostError::none;
}

// How many parts are directories to walk: 2 for A\B\C.TXT, whose last part is the entry itself,
// but 3 when the path ends at a directory. Testing for no parts first keeps size() - 1 from
// wrapping.
std::size_t directoryParts(const DosPath& path) {
  if (path.endsAtDirectory || path.parts.empty()) return path.parts.size();
  return path.parts.size() - 1;
}

HostError walkParts(const DosPath& path, Lookup lookup, std::size_t count,
                    std::unique_ptr<Directory>& directory) {
  for (std::size_t i = 0; i < count; ++i) {
    DirectoryLookup entries(*directory, DirectoryLookup::Want::child);
    std::string entry;
    const LookupAnswer answer =
        findEntry(entries, path.parts[i].entry(lookup), lookup, entry);
    // A part absent on the way is a missing directory, not a missing file, so the directory
    // supplies that answer.
    if (answer == LookupAnswer::notFound) return directory->missingDirectory();
    if (answer == LookupAnswer::failed) return entries.failure_;
    if (!entries.child_) {
      // Found by the scan: opened by its spelling on disk.
      if (HostError error = directory->openChild(entry, entries.child_);
          error != HostError::none) {
        // An entry can vanish between the scan and this opening; it then counts as missing too.
        return error == HostError::notFound ? directory->missingDirectory()
                                            : error;
      }
    }
    // Releases the parent, to which entries still refers, so entries must not be used after this.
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
  const std::size_t count = directoryParts(path);
  if (count == 0) return HostError::none;
  if (const std::optional<std::string> spelled =
          spelledPath(path, lookup, count)) {
    std::unique_ptr<Directory> descendant;
    // A false answer gives no cause and leaves directory where it was, so the walk by parts starts
    // from the same place and finds the match or the error to report.
    if (directory->tryDescend(*spelled, descendant)) {
      directory = std::move(descendant);
      return HostError::none;
    }
  }
  return walkParts(path, lookup, count, directory);
}

HostError findEntryIn(Directory& directory, const EntryName& name,
                      Lookup lookup, std::string& entry) {
  DirectoryLookup entries(directory, DirectoryLookup::Want::anyEntry);
  switch (findEntry(entries, name, lookup, entry)) {
    case LookupAnswer::found:
      return HostError::none;
    case LookupAnswer::notFound:
      return HostError::notFound;
    case LookupAnswer::failed:
      break;
  }
  return entries.failure_;
}

}  // namespace vortelin
