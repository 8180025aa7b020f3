#pragma once

#include <set>
#include <string>

#include "host/file_system.h"

namespace vortelin {

// The files as a run would leave them, without touching them: reading
// goes to `files` as it is, and a rename only notes that the old name is
// gone and the new one stands, as if the host had done it. Later existence
// tests see those renames. A rename is refused as the host would refuse it
// where that can be told beforehand: the old name absent (notFound or
// pathNotFound), the new one taken (alreadyExists, also by a directory or
// an entry that cannot be read, in any case). Refusals only the host knows
// (permissions on the directory, a read-only file system, a full disk) are
// not predicted. The queue of packets waiting from earlier runs is listed
// as it is and never touched.
class DryRunFileSystem : public FileSystem {
 public:
  explicit DryRunFileSystem(FileSystem& files) : files_(files) {}

  Failure open(const DosPath& name, FileHandle& file) override {
    return files_.open(name, file);
  }
  Failure openConfig(const DosPath& name, FileHandle& file) override {
    return files_.openConfig(name, file);
  }
  Failure read(FileHandle file, std::span<char> buffer,
               std::size_t& count) override {
    return files_.read(file, buffer, count);
  }
  Failure close(FileHandle file) override { return files_.close(file); }
  Failure closeAll() override { return files_.closeAll(); }
  Failure probe(const DosPath& name, FileKind kind) override;
  Failure heldOpen(const DosPath& name) override {
    return files_.heldOpen(name);
  }
  Failure rename(const DosPath& from, const DosPath& to) override;
  // The queue as it stands.
  Failure listWaiting(const DosPath& packet, QueueListing& listing) override {
    return files_.listWaiting(packet, listing);
  }
  // Only notes that `to` stands, as a rename does; the packet waits on.
  Failure finishWaiting(const DosPath& packet, const WaitingPacket& waiting,
                        const DosPath& to) override;
  // Leaves the queue as it is.
  void tidyQueue(const DosPath&) override {}

 private:
  FileSystem& files_;
  // The names renamed away and the names renamed to, as keys (keyOf).
  std::set<std::string> gone_;
  std::set<std::string> made_;
};

}  // namespace vortelin
