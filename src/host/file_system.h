#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dos/dos_path.h"
#include "host/failure.h"
#include "host/waiting_packet.h"

namespace vortelin {

// How a message names a DOS name: as the user would type it to find the
// file from where vortelin was started.
struct ShownName {
  // The path: each part as its directory lists it, as far as the parts
  // stand; the rest as the name spells it.
  std::string path;
  // "no directory X in Y" when a directory of the name does not stand
  // (X as the lookup spells it, Y shown as the path is); empty otherwise.
  std::string missing;
};

// A file held open for reading by the program.
using FileHandle = int;

// Which entries an existence test counts as files.
enum class FileKind {
  // Anything that opens for reading at once (a FIFO, a device) and is no
  // directory.
  openable,
  // A regular file only, a symbolic link to one included; nothing else is
  // opened at all.
  regular,
};

// The files as DOS names them (dos_path.h): drive C: is the host's whole
// tree, "\" or "/" between parts, each part found without regard to case.
// Every call answers with a Failure (failure.h): none when it worked;
// otherwise its kind with what the call was asked and why it was refused.
// A name that does not start at a root is taken from the current
// directory, which is the working directory as the host holds it.
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Opens the existing configuration file `name`, a regular file (a
  // symbolic link to one counts), for reading only; never creates it.
  // notRegularFile for any other entry, which is not opened at all, so that
  // no read of the file can block. When the run has rights over files of
  // other users (root, or capabilities that override file access), it
  // takes only a file that no one else could have written:
  // a symbolic link under the name is not followed, and the file must be
  // owned by root or by the run's user, writable by neither group nor
  // others, with one link; otherwise untrustedFile, before a byte is read.
  virtual Failure openConfig(const DosPath& name, FileHandle& file) = 0;
  // Reads up to buffer.size() bytes into `buffer`; count 0 is the end.
  virtual Failure read(FileHandle file, std::span<char> buffer,
                       std::size_t& count) = 0;
  // Releases `file`.
  virtual Failure close(FileHandle file) = 0;
  // Releases every file still open; the first failure is returned.
  virtual Failure closeAll() = 0;

  // none when `name` can be opened for reading at this moment and is a file
  // of `kind` (never a directory), opened without waiting and closed at
  // once. A device-level error when the device failed; any other error
  // means the name is absent.
  virtual Failure probe(const DosPath& name, FileKind kind) = 0;

  // heldOpen when `name`, found as a rename finds it, is a file that the
  // program holds open; none otherwise (also when it cannot be found).
  virtual Failure heldOpen(const DosPath& name) = 0;

  // Renames `from` to `to` in their full forms, never replacing an
  // existing name: alreadyExists when `to`, or an entry that matches it
  // without regard to case, exists.
  virtual Failure rename(const DosPath& from, const DosPath& to) = 0;
  // The checks and look-ups that rename(from, to) makes before its rename
  // call, made without changing anything: none when rename() would go on to
  // the call, and otherwise the refusal it would give. What only the call
  // itself can meet (permissions on the directory, a read-only file system,
  // a full disk) is not known here.
  virtual Failure checkRename(const DosPath& from, const DosPath& to) = 0;
  // Whether this user may make and remove names in the directory of
  // `packet`, found as a rename finds it: none when it may;
  // writeProtected on a read-only file system; accessDenied when this
  // user may not write there. Only asks: nothing is made.
  virtual Failure checkWritable(const DosPath& packet) = 0;

  // Gives the packet waiting in a queue the name `to` in the queue's
  // directory, never replacing one (alreadyExists when `to` or a case
  // variant of it stands). When it already stands under the name it was
  // being given, only its queue name goes. notFound when it no longer
  // waits (another run finished it).
  using GiveName = std::function<Failure(const DosPath& to)>;
  // What a run makes of one packet waiting: it offers `give` names until
  // one is given, or none. It may tell the host, before it offers one,
  // which names of today the packet may already stand under
  // (waiting.savedNames).
  using NameWaiting =
      std::function<void(WaitingPacket& waiting, const GiveName& give)>;

  // The queue of the directory of `packet` (found as a rename finds it),
  // behind one door: what waits in it is listed in `listing` (packets that
  // a run took and could not name, entries no run made); then `name` is
  // asked about each packet waiting, in the listing's order; then the
  // queue goes when it held nothing (a run killed before it took a packet
  // leaves one) and no other run is using it at this moment. Without
  // `name` it only looks: nothing is locked or changed. An empty listing
  // when there is no queue or no such directory; an error only when the
  // device failed. What `name` raises goes through.
  virtual Failure finishQueue(const DosPath& packet, QueueListing& listing,
                              const NameWaiting& name) = 0;

  // How a message names `name`, each part found as the lookup of
  // `spelling` finds it (given: as opened; full: as renamed). The files
  // of a test name it by its Linux path alone (failure.h).
  virtual ShownName show(const DosPath& name, Spelling spelling) {
    return ShownName{linuxPathOf(name, spelling), {}};
  }
  // How a message names the directory that holds the last part of `name`.
  std::string showDirectory(const DosPath& name, Spelling spelling) {
    const std::string path = show(name, spelling).path;
    if (name.parts.empty() || name.endsAtDirectory) return path;
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
  }
};

}  // namespace vortelin
