#pragma once

#include <map>
#include <string>
#include <string_view>

namespace vortelin::e2e {

// What a directory tree holds: relative path -> file contents. A directory
// is listed with a trailing "/" and empty contents, so that an empty
// directory shows too.
using Listing = std::map<std::string, std::string>;

// A fresh directory of its own for one test, removed with everything in it
// afterwards. It lies directly in /tmp under a name of eight lower-case
// characters ("vt" and six digits), so that its path is also a valid DOS
// path: C:\TMP\VT123456 names it.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  // The host path, e.g. "/tmp/vt123456".
  const std::string& path() const { return path_; }
  // The same directory as a DOS name, e.g. "C:\TMP\VT123456".
  std::string dosPath() const;
  // A path beside the directory (not inside it) for files a test keeps
  // apart from what the program sees, e.g. "/tmp/vt123456-stdout".
  std::string besidePath(std::string_view suffix) const;

  // Creates the file `relative` (and its directories) holding `contents`.
  void writeFile(std::string_view relative, std::string_view contents) const;
  // Creates the directory `relative` and its parents.
  void makeDirectory(std::string_view relative) const;
  // Creates everything in `listing`: files, and directories for the keys
  // that end in "/".
  void create(const Listing& listing) const;
  // What lies under `relative` ("" for the whole directory), relative to it.
  Listing list(std::string_view relative = "") const;

 private:
  std::string path_;
};

}  // namespace vortelin::e2e
