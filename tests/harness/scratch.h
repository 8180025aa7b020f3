#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "dos/dos_path.h"

namespace vortelin::harness {

// What a directory tree holds: relative path -> file contents. A directory
// is listed with a trailing "/" and empty contents, so that an empty
// directory shows too.
using Listing = std::map<std::string, std::string>;

// A fresh directory of its own for one test, removed with everything in it
// (and the files beside it that besidePath names) when the test ends. The
// one scratch directory of every test, unit and end-to-end alike. It lies
// directly in /tmp under a name of eight lower-case characters ("vt" and
// six digits), so that its path is also a valid DOS path: C:\TMP\VT123456
// names it.
class ScratchDirectory {
 public:
  ScratchDirectory() {
    std::random_device seed;
    std::mt19937 numbers(seed() ^ static_cast<unsigned>(::getpid()));
    std::uniform_int_distribution<int> digits(0, 999999);
    for (int attempt = 0; attempt < 1000; ++attempt) {
      char name[32];
      std::snprintf(name, sizeof name, "/tmp/vt%06d", digits(numbers));
      if (::mkdir(name, 0755) == 0) {
        // The path as the host reports it from inside (no symbolic links).
        path_ = std::filesystem::canonical(name).string();
        return;
      }
      if (errno != EEXIST) break;
    }
    throw std::runtime_error("cannot make a scratch directory in /tmp");
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  ~ScratchDirectory() {
    namespace fs = std::filesystem;
    std::error_code ignored;
    // Tests may leave entries that nobody may read; make them removable.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add,
                    ignored);
    for (auto it = fs::recursive_directory_iterator(path_, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
      if (it->is_symlink(ignored)) continue;
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add,
                      ignored);
    }
    fs::remove_all(path_, ignored);
    for (const char* suffix :
         {"-stdout", "-stderr", "-faults", "-tmux", "-tmux.conf", "-pid"}) {
      fs::remove(besidePath(suffix), ignored);
    }
  }

  // The host path, e.g. "/tmp/vt123456".
  const std::string& path() const { return path_; }
  std::string operator/(std::string_view relative) const {
    return path_ + "/" + std::string(relative);
  }
  // The same directory as a DOS name, e.g. "C:\TMP\VT123456".
  std::string dosPath() const {
    std::string dos = "C:";
    for (char c : path_) dos += c == '/' ? '\\' : c;
    return dos;
  }
  // A path beside the directory (not inside it) for files a test keeps
  // apart from what the program sees, e.g. "/tmp/vt123456-stdout".
  std::string besidePath(std::string_view suffix) const {
    return path_ + std::string(suffix);
  }

  // Creates the file `relative` (and its directories) holding `contents`.
  void addFile(std::string_view relative,
               std::string_view contents = "") const {
    const std::filesystem::path file = *this / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    out.close();
    if (!out) throw std::runtime_error("cannot write " + file.string());
    // Writable by its owner alone, whatever the umask: a run as root takes
    // no VORTELIN.DAT that group or others may write. A file system without
    // modes (FAT) has its own, which stay.
    std::error_code noModes;
    std::filesystem::permissions(file, std::filesystem::perms(0644), noModes);
  }
  // Creates the directory `relative` and its parents.
  void addDirectory(std::string_view relative) const {
    std::filesystem::create_directories(*this / relative);
  }
  // Creates everything in `listing`: files, and directories for the keys
  // that end in "/".
  void create(const Listing& listing) const {
    for (const auto& [name, contents] : listing) {
      if (name.ends_with('/')) {
        addDirectory(name.substr(0, name.size() - 1));
      } else {
        addFile(name, contents);
      }
    }
  }

  // Whether the file system of this directory is blind to case (FAT, say):
  // a name is found in another case too.
  bool foldsCase() const {
    addFile(".Case-probe", "");
    const bool folds = exists(".cASE-PROBE");
    std::filesystem::remove(*this / ".Case-probe");
    return folds;
  }

  bool exists(std::string_view relative) const {
    std::error_code ignored;
    return std::filesystem::symlink_status(*this / relative, ignored).type() !=
           std::filesystem::file_type::not_found;
  }
  std::string contentsOf(std::string_view relative) const {
    std::ifstream file(*this / relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
  }
  // The names in the directory `relative`, sorted.
  std::vector<std::string> entries(std::string_view relative = "") const {
    std::vector<std::string> names;
    for (const auto& entry :
         std::filesystem::directory_iterator(*this / relative)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  // What lies under `relative` ("" for the whole directory), relative to it.
  Listing list(std::string_view relative = "") const {
    namespace fs = std::filesystem;
    Listing listing;
    const fs::path top = fs::path(path_) / relative;
    for (const auto& entry : fs::recursive_directory_iterator(top)) {
      const std::string name = entry.path().lexically_relative(top).string();
      if (entry.is_directory()) {
        listing[name + "/"] = "";
      } else if (!entry.is_regular_file()) {
        listing[name] = "<not a regular file>";
      } else {
        std::ifstream in(entry.path(), std::ios::binary);
        listing[name] = std::string(std::istreambuf_iterator<char>(in), {});
      }
    }
    return listing;
  }

  // The rooted DOS name of the host path `relative` below this directory,
  // each part in its full form spelled as on the host.
  DosPath fullPath(std::string_view relative) const {
    DosPath full;
    full.rooted = true;
    const std::string joined = *this / relative;
    full.name = joined;
    std::string_view rest = joined;
    while (!rest.empty()) {
      const std::size_t slash = rest.find('/');
      const std::string_view part = rest.substr(0, slash);
      if (!part.empty()) {
        full.parts.push_back(DosPart{std::string(part), std::string(part)});
      }
      if (slash == std::string_view::npos) break;
      rest.remove_prefix(slash + 1);
    }
    return full;
  }

 private:
  std::string path_;
};

// Makes `directory` the working directory while it lives.
class WorkingDirectory {
 public:
  explicit WorkingDirectory(const std::string& directory)
      : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(directory);
  }
  WorkingDirectory(const WorkingDirectory&) = delete;
  WorkingDirectory& operator=(const WorkingDirectory&) = delete;
  ~WorkingDirectory() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
  }

 private:
  std::filesystem::path previous_;
};

}  // namespace vortelin::harness
