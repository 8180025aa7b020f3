/*
 * Gives a test a directory of its own under /tmp, fills it from a Listing and reads it back as
 * one, so that the files before and after a run can be compared. The constructor makes the
 * directory; the destructor removes it along with the files that stand beside it. In a Listing, a
 * name ending in a slash is a directory, both when creating and when listing.
 */
#include "scratch_dir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <system_error>

namespace vortelin::e2e {

namespace fs = std::filesystem;

ScratchDir::ScratchDir() {
  std::random_device seed;
  std::mt19937 numbers(seed() ^ static_cast<unsigned>(getpid()));
  std::uniform_int_distribution<int> digits(0, 999999);
  for (int attempt = 0; attempt < 1000; ++attempt) {
    char name[32];
    std::snprintf(name, sizeof name, "/tmp/vt%06d", digits(numbers));
    // mkdir both tests and claims the name, so two processes cannot share one; only a taken name
    // is worth another try.
    if (mkdir(name, 0755) == 0) {
      path_ = name;
      return;
    }
    if (errno != EEXIST) break;
  }
  throw std::runtime_error("cannot make a scratch directory in /tmp");
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  // Tests may leave entries that nobody may read; make them removable.
  for (auto it = fs::recursive_directory_iterator(path_, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    // Done before the iterator advances, since it needs these rights to descend into the
    // directory.
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add,
                    ignored);
  }
  fs::remove_all(path_, ignored);
  // These share the directory's name as a prefix but lie outside it, where remove_all does not
  // reach.
  for (const char* suffix :
       {"-stdout", "-stderr", "-faults", "-tmux", "-tmux.conf", "-pid"}) {
    fs::remove(besidePath(suffix), ignored);
  }
}

std::string ScratchDir::dosPath() const {
  // For example, /tmp/vt000042 becomes C:\tmp\vt000042.
  std::string dos = "C:";
  for (char c : path_) dos += c == '/' ? '\\' : c;
  return dos;
}

std::string ScratchDir::besidePath(std::string_view suffix) const {
  return path_ + std::string(suffix);
}

void ScratchDir::writeFile(std::string_view relative,
                           std::string_view contents) const {
  fs::path file = fs::path(path_) / relative;
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

void ScratchDir::makeDirectory(std::string_view relative) const {
  fs::create_directories(fs::path(path_) / relative);
}

void ScratchDir::create(const Listing& listing) const {
  for (const auto& [name, contents] : listing) {
    if (name.ends_with('/')) {
      makeDirectory(name.substr(0, name.size() - 1));
    } else {
      writeFile(name, contents);
    }
  }
}

Listing ScratchDir::list(std::string_view relative) const {
  Listing listing;
  fs::path top = fs::path(path_) / relative;
  for (const auto& entry : fs::recursive_directory_iterator(top)) {
    // Names are relative to `top`: list("SPOOL") gives "OU060190.PKT", without "SPOOL/".
    std::string name = entry.path().lexically_relative(top).string();
    if (entry.is_directory()) {
      listing[name + "/"] = "";
      continue;
    }
    // Opening a FIFO, for one, could block, so such entries are only marked.
    if (!entry.is_regular_file()) {
      listing[name] = "<not a regular file>";
      continue;
    }
    std::ifstream in(entry.path(), std::ios::binary);
    listing[name] = std::string(std::istreambuf_iterator<char>(in), {});
  }
  return listing;
}

}  // namespace vortelin::e2e
