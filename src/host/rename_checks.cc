#include "host/rename_checks.h"

#include <algorithm>
#include <span>

#include "dos/entry_search.h"
#include "host/directory_walk.h"

namespace vortelin {
namespace {

// The answer to a rename that no directory needs to be opened for: another
// drive, a relative name without a usable working directory, a name of a
// directory itself. none when the rename can go on.
HostError refusedOutright(DirectoryTree& tree, const DosPath& from,
                          const DosPath& to) {
  if (!isHostDrive(from.drive) || !isHostDrive(to.drive)) {
    return HostError::noSuchDrive;
  }
  if (!from.rooted || !to.rooted) {
    if (HostError error = tree.checkWorking(); error != HostError::none) {
      return error;
    }
  }
  if (from.parts.empty()) return HostError::notFound;  // a directory itself
  if (to.parts.empty()) return HostError::alreadyExists;
  return HostError::none;
}

// Whether the two paths name their last parts in the same directory, as
// text.
bool sameParentText(const DosPath& from, const DosPath& to) {
  const auto fullOf = [](const DosPart& part) -> const std::string& {
    return part.full;
  };
  return from.rooted == to.rooted && from.climbs == to.climbs &&
         std::ranges::equal(std::span(from.parts).first(from.parts.size() - 1),
                            std::span(to.parts).first(to.parts.size() - 1), {},
                            fullOf, fullOf);
}

// Whether the entry `name` of `directory` stands spelled exactly so.
HostError spelledEntryExists(Directory& directory, const EntryName& name,
                             bool& exists) {
  exists = false;
  if (!name.nameable) return HostError::none;
  const HostError error = directory.hasEntry(name.text);
  exists = error == HostError::none;
  return error == HostError::notFound ? HostError::none : error;
}

// Finds the old name as spelled on disk (`oldEntry`) and makes sure that
// neither the new name nor any case variant of it stands: one reading of
// each directory, or one in all when both are the same.
HostError findOldKeepNewFree(const CheckedRename& checked,
                             const EntryName& oldName, const EntryName& newName,
                             std::string& oldEntry) {
  bool oldSpelled = false, newSpelled = false;
  if (HostError error = spelledEntryExists(checked.from(), oldName, oldSpelled);
      error != HostError::none) {
    return error;
  }
  if (HostError error = spelledEntryExists(checked.to(), newName, newSpelled);
      error != HostError::none) {
    return error;
  }
  EntrySearch oldSearch(oldName, Lookup::rename),
      newSearch(newName, Lookup::rename);
  if (!oldSpelled && !newSpelled &&
      (!checked.toDirectory || checked.from().sameAs(checked.to()))) {
    EntrySearch* const both[] = {&oldSearch, &newSearch};
    if (HostError error = checked.from().scan(both); error != HostError::none) {
      return error;
    }
  } else {
    if (!oldSpelled) {
      EntrySearch* const searches[] = {&oldSearch};
      if (HostError error = checked.from().scan(searches);
          error != HostError::none) {
        return error;
      }
    }
    if (!oldSpelled && !oldSearch.found()) return HostError::notFound;
    if (!newSpelled) {
      EntrySearch* const searches[] = {&newSearch};
      if (HostError error = checked.to().scan(searches);
          error != HostError::none) {
        return error;
      }
    }
  }
  if (!oldSpelled && !oldSearch.found()) return HostError::notFound;
  if (newSpelled || newSearch.found()) return HostError::alreadyExists;
  oldEntry = oldSpelled ? oldName.text : std::string(oldSearch.match());
  return HostError::none;
}

}  // namespace

HostError checkRename(DirectoryTree& tree, const DosPath& from,
                      const DosPath& to, CheckedRename& checked) {
  if (HostError error = refusedOutright(tree, from, to);
      error != HostError::none) {
    return error;
  }
  if (HostError error =
          walkToDirectory(tree, from, Lookup::rename, checked.fromDirectory);
      error != HostError::none) {
    return error;
  }
  if (!sameParentText(from, to)) {
    if (HostError error =
            walkToDirectory(tree, to, Lookup::rename, checked.toDirectory);
        error != HostError::none) {
      return error;
    }
  }
  const EntryName& oldName = from.parts.back().fullEntry;
  const EntryName& newName = to.parts.back().fullEntry;
  if (!oldName.nameable) return HostError::notFound;
  if (!newName.nameable) return HostError::other;
  return findOldKeepNewFree(checked, oldName, newName, checked.oldEntry);
}

HostError checkNewNameFree(Directory& directory, const EntryName& name) {
  bool spelled = false;
  if (HostError error = spelledEntryExists(directory, name, spelled);
      error != HostError::none) {
    return error;
  }
  if (spelled) return HostError::alreadyExists;
  EntrySearch search(name, Lookup::rename);
  EntrySearch* const searches[] = {&search};
  if (HostError error = directory.scan(searches); error != HostError::none) {
    return error;
  }
  return search.found() ? HostError::alreadyExists : HostError::none;
}

}  // namespace vortelin
