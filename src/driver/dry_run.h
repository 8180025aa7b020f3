#pragma once

#include <map>
#include <string>

#include "host/env.h"
#include "host/file_system.h"

namespace vortelin {

// The files as a run would leave them, without touching them: reading
// goes to `files` as it is, and a rename only notes that the old name is
// gone and the new one stands, as if the host had done it. Later existence
// tests see those renames. A rename makes the same checks and look-ups as
// the host's rename, read only, and is refused as they refuse it: the old
// name absent, a directory of either name missing (as the full form names
// it: a part longer than eight characters names another directory), the
// new name taken in any case, by a directory or by anything else. Refusals
// only the rename call itself meets (permissions on the directory, a
// read-only file system, a full disk) are not predicted. The queue of packets
// waiting from earlier runs is listed as it is and never touched.
class DryRunFileSystem : public FileSystem {
 public:
  explicit DryRunFileSystem(FileSystem& files) : files_(files) {}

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
  // Makes the checks and look-ups of the rename on `files`, read only,
  // then notes the rename as done.
  Failure rename(const DosPath& from, const DosPath& to) override;
  // The checks on the files as this dry run has left them.
  Failure checkRename(const DosPath& from, const DosPath& to) override;
  Failure checkWritable(const DosPath& packet) override {
    return files_.checkWritable(packet);
  }
  // The queue as it stands, never touched: a packet waiting is only
  // noted to stand under the name given, as a rename does; the packet
  // waits on, and the queue stays.
  Failure finishQueue(const DosPath& packet, QueueListing& listing,
                      const NameWaiting& name) override;
  ShownName show(const DosPath& name, Spelling spelling) override {
    return files_.show(name, spelling);
  }

 private:
  FileSystem& files_;
  // The names this dry run renamed, as keys (keyOf): true for a name a
  // file was renamed to, false for one renamed away.
  std::map<std::string, bool> renamed_;
};

// The exit statuses of --check.
inline constexpr int checkRunWouldWork = 0;
inline constexpr int checkRunWouldNot = 1;

// --check: reads VORTELIN.DAT as a run reads it and says, in Linux terms
// and with the line number, what would make a run fail or miss its
// packets: lines ended by LF alone, or some of them (line by line, with
// the one command that mends them), blanks at the end of a line, an empty
// base name or extension, a packet directory that does not exist, is no
// directory, is read only or may not be written by this user, a drive
// other than C:, a name longer than eight plus three, a character DOS
// refuses. Then each packet's one verdict, found by the run's own steps on
// the files as a dry run has them: the dated name a run would give it
// today, "absent", or the number the run would stop with and its cause;
// and the packets waiting from an earlier run. Every line goes to
// standard output, ended by LF, and the last one says whether a run would
// work. Nothing is renamed, created or locked. Returns checkRunWouldWork
// or checkRunWouldNot.
int checkConfig(Env& env);

}  // namespace vortelin
