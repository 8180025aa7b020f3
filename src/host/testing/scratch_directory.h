#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "host/dos_path.h"

namespace vortelin::testing {

// A fresh directory under TMPDIR (or /tmp) for one test, removed with all
// it holds when the test ends.
class ScratchDirectory {
 public:
  ScratchDirectory() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp && *tmp ? tmp : "/tmp") + "/vortelin-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
      throw std::runtime_error("mkdtemp failed");
    }
    // The path as the host reports it from inside (no symbolic links).
    path_ = std::filesystem::canonical(pattern).string();
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  ~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
  }

  const std::string& path() const { return path_; }
  std::string operator/(std::string_view relative) const {
    return path_ + "/" + std::string(relative);
  }

  // Writes the file `relative`, making its directories as needed.
  void addFile(std::string_view relative, std::string_view contents = "") {
    const std::filesystem::path file = *this / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << contents;
  }
  void addDirectory(std::string_view relative) {
    std::filesystem::create_directories(*this / relative);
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

}  // namespace vortelin::testing
