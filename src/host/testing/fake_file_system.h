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
#include "dos/entry_search.h"
#include "host/directory.h"
#include "host/directory_walk.h"
#include "host/file_system.h"
#include "host/held_open.h"
#include "host/rename_checks.h"

namespace vortelin::testing {

// An in-memory file system for tests. It only stores entries, spelled as
// they were added, under host paths from "/" ("/SPOOL/X.PKT"); names are
// found by the very rules of the host, which exist once above the
// directory primitive that it implements (directory_walk.h,
// rename_checks.h, held_open.h). Relative names start at currentDir. Every
// operation can be made to fail once with a chosen HostError.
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

  Failure open(const DosPath& name, FileHandle& file) override {
    if (HostError fault = takeFault(Op::open); fault != HostError::none) {
      return fault;
    }
    std::string path;
    if (HostError error = findFile(name, FileKind::regular, path);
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
    std::string path;
    return findFile(name, kind, path);
  }

  Failure heldOpen(const DosPath& name) override {
    Tree tree(*this);
    return heldOpenIn(
        tree, name,
        [this](vortelin::Directory& directory, const std::string& entry) {
          const std::string path = join(pathOf(directory), entry);
          return std::ranges::any_of(openFiles, [&path](const auto& held) {
            return held.second.path == path;
          });
        });
  }

  Failure rename(const DosPath& from, const DosPath& to) override {
    renames.push_back({from.name, to.name});
    if (HostError fault = takeFault(Op::rename); fault != HostError::none) {
      return fault;
    }
    Tree tree(*this);
    CheckedRename checked;
    if (HostError error = checkRename(tree, from, to, checked);
        error != HostError::none) {
      return error;
    }
    const std::string& fromDirectory = pathOf(checked.from());
    const std::string& toDirectory = pathOf(checked.to());
    const std::string& oldEntry = checked.oldEntry;
    const std::string& newEntry = to.parts.back().fullEntry.text;
    // The fake moves files only.
    if (!files.count(join(fromDirectory, oldEntry))) return HostError::notFound;
    auto found = files.find(join(fromDirectory, oldEntry));
    files[join(toDirectory, newEntry)] = std::move(found->second);
    files.erase(found);
    return HostError::none;
  }

  // The queue of a directory is its subdirectory ".vortelin"; its files are
  // the packets waiting there (addFile("SPOOL\\.vortelin\\q1-X.PKT")).
  Failure listWaiting(const DosPath& packet, QueueListing& listing) override {
    listing = QueueListing{};
    if (HostError fault = takeFault(Op::listWaiting);
        fault != HostError::none) {
      return fault;
    }
    std::string directory;
    if (packet.parts.empty() || !isHostDrive(packet.drive) ||
        findDirectory(packet, Lookup::rename, directory) != HostError::none) {
      return HostError::none;
    }
    const std::string queue = join(directory, ".vortelin");
    listing.found = directories.count(queue) != 0;
    for (const auto& [path, contents] : files) {
      if (parentOf(path) != queue) continue;
      const std::string name = path.substr(queue.size() + 1);
      WaitingPacket waiting;
      if (parseQueueEntry(name, waiting)) {
        listing.waiting.push_back(waiting);
      } else {
        listing.strangers.push_back(name);
      }
    }
    return HostError::none;
  }

  Failure finishWaiting(const DosPath& packet, const WaitingPacket& waiting,
                        const DosPath& to) override {
    finishes.push_back({waiting.entry, to.name});
    if (HostError fault = takeFault(Op::finishWaiting);
        fault != HostError::none) {
      return fault;
    }
    std::string directory;
    if (HostError error = findDirectory(packet, Lookup::rename, directory);
        error != HostError::none) {
      return error;
    }
    const auto found =
        files.find(join(join(directory, ".vortelin"), waiting.entry));
    if (found == files.end()) return HostError::notFound;
    const EntryName& newName = to.parts.back().fullEntry;
    WalkedDirectory parent(*this, directory);
    if (HostError error = checkNewNameFree(parent, newName);
        error != HostError::none) {
      return error;
    }
    files[join(directory, newName.text)] = std::move(found->second);
    files.erase(found);
    return HostError::none;
  }

  void tidyQueue(const DosPath&) override { ++tidies; }

  // The entries: files (with their contents) and directories, by host path.
  std::map<std::string, std::string> files;
  std::set<std::string> directories{"/"};
  std::set<std::string> specials;
  // The DOS names given to probe() and rename(), in order.
  std::vector<std::string> probes;
  std::vector<FileKind> probeKinds;
  std::vector<std::pair<std::string, std::string>> renames;
  // The queue entries given to finishWaiting(), with the DOS names given.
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

  // One directory of the fake: what the rules of every file system above
  // the directory primitive ask of it.
  class WalkedDirectory : public vortelin::Directory {
   public:
    WalkedDirectory(const FakeFileSystem& files, std::string path)
        : files_(files), path(std::move(path)) {}
    HostError openChild(const std::string& entry,
                        std::unique_ptr<vortelin::Directory>& child) override {
      const std::string below = join(path, entry);
      if (files_.directories.count(below)) {
        child = std::make_unique<WalkedDirectory>(files_, below);
        return HostError::none;
      }
      // As opening a file as a directory fails on the host.
      if (files_.files.count(below) || files_.specials.count(below)) {
        return HostError::pathNotFound;
      }
      return HostError::notFound;
    }
    bool tryDescend(const std::string& spelled,
                    std::unique_ptr<vortelin::Directory>& descendant) override {
      const std::string below = join(path, spelled);
      if (!files_.directories.count(below)) return false;
      descendant = std::make_unique<WalkedDirectory>(files_, below);
      return true;
    }
    HostError openParent(
        std::unique_ptr<vortelin::Directory>& parent) override {
      if (path == "/") return HostError::aboveRoot;
      parent = std::make_unique<WalkedDirectory>(files_, parentOf(path));
      return HostError::none;
    }
    HostError scan(std::span<EntrySearch* const> searches) override {
      const auto offer = [&](const std::string& entry) {
        if (entry == "/" || parentOf(entry) != path) return;
        const std::string name = entry.substr(entry.rfind('/') + 1);
        for (EntrySearch* search : searches) search->consider(name.c_str());
      };
      for (const auto& [entry, contents] : files_.files) offer(entry);
      for (const std::string& entry : files_.directories) offer(entry);
      for (const std::string& entry : files_.specials) offer(entry);
      return HostError::none;
    }
    HostError hasEntry(const std::string& entry) override {
      const std::string below = join(path, entry);
      return files_.files.count(below) || files_.directories.count(below) ||
                     files_.specials.count(below)
                 ? HostError::none
                 : HostError::notFound;
    }
    bool sameAs(vortelin::Directory& other) override {
      return path == static_cast<WalkedDirectory&>(other).path;
    }
    HostError missingDirectory() override { return HostError::pathNotFound; }

   private:
    const FakeFileSystem& files_;

   public:
    std::string path;
  };

  // Where the fake's walks start.
  class Tree : public DirectoryTree {
   public:
    explicit Tree(FakeFileSystem& files) : files_(files) {}
    HostError checkWorking() override {
      return files_.takeFault(Op::currentDirectory);
    }
    HostError openRoot(std::unique_ptr<vortelin::Directory>& root) override {
      root = std::make_unique<WalkedDirectory>(files_, "/");
      return HostError::none;
    }
    HostError openWorking(
        std::unique_ptr<vortelin::Directory>& working) override {
      working = std::make_unique<WalkedDirectory>(files_, files_.currentDir);
      return HostError::none;
    }

   private:
    FakeFileSystem& files_;
  };

  static const std::string& pathOf(vortelin::Directory& directory) {
    return static_cast<WalkedDirectory&>(directory).path;
  }

  // The directory that holds the last part of `name` (or that it ends at),
  // found by the walk of every file system.
  HostError findDirectory(const DosPath& name, Lookup lookup,
                          std::string& directory) {
    Tree tree(*this);
    std::unique_ptr<vortelin::Directory> found;
    if (HostError error = walkToDirectory(tree, name, lookup, found);
        error != HostError::none) {
      return error;
    }
    directory = static_cast<WalkedDirectory&>(*found).path;
    return HostError::none;
  }

  // The file of `kind` that `name` opens.
  HostError findFile(const DosPath& name, FileKind kind, std::string& path) {
    if (!isHostDrive(name.drive)) return HostError::pathNotFound;
    std::string directory;
    if (HostError error = findDirectory(name, Lookup::open, directory);
        error != HostError::none) {
      return error;
    }
    if (name.endsAtDirectory || name.parts.empty()) {
      return HostError::isDirectory;
    }
    WalkedDirectory parent(*this, directory);
    std::string entry;
    if (findEntryIn(parent, name.parts.back().givenEntry, Lookup::open,
                    entry) != HostError::none) {
      return HostError::notFound;
    }
    path = join(directory, entry);
    if (directories.count(path)) return HostError::isDirectory;
    if (kind == FileKind::regular && specials.count(path)) {
      return HostError::notRegularFile;
    }
    return HostError::none;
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
