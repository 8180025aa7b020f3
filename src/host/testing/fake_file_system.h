#pragma once

#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "host/file_system.h"

namespace vortelin::testing {

// An in-memory file system for tests. Names are kept in full form, upper
// case ("C:\SPOOL\X.PKT"); relative names are taken from currentDir. Every
// operation can be made to fail once with a chosen HostError.
class FakeFileSystem : public FileSystem {
 public:
  enum class Op { open, read, close, probe, currentDirectory, rename };

  // The working directory as the host would report it.
  std::string currentDir = "/WORK";
  // Largest number of bytes one read() hands out.
  std::size_t readChunk = 4096;
  // Called with the DOS name before every probe (to change the files
  // between an existence test and a rename, say).
  std::function<void(std::string_view)> beforeProbe;

  void addFile(std::string_view name, std::string contents = "") {
    const std::string key = keyOf(name);
    files[key] = std::move(contents);
    addParents(key);
  }
  void addDirectory(std::string_view name) {
    const std::string key = keyOf(name);
    directories.insert(key);
    addParents(key);
  }
  bool hasFile(std::string_view name) const {
    return files.count(keyOf(name)) != 0;
  }
  // Makes the next call of `op` answer `error`.
  void failNext(Op op, HostError error) { faults[op].push_back(error); }

  HostError open(std::string_view name, FileHandle& file) override {
    if (HostError fault = takeFault(Op::open); fault != HostError::none) {
      return fault;
    }
    const std::string key = keyOf(name);
    if (directories.count(key)) return HostError::isDirectory;
    auto found = files.find(key);
    if (found == files.end()) return HostError::notFound;
    file = nextHandle++;
    openFiles[file] = OpenFile{std::string(name), found->second, 0};
    ++opens;
    return HostError::none;
  }

  HostError read(FileHandle file, std::span<char> buffer,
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

  HostError close(FileHandle file) override {
    openFiles.erase(file);
    return takeFault(Op::close);
  }

  HostError closeAll() override {
    ++closeAllCalls;
    HostError first = HostError::none;
    while (!openFiles.empty()) {
      HostError error = close(openFiles.begin()->first);
      if (first == HostError::none) first = error;
    }
    return first;
  }

  std::vector<std::string> openNames() const override {
    std::vector<std::string> names;
    for (const auto& [handle, open] : openFiles) names.push_back(open.name);
    return names;
  }

  HostError probe(std::string_view name) override {
    probes.emplace_back(name);
    if (beforeProbe) beforeProbe(name);
    if (HostError fault = takeFault(Op::probe); fault != HostError::none) {
      return fault;
    }
    const std::string key = keyOf(name);
    if (directories.count(key)) return HostError::isDirectory;
    return files.count(key) ? HostError::none : HostError::notFound;
  }

  HostError currentDirectory(char drive, std::string& directory) override {
    if (HostError fault = takeFault(Op::currentDirectory);
        fault != HostError::none) {
      return fault;
    }
    if (drive != 'C') return HostError::noCurrentDirectory;
    directory = currentDir;
    return HostError::none;
  }

  HostError rename(const FullPath& from, const FullPath& to) override {
    renames.push_back({keyOf(from), keyOf(to)});
    if (HostError fault = takeFault(Op::rename); fault != HostError::none) {
      return fault;
    }
    if (from.drive != 'C' || to.drive != 'C') return HostError::noSuchDrive;
    const std::string source = keyOf(from), target = keyOf(to);
    if (!directories.count(parentOf(source)) ||
        !directories.count(parentOf(target))) {
      return HostError::pathNotFound;
    }
    auto found = files.find(source);
    if (found == files.end()) return HostError::notFound;
    if (files.count(target) || directories.count(target)) {
      return HostError::alreadyExists;
    }
    files[target] = std::move(found->second);
    files.erase(found);
    return HostError::none;
  }

  // The full-form key of a DOS name, or of a full path.
  std::string keyOf(std::string_view name) const {
    std::vector<std::string> parts;
    std::string_view rest = name;
    if (rest.size() >= 2 && rest[1] == ':') rest.remove_prefix(2);
    if (rest.empty() || (rest[0] != '\\' && rest[0] != '/')) {
      split(currentDir, parts);
    }
    split(rest, parts);
    return join(parts);
  }
  static std::string keyOf(const FullPath& path) {
    std::vector<std::string> parts;
    for (const std::string& part : path.parts) split(part, parts);
    return join(parts);
  }

  std::map<std::string, std::string> files;
  std::set<std::string> directories{"C:\\"};
  std::vector<std::string> probes;
  std::vector<std::pair<std::string, std::string>> renames;
  int opens = 0;
  int closeAllCalls = 0;

 private:
  struct OpenFile {
    std::string name;
    std::string contents;
    std::size_t position;
  };

  static void split(std::string_view text, std::vector<std::string>& parts) {
    std::string part;
    const auto flush = [&] {
      if (part == "..") {
        if (!parts.empty()) parts.pop_back();
      } else if (!part.empty() && part != ".") {
        if (part.size() > 1 && part.back() == '.' &&
            std::count(part.begin(), part.end(), '.') == 1) {
          part.pop_back();
        }
        parts.push_back(part);
      }
      part.clear();
    };
    for (char c : text) {
      if (c == '\\' || c == '/') {
        flush();
      } else {
        part += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
      }
    }
    flush();
  }
  static std::string join(const std::vector<std::string>& parts) {
    std::string key = "C:";
    for (const std::string& part : parts) key += "\\" + part;
    return parts.empty() ? "C:\\" : key;
  }
  static std::string parentOf(const std::string& key) {
    const std::size_t slash = key.rfind('\\');
    return slash <= 2 ? "C:\\" : key.substr(0, slash);
  }
  void addParents(const std::string& key) {
    for (std::string parent = parentOf(key); parent != "C:\\";
         parent = parentOf(parent)) {
      directories.insert(parent);
    }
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
