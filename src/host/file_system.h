#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/host_error.h"

namespace vortelin {

// A file held open for reading by the program.
using FileHandle = int;

// A name in full form: its drive letter (upper case) and the parts of its
// path from the drive's root, with "." and ".." already resolved.
struct FullPath {
  char drive = 'C';
  std::vector<std::string> parts;
};

// The files as DOS names them: drive letters, "\" or "/" between parts,
// names without regard to case. Names given here as text are DOS names as
// the program built them, taken relative to the current directory when
// they do not start at a root.
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Opens the existing file `name` for reading only; never creates it.
  virtual HostError open(std::string_view name, FileHandle& file) = 0;
  // Reads up to buffer.size() bytes into `buffer`; count 0 is the end.
  virtual HostError read(FileHandle file, std::span<char> buffer,
                         std::size_t& count) = 0;
  // Releases `file`.
  virtual HostError close(FileHandle file) = 0;
  // Releases every file still open; the first failure is returned.
  virtual HostError closeAll() = 0;
  // The names given to open() of the files still open.
  virtual std::vector<std::string> openNames() const = 0;

  // none when `name` can be opened for reading at this moment and is not a
  // directory. A device-level error when the device failed; any other
  // error means the name is absent.
  virtual HostError probe(std::string_view name) = 0;

  // The current directory of `drive` as the host reports it, for instance
  // "/home/user/spool", taken as already in full form.
  virtual HostError currentDirectory(char drive, std::string& directory) = 0;

  // Renames `from` to `to`, never replacing an existing name: alreadyExists
  // when `to`, or an entry that matches it without regard to case, exists.
  virtual HostError rename(const FullPath& from, const FullPath& to) = 0;
};

}  // namespace vortelin
