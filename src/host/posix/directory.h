#pragma once

#include <memory>
#include <string>

#include "host/directory.h"
#include "host/posix/unique_fd.h"

namespace vortelin {

// A directory open as an O_PATH descriptor, or the working directory
// itself (AT_FDCWD), never named by its path as text, so that no rule of
// DOS names ever applies to the working directory's own parts.
class PosixDirectory : public Directory {
 public:
  explicit PosixDirectory(UniqueFd fd = UniqueFd()) : fd_(std::move(fd)) {}

  HostError openChild(const std::string& entry,
                      std::unique_ptr<Directory>& child) override;
  bool tryDescend(const std::string& spelled,
                  std::unique_ptr<Directory>& descendant) override;
  HostError openParent(std::unique_ptr<Directory>& parent) override;
  HostError scan(std::span<EntrySearch* const> searches) override;
  HostError hasEntry(const std::string& entry) override;
  bool sameAs(Directory& other) override;
  HostError missingDirectory() override;

  // The descriptor to give *at() calls.
  int at() const;
  // The descriptor, empty for the working directory; the directory keeps
  // none.
  UniqueFd release() { return std::move(fd_); }

 private:
  UniqueFd fd_;
};

// Drive C: on the host: "/" and the working directory.
class PosixDirectoryTree : public DirectoryTree {
 public:
  HostError openRoot(std::unique_ptr<Directory>& root) override;
  HostError checkWorking() override;
  HostError openWorking(std::unique_ptr<Directory>& working) override;
};

}  // namespace vortelin
