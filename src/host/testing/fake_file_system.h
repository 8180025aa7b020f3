#pragma once

#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "dos/dos_path.h"
#include "host/file_system.h"

namespace vortelin::testing {

// An in-memory file system for the tests of what a run does and reports.
// It stores entries by their real path from "/" ("/SPOOL/X.PKT"), spelled
// as they were added: files with their contents, directories, and other
// entries (a FIFO). It knows no rule of DOS names: a name stands for the
// path that its parts spell (as given when a file is opened or tested, in
// full form when it is renamed), relative names from currentDir, and only
// an entry spelled exactly so is found. How the host finds names is tested
// on real directories (host/posix/). Every operation can be made to fail
// once with a chosen HostError.
class FakeFileSystem : public FileSystem {
 public:
  // currentDirectory: the working directory cannot be used, for the next
  // rename of a relative name.
  enum class Op {
    open,
    read,
    close,
    probe,
    currentDirectory,
    rename,
    listWaiting,
    finishWaiting
  };

  // The working directory, as a host path.
  std::string currentDir = "/WORK";
  // Largest number of bytes one read() hands out.
  std::size_t readChunk = 4096;
  // Called with the DOS name before every probe (to change the files
  // between an existence test and a rename, say).
  std::function<void(std::string_view)> beforeProbe;

  // `name` is a host spelling: "C:\SPOOL\X", "/SPOOL/X", or relative to
  // currentDir ("X.PKT"); "\" and "/" both separate, the case is kept.
  void addFile(std::string_view name, std::string contents = "") {
    const std::string path = hostPathOf(name);
    files[path] = std::move(contents);
    addParents(path);
  }
  void addDirectory(std::string_view name) {
    const std::string path = hostPathOf(name);
    directories.insert(path);
    addParents(path);
  }
  // Whether the file spelled exactly `name` (as for addFile) exists.
  bool hasFile(std::string_view name) const {
    return files.count(hostPathOf(name)) != 0;
  }
  void removeFile(std::string_view name) { files.erase(hostPathOf(name)); }
  // An entry that is neither a regular file nor a directory (a FIFO, a
  // device); it opens for reading, as a FIFO does.
  void addSpecial(std::string_view name) {
    const std::string path = hostPathOf(name);
    specials.insert(path);
    addParents(path);
  }
  // Makes the next call of `op` answer `error`.
  void failNext(Op op, HostError error) { faults[op].push_back(error); }

  // The fake's files have no owners: every run may take any of them.
  Failure openConfig(const DosPath& name, FileHandle& file) override {
    return open(name, file);
  }
  Failure open(const DosPath& name, FileHandle& file) {
    if (HostError fault = takeFault(Op::open); fault != HostError::none) {
      return fault;
    }
    const std::string path = pathOf(name, Lookup::open);
    if (HostError error = findFile(name, path, FileKind::regular);
        error != HostError::none) {
      return error;
    }
    file = nextHandle++;
    openFiles[file] = OpenFile{name.name, path, files.at(path), 0};
    ++opens;
    return HostError::none;
  }

  Failure read(FileHandle file, std::span<char> buffer,
               std::size_t& count) override {
    count = 0;
    if (HostError fault = takeFault(Op::read); fault != HostError::none) {
      return fault;
    }
    OpenFile& open = openFiles.at(file);
    count = std::min(
        {buffer.size(), readChunk, open.contents.size() - open.position});
    std::memcpy(buffer.data(), open.contents.data() + open.position, count);
    open.position += count;
    return HostError::none;
  }

  Failure close(FileHandle file) override {
    openFiles.erase(file);
    return takeFault(Op::close);
  }

  Failure closeAll() override {
    ++closeAllCalls;
    Failure first;
    while (!openFiles.empty()) {
      Failure error = close(openFiles.begin()->first);
      if (first == HostError::none) first = error;
    }
    return first;
  }

  // The names given to open() of the files still open.
  std::vector<std::string> openNames() const {
    std::vector<std::string> names;
    for (const auto& [handle, open] : openFiles) names.push_back(open.name);
    return names;
  }

