#pragma once

#include <memory>
#include <span>
#include <string>

#include "dos/entry_search.h"
#include "host/host_error.h"

namespace vortelin {

// One directory of a file system, open, as a walk along a DOS name sees
// it. The real file system and the fakes of the tests implement it; the
// rules of the walk (directory_walk.h) and the checks before a rename
// (rename_checks.h) exist once, above it.
class Directory {
 public:
  virtual ~Directory() = default;

  // Opens the directory spelled exactly `entry` in this one: notFound when
  // no entry is spelled so; a failure (pathNotFound when the entry is no
  // directory) otherwise.
  virtual HostError openChild(const std::string& entry,
                              std::unique_ptr<Directory>& child) = 0;
  // Opens the directory `spelled` below this one (entries separated by
  // "/") in one step when it stands spelled so; false when it does not,
  // whatever the cause, and nothing is told of it.
  virtual bool tryDescend(const std::string& spelled,
                          std::unique_ptr<Directory>& descendant) = 0;
  // Opens the directory above this one; aboveRoot when this is the root.
  virtual HostError openParent(std::unique_ptr<Directory>& parent) = 0;
  // Lets every search consider every entry of this directory that it
  // could match.
  virtual HostError scan(std::span<EntrySearch* const> searches) = 0;
  // none when an entry spelled exactly `entry` stands here, whatever it is
  // (a symbolic link counts as itself); notFound when none does; a failure
  // otherwise.
  virtual HostError hasEntry(const std::string& entry) = 0;
  // Whether this directory and `other`, opened by the same file system,
  // are one and the same.
  virtual bool sameAs(Directory& other) = 0;
  // The answer for a directory of a path that does not exist here.
  virtual HostError missingDirectory() = 0;
};

// Where the walks of a file system start.
class DirectoryTree {
 public:
  virtual ~DirectoryTree() = default;
  // The root of drive C:.
  virtual HostError openRoot(std::unique_ptr<Directory>& root) = 0;
  // none when the working directory can be used for a rename;
  // noCurrentDirectory, or another failure, when not.
  virtual HostError checkWorking() = 0;
  // The working directory, as the host holds it.
  virtual HostError openWorking(std::unique_ptr<Directory>& working) = 0;
};

}  // namespace vortelin
