#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "dos/dos_path.h"
#include "host/directory.h"
#include "host/host_error.h"

namespace vortelin {

// Opens where `path` starts in `tree`: the root for a rooted name,
// otherwise the working directory, climbed up from as often as the name
// climbs; aboveRoot for a climb above the root.
HostError openStartOf(DirectoryTree& tree, const DosPath& path,
                      std::unique_ptr<Directory>& start);

// The number of parts of `path` that are directories on the way: all of
// them when it ends at a directory, all but the last otherwise.
std::size_t directoryParts(const DosPath& path);

// Walks from `directory` down the first `count` parts of `path`, each
// found by findEntry under `lookup`: for Lookup::open as the name spells
// it, short forms included; for Lookup::rename in its full form. A part
// that names no directory is the directory's missingDirectory().
HostError walkParts(const DosPath& path, Lookup lookup, std::size_t count,
                    std::unique_ptr<Directory>& directory);

// The path from the start to the first `count` parts, each part spelled as
// its entry name under `lookup`, between "/" (empty for no part); nothing
// when a part cannot be spelled so.
std::optional<std::string> spelledPath(const DosPath& path, Lookup lookup,
                                       std::size_t count);

// Opens the directory that holds the last part of `path` (or, when the path
// ends at a directory, that directory itself): its start, then its parts.
// Spelled as it stands all the way down, the directory opens in one step,
// as the walk would find it; only a miss needs the walk.
HostError walkToDirectory(DirectoryTree& tree, const DosPath& path,
                          Lookup lookup, std::unique_ptr<Directory>& directory);

// Finds the entry of `directory` that `name` stands for, of whatever kind,
// as findEntry finds it under `lookup`; `entry` gets its spelling.
// notFound when there is none.
HostError findEntryIn(Directory& directory, const EntryName& name,
                      Lookup lookup, std::string& entry);

}  // namespace vortelin