  Failure probe(const DosPath& name, FileKind kind) override {
    probes.push_back(name.name);
    if (beforeProbe) beforeProbe(name.name);
    if (HostError fault = takeFault(Op::probe); fault != HostError::none) {
      return fault;
    }
    probeKinds.push_back(kind);
    return findFile(name, pathOf(name, Lookup::open), kind);
  }

  Failure heldOpen(const DosPath& name) override {
    const std::string path = pathOf(name, Lookup::rename);
    return std::ranges::any_of(
               openFiles,
               [&path](const auto& held) { return held.second.path == path; })
               ? HostError::heldOpen
               : HostError::none;
  }

  Failure rename(const DosPath& from, const DosPath& to) override {
    renames.push_back({from.name, to.name});
    if (HostError fault = takeFault(Op::rename); fault != HostError::none) {
      return fault;
    }
    if (HostError refusal = renameRefusal(from, to);
        refusal != HostError::none) {
      return refusal;
    }
    const auto found = files.find(pathOf(from, Lookup::rename));
    files[pathOf(to, Lookup::rename)] = std::move(found->second);
    files.erase(found);
    return savedOrLeft();
  }

  // Every directory of the fake may be written.
  Failure checkWritable(const DosPath&) override { return HostError::none; }

  Failure checkRename(const DosPath& from, const DosPath& to) override {
    return renameRefusal(from, to);
  }

  // What the checks before a rename of `from` to `to` refuse.
  HostError renameRefusal(const DosPath& from, const DosPath& to) {
    if (!isHostDrive(from.drive) || !isHostDrive(to.drive)) {
      return HostError::noSuchDrive;
    }
    if (!from.rooted || !to.rooted) {
      if (HostError fault = takeFault(Op::currentDirectory);
          fault != HostError::none) {
        return fault;
      }
    }
    const std::string oldPath = pathOf(from, Lookup::rename);
    const std::string newPath = pathOf(to, Lookup::rename);
    if (!isDirectory(parentOf(oldPath))) return HostError::pathNotFound;
    if (files.count(oldPath) == 0) return HostError::notFound;  // files only
    if (!isDirectory(parentOf(newPath))) return HostError::pathNotFound;
    if (stands(newPath)) return HostError::alreadyExists;
    return HostError::none;
  }

  // The queue of a directory is its subdirectory ".vortelin"; its files are
  // the packets waiting there (addFile("SPOOL\\.vortelin\\q1-X.PKT")).
  // An empty queue is tidied (counted in `tidies`), and stays.
  Failure finishQueue(const DosPath& packet, QueueListing& listing,
                      const NameWaiting& name) override {
    listing = QueueListing{};
    if (HostError fault = takeFault(Op::listWaiting);
        fault != HostError::none) {
      return fault;
    }
    const std::string queue = queueOf(packet);
    listing.found = directories.count(queue) != 0;
    for (const auto& [path, contents] : files) {
      if (parentOf(path) != queue) continue;
      const std::string entry = path.substr(queue.size() + 1);
      WaitingPacket waiting;
      if (parseQueueEntry(entry, waiting)) {
        listing.waiting.push_back(waiting);
      } else {
        listing.strangers.add(entry);
      }
    }
    if (!name) return HostError::none;
    for (WaitingPacket& waiting : listing.waiting) {
      name(waiting,
           [&](const DosPath& to) { return finish(queue, waiting, to); });
    }
    if (listing.found && listing.waiting.empty() && listing.strangers.empty()) {
      ++tidies;
    }
    return HostError::none;
  }
  // When not empty, each rename or finish that works leaves this behind
  // (savedButLeft, this as its detail).
  std::string leftBehind;

  // The entries: files (with their contents) and directories, by host path.
  std::map<std::string, std::string> files;
  std::set<std::string> directories{"/"};
  std::set<std::string> specials;
  // The DOS names given to probe() and rename(), in order.
  std::vector<std::string> probes;
  std::vector<FileKind> probeKinds;
  std::vector<std::pair<std::string, std::string>> renames;
  // The queue entries that finishQueue() gave a name, with the DOS names
  // given.
  std::vector<std::pair<std::string, std::string>> finishes;
  int opens = 0;
  int tidies = 0;
  int closeAllCalls = 0;

