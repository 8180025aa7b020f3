#pragma once

#include <string>
#include <vector>

#include "host/file_system.h"
#include "host/posix/rename_no_replace.h"

namespace vortelin {

// The host's files seen as DOS sees them: drive C: is the whole tree from
// "/" and the current drive, whose current directory is the working
// directory; no other drive exists. Every part of a name is found without
// regard to case, and when opening also by its DOS short form. Renames
// never replace an existing name.
class PosixFileSystem : public FileSystem {
 public:
  // Renames through `spoolCalls`: the host's own calls, or a test's.
  explicit PosixFileSystem(SpoolCalls& spoolCalls = hostSpoolCalls());
  PosixFileSystem(const PosixFileSystem&) = delete;
  PosixFileSystem& operator=(const PosixFileSystem&) = delete;
  // Releases the files still open.
  ~PosixFileSystem() override;

  // Opens `name` as openConfig() does for a run without rights over other
  // users' files, whatever the run's rights (how a test holds a file
  // open); when `distrusting`, as openConfig() does for a privileged run.
  Failure open(const DosPath& name, FileHandle& file, bool distrusting = false);
  Failure openConfig(const DosPath& name, FileHandle& file) override;
  Failure read(FileHandle file, std::span<char> buffer,
               std::size_t& count) override;
  Failure close(FileHandle file) override;
  Failure closeAll() override;
  // The names given to open() or openConfig() of the files still open.
  std::vector<std::string> openNames() const;
  Failure probe(const DosPath& name, FileKind kind) override;
  Failure heldOpen(const DosPath& name) override;
  Failure rename(const DosPath& from, const DosPath& to) override;
  Failure checkRename(const DosPath& from, const DosPath& to) override;
  Failure checkWritable(const DosPath& packet) override;
  Failure finishQueue(const DosPath& packet, QueueListing& listing,
                      const NameWaiting& name) override;
  // The real path (shown_name.h).
  ShownName show(const DosPath& name, Spelling spelling) override;

 private:
  struct OpenFile {
    FileHandle handle;
    std::string name;
  };

  SpoolCalls& spoolCalls_;
  std::vector<OpenFile> openFiles_;
};

}  // namespace vortelin
