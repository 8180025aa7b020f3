#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <ctime>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vortelin::model {

// What kind of file system the model is: each switch one way a real one
// differs from a local POSIX file system.
struct FsSwitches {
  bool caseBlind = false;     // every spelling of a name is the same name
  bool links = true;          // link() works (else EPERM)
  bool noReplace = false;     // renameat2(RENAME_NOREPLACE) works (else EINVAL)
  bool hiddenUnlink = false;  // unlinking an open file leaves a hidden entry
  uid_t mountOwner = 0;       // not 0: every entry shows this owner and
  mode_t mountMode = 0;       // this mode (FAT through FUSE)
  // A rename that finds no room for the new entry loses the file, as
  // fusefat does.
  bool dropsOnFull = false;
};

// A file system in memory: directories, inodes with the packet they hold
// and a link count, descriptors of processes, flock() per inode, owners
// and modes. Its calls answer as the POSIX ones (-1 and errno); a process
// that ends (or is killed) loses its descriptors and with them its locks.
class ModelFs {
 public:
  struct Inode {
    bool directory = false;
    int content = 0;  // the packet a file holds
    int links = 0;
    uid_t owner = 0;
    mode_t mode = 0;
    int opened = 0;  // descriptors open on it
    // The descriptor holding its flock(), 0 for none, for each of two
    // machines whose locks do not see each other.
    int lockedBy[2] = {0, 0};
    std::time_t changed = 0;  // its ctime
    // Entries of a directory, in the order made, as spelled when made.
    std::vector<std::pair<std::string, int>> entries;
  };
  struct Descriptor {
    int process = 0;
    int inode = 0;
  };

  explicit ModelFs(FsSwitches switches);

  const FsSwitches& switches() const { return switches_; }
  int root() const { return 1; }
  const Inode& inode(int id) const { return inodes_.at(id); }
  Inode& inode(int id) { return inodes_.at(id); }
  int inodeCount() const { return static_cast<int>(inodes_.size()); }

  // Building the tree before anything runs.
  int addDirectory(int parent, const std::string& name, uid_t owner,
                   mode_t mode);
  int addFile(int parent, const std::string& name, int content, uid_t owner);
  void addLink(int parent, const std::string& name, int inode);

  // The entry of `directory` that is `name` (every spelling, where names
  // are case-blind); -1 when there is none.
  int findEntry(int directory, std::string_view name) const;
  // The inode under `name` of `directory`, "." the directory itself; 0 for
  // none.
  int lookup(int directory, std::string_view name) const;
  // The names that `inode` stands under in `directory`.
  std::vector<std::string> namesOf(int directory, int inode) const;

  // Descriptors: the inode behind an open one (0 for none), and a new one
  // for `process`.
  int inodeOf(int fd) const;
  int open(int process, int inode);
  int holderOf(int inode, int machine = 0) const {
    return inode ? inodes_.at(inode).lockedBy[machine] : 0;
  }
  // The machine that `process` runs on (0 unless set).
  void setMachine(int process, int machine) { machines_[process] = machine; }
  int machineOf(int process) const {
    const auto found = machines_.find(process);
    return found == machines_.end() ? 0 : found->second;
  }
  // The time of day, which stamps every change.
  std::time_t now = 1000;
  int processOf(int fd) const;
  // Closes every descriptor of `process`.
  void endProcess(int process);

  // The calls, on descriptors of `process`.
  int status(int dirFd, const char* name, struct stat& status);
  int link(int fromFd, const char* from, int toFd, const char* to);
  int unlink(int dirFd, const char* name);
  int rename(int fromFd, const char* from, int toFd, const char* to,
             bool replace);
  int makeDirectory(int dirFd, const char* name, uid_t owner);
  int removeDirectory(int dirFd, const char* name);
  int openDirectory(int process, int dirFd, const char* name);
  int tryLock(int fd);
  int close(int fd);
  int entries(int dirFd, std::vector<std::string>& names);

 private:
  int newInode(bool directory, uid_t owner, mode_t mode);
  int directoryOf(int fd) const;
  void dropLink(int inode);
  void fill(int inode, struct stat& status) const;

  FsSwitches switches_;
  std::vector<Inode> inodes_;  // [0] unused: 0 is "none"
  std::map<int, Descriptor> descriptors_;
  std::map<int, int> machines_;
  int nextFd_;
  int hidden_ = 0;
};

}  // namespace vortelin::model