 private:
  struct OpenFile {
    std::string name;  // as given to open()
    std::string path;  // the entry opened
    std::string contents;
    std::size_t position;
  };

  static std::string join(const std::string& directory,
                          const std::string& name) {
    return directory == "/" ? "/" + name : directory + "/" + name;
  }
  static std::string parentOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == 0 ? "/" : path.substr(0, slash);
  }
  std::string hostPathOf(std::string_view name) const {
    if (name.size() >= 2 && name[1] == ':') name.remove_prefix(2);
    std::string path =
        !name.empty() && (name[0] == '\\' || name[0] == '/') ? "" : currentDir;
    std::string part;
    for (std::size_t i = 0; i <= name.size(); ++i) {
      if (i == name.size() || name[i] == '\\' || name[i] == '/') {
        if (!part.empty()) path += "/" + part;
        part.clear();
      } else {
        part += name[i];
      }
    }
    return path.empty() ? "/" : path;
  }
  void addParents(const std::string& path) {
    for (std::string parent = parentOf(path); parent != "/";
         parent = parentOf(parent)) {
      directories.insert(parent);
    }
  }

  Failure finish(const std::string& queue, const WaitingPacket& waiting,
                 const DosPath& to) {
    finishes.push_back({waiting.entry, to.name});
    if (HostError fault = takeFault(Op::finishWaiting);
        fault != HostError::none) {
      return fault;
    }
    const auto found = files.find(join(queue, waiting.entry));
    if (found == files.end()) return HostError::notFound;
    const std::string newPath = pathOf(to, Lookup::rename);
    if (stands(newPath)) return HostError::alreadyExists;
    files[newPath] = std::move(found->second);
    files.erase(found);
    return savedOrLeft();
  }

  // The path that the parts of `name` spell under `lookup`.
  std::string pathOf(const DosPath& name, Lookup lookup) const {
    std::string path = name.rooted ? "/" : currentDir;
    for (std::size_t i = 0; i < name.climbs; ++i) path = parentOf(path);
    for (const DosPart& part : name.parts) {
      path = join(path, part.entry(lookup).text);
    }
    return path;
  }
  // The queue of the directory of `packet`.
  std::string queueOf(const DosPath& packet) const {
    return join(parentOf(pathOf(packet, Lookup::rename)),
                std::string(queueDirectoryName));
  }
  // The working directory is one, whatever was added.
  bool isDirectory(const std::string& path) const {
    return directories.count(path) || path == currentDir;
  }
  bool stands(const std::string& path) const {
    return files.count(path) || directories.count(path) || specials.count(path);
  }

  // Whether the file of `kind` that `name` names stands at `path`.
  HostError findFile(const DosPath& name, const std::string& path,
                     FileKind kind) const {
    if (!isHostDrive(name.drive)) return HostError::pathNotFound;
    if (name.climbsAboveRoot) return HostError::aboveRoot;
    if (isDirectory(path)) return HostError::isDirectory;
    if (!isDirectory(parentOf(path))) return HostError::pathNotFound;
    if (kind == FileKind::regular && specials.count(path)) {
      return HostError::notRegularFile;
    }
    return stands(path) ? HostError::none : HostError::notFound;
  }

  Failure savedOrLeft() {
    if (leftBehind.empty()) return HostError::none;
    Failure failure(HostError::savedButLeft);
    failure.call = "rename";
    failure.detail.append(leftBehind);
    return failure;
  }

  HostError takeFault(Op op) {
    std::deque<HostError>& queue = faults[op];
    if (queue.empty()) return HostError::none;
    HostError error = queue.front();
    queue.pop_front();
    return error;
  }

  std::map<Op, std::deque<HostError>> faults;
  std::map<FileHandle, OpenFile> openFiles;
  FileHandle nextHandle = 3;
};

}  // namespace vortelin::testing
