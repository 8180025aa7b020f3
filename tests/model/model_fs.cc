/*
 * Keeps a small POSIX-like file system in memory, with switches for the ways real ones differ.
 * Inodes sit in a vector and are known by their index, with 0 meaning none; names live in the
 * entries of directories, and descriptors map a number to a process and an inode. Calls turn a
 * descriptor into a directory, check in a fixed order, and change state only after the checks
 * pass, returning -1 with errno otherwise. An inode keeps its place after its last link goes, so
 * open descriptors and locks on it stay meaningful.
 */
#include "model_fs.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "dos/dos_path.h"

namespace vortelin::model {
namespace {

// Far above any descriptor the test process opens: a product that closes
// one of these with ::close() by mistake gets EBADF, and harms nothing.
constexpr int kFirstFd = 1 << 29;

bool isDot(std::string_view name) { return name == "."; }

}  // namespace

// The vector starts with one unused inode, so that index 0 can mean "not found" and the root
// becomes 1.
ModelFs::ModelFs(FsSwitches switches)
    : switches_(switches), inodes_(1), nextFd_(kFirstFd) {
  newInode(true, 0, 0755);  // the root, inode 1
  // A directory here has one link while it exists and 0 once removed, not the larger count many
  // real file systems show.
  inodes_[1].links = 1;
}

// A mount owner or mode other than zero overrides what the caller asked for. The new inode has no
// links yet; the caller sets them. Appending may move the vector's storage, so a reference to an
// inode must not be kept across this call.
int ModelFs::newInode(bool directory, uid_t owner, mode_t mode) {
  Inode inode;
  inode.directory = directory;
  inode.owner = switches_.mountOwner ? switches_.mountOwner : owner;
  inode.mode = switches_.mountMode ? switches_.mountMode : mode;
  inode.changed = now;
  inodes_.push_back(std::move(inode));
  return static_cast<int>(inodes_.size()) - 1;
}

// Does not check whether the name is taken; makeDirectory() does that before it calls here.
int ModelFs::addDirectory(int parent, const std::string& name, uid_t owner,
                          mode_t mode) {
  const int id = newInode(true, owner, mode);
  inodes_[id].links = 1;
  inodes_[parent].entries.emplace_back(name, id);
  return id;
}

int ModelFs::addFile(int parent, const std::string& name, int content,
                     uid_t owner) {
  const int id = newInode(false, owner, 0644);
  inodes_[id].content = content;
  inodes_[id].links = 1;
  inodes_[parent].entries.emplace_back(name, id);
  return id;
}

void ModelFs::addLink(int parent, const std::string& name, int inode) {
  ++inodes_[inode].links;
  inodes_[inode].changed = now;
  inodes_[parent].entries.emplace_back(name, inode);
}

// Returns a position, valid only until the entries change. When the file system is case-blind,
// "a.pkt" finds "A.PKT", and so the two spellings cannot both be created through link() or a
// rename.
int ModelFs::findEntry(int directory, std::string_view name) const {
  const auto& entries = inodes_.at(directory).entries;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (switches_.caseBlind ? sameWithoutCase(entries[i].first, name)
                            : entries[i].first == name) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

int ModelFs::lookup(int directory, std::string_view name) const {
  // Accepting 0 lets a caller pass on the result of inodeOf() for an unknown descriptor without a
  // check of its own.
  if (directory == 0) return 0;
  if (isDot(name)) return directory;
  const int entry = findEntry(directory, name);
  return entry < 0 ? 0 : inodes_[directory].entries[entry].second;
}

std::vector<std::string> ModelFs::namesOf(int directory, int inode) const {
  std::vector<std::string> names;
  for (const auto& [name, id] : inodes_.at(directory).entries) {
    if (id == inode) names.push_back(name);
  }
  return names;
}

int ModelFs::inodeOf(int fd) const {
  const auto it = descriptors_.find(fd);
  return it == descriptors_.end() ? 0 : it->second.inode;
}

int ModelFs::processOf(int fd) const {
  const auto it = descriptors_.find(fd);
  return it == descriptors_.end() ? 0 : it->second.process;
}

// Numbers only go up and are not reused, so a descriptor kept after its close gets EBADF rather
// than reaching something opened later.
int ModelFs::open(int process, int inode) {
  const int fd = nextFd_++;
  descriptors_[fd] = Descriptor{process, inode};
  ++inodes_[inode].opened;
  return fd;
}

void ModelFs::endProcess(int process) {
  // The numbers are collected first because close() erases from descriptors_, which would
  // invalidate the iterator of a loop over it. Closing them also releases the locks of the
  // process.
  std::vector<int> fds;
  for (const auto& [fd, descriptor] : descriptors_) {
    if (descriptor.process == process) fds.push_back(fd);
  }
  for (const int fd : fds) close(fd);
}

// Gives 0 both for an unknown descriptor and for one that is open on a plain file, so callers
// answer EBADF in either case.
int ModelFs::directoryOf(int fd) const {
  const int id = inodeOf(fd);
  return id != 0 && inodes_[id].directory ? id : 0;
}

void ModelFs::fill(int inode, struct stat& status) const {
  status = {};
  const Inode& node = inodes_[inode];
  status.st_dev = 1;
  status.st_ino = static_cast<ino_t>(inode);
  status.st_mode = (node.directory ? S_IFDIR : S_IFREG) | node.mode;
  status.st_nlink = static_cast<nlink_t>(node.links);
  status.st_uid = node.owner;
  status.st_gid = node.owner;
  status.st_ctime = node.changed;
}

// Counts down but frees nothing: a file with 0 links stays in the vector.
void ModelFs::dropLink(int inode) {
  --inodes_[inode].links;
  inodes_[inode].changed = now;
}

int ModelFs::status(int dirFd, const char* name, struct stat& status) {
  const int directory = directoryOf(dirFd);
  if (directory == 0) return errno = EBADF, -1;
  const int id = lookup(directory, name);
  if (id == 0) return errno = ENOENT, -1;
  fill(id, status);
  return 0;
}

int ModelFs::link(int fromFd, const char* from, int toFd, const char* to) {
  const int fromDirectory = directoryOf(fromFd),
            toDirectory = directoryOf(toFd);
  if (fromDirectory == 0 || toDirectory == 0) return errno = EBADF, -1;
  if (!switches_.links) return errno = EPERM, -1;
  // A removed directory can still be open. It takes no new names, and rename() and makeDirectory()
  // keep to the same rule.
  if (inodes_[toDirectory].links == 0) return errno = ENOENT, -1;
  const int id = lookup(fromDirectory, from);
  if (id == 0) return errno = ENOENT, -1;
  if (inodes_[id].directory) return errno = EPERM, -1;
  if (lookup(toDirectory, to) != 0) return errno = EEXIST, -1;
  addLink(toDirectory, to, id);
  return 0;
}

int ModelFs::unlink(int dirFd, const char* name) {
  const int directory = directoryOf(dirFd);
  if (directory == 0) return errno = EBADF, -1;
  const int entry = findEntry(directory, name);
  if (entry < 0) return errno = ENOENT, -1;
  auto& entries = inodes_[directory].entries;
  const int id = entries[entry].second;
  if (inodes_[id].directory) return errno = EISDIR, -1;
  // The link count is left as it was, since the file still has a name. With 2 links, unlinking one
  // while the file is open leaves 2, and the last close() brings it to 1.
  if (switches_.hiddenUnlink && inodes_[id].opened > 0) {
    // As FUSE (and NFS) do: the name goes, the file stays under a hidden
    // one until its last descriptor closes.
    char hidden[32];
    std::snprintf(hidden, sizeof hidden, ".fuse_hidden%04d", ++hidden_);
    entries[entry].first = hidden;
    return 0;
  }
  entries.erase(entries.begin() + entry);
  dropLink(id);
  return 0;
}

int ModelFs::rename(int fromFd, const char* from, int toFd, const char* to,
                    bool replace) {
  const int fromDirectory = directoryOf(fromFd),
            toDirectory = directoryOf(toFd);
  if (fromDirectory == 0 || toDirectory == 0) return errno = EBADF, -1;
  // Stands for a file system that cannot rename without replacing. The answer comes before any
  // look at the names, so it is the same whether or not they exist.
  if (!replace && !switches_.noReplace) return errno = EINVAL, -1;
  const int fromEntry = findEntry(fromDirectory, from);
  if (fromEntry < 0 || inodes_[toDirectory].links == 0) {
    return errno = ENOENT, -1;
  }
  const int id = inodes_[fromDirectory].entries[fromEntry].second;
  const int toEntry = findEntry(toDirectory, to);
  if (toEntry >= 0) {
    const int there = inodes_[toDirectory].entries[toEntry].second;
    // Comes ahead of the same-file test, so without replacing, even a new spelling of the file's
    // own name on a case-blind file system gets EEXIST.
    if (!replace) return errno = EEXIST, -1;
    if (there == id) {
      // The same file: POSIX leaves both names; a case-blind file system
      // takes the new spelling of its one name.
      if (fromDirectory == toDirectory && toEntry == fromEntry) {
        inodes_[toDirectory].entries[toEntry].first = to;
      }
      return 0;
    }
    // A directory may replace only an empty directory, and a file only a file. These checks
    // precede the erase below, so a refused rename leaves both names in place.
    if (inodes_[there].directory) {
      if (!inodes_[id].directory) return errno = EISDIR, -1;
      if (!inodes_[there].entries.empty()) return errno = ENOTEMPTY, -1;
    } else if (inodes_[id].directory) {
      return errno = ENOTDIR, -1;
    }
    auto& entries = inodes_[toDirectory].entries;
    entries.erase(entries.begin() + toEntry);
    dropLink(there);
  }
  auto& fromEntries = inodes_[fromDirectory].entries;
  // Erasing the replaced name may have shifted the source. With entries A, B in one directory,
  // renaming B to A erases position 0, and B moves from 1 to 0; the position found earlier would
  // be past the end.
  const int again = findEntry(fromDirectory, from);
  fromEntries.erase(fromEntries.begin() + again);
  // The entry goes to the end, so a rename also changes the order in which entries() lists names.
  // The link count of the moved file does not change.
  inodes_[toDirectory].entries.emplace_back(to, id);
  inodes_[id].changed = now;
  return 0;
}

int ModelFs::makeDirectory(int dirFd, const char* name, uid_t owner) {
  const int directory = directoryOf(dirFd);
  if (directory == 0) return errno = EBADF, -1;
  if (lookup(directory, name) != 0) return errno = EEXIST, -1;
  if (inodes_[directory].links == 0) return errno = ENOENT, -1;
  addDirectory(directory, name, owner, 0700);
  return 0;
}

int ModelFs::removeDirectory(int dirFd, const char* name) {
  const int directory = directoryOf(dirFd);
  if (directory == 0) return errno = EBADF, -1;
  const int entry = findEntry(directory, name);
  if (entry < 0) return errno = ENOENT, -1;
  auto& entries = inodes_[directory].entries;
  const int id = entries[entry].second;
  if (!inodes_[id].directory) return errno = ENOTDIR, -1;
  if (!inodes_[id].entries.empty()) return errno = ENOTEMPTY, -1;
  entries.erase(entries.begin() + entry);
  // With no links the directory refuses new names, though open descriptors can still lock it. A
  // directory made later under the same name is another inode with locks of its own.
  --inodes_[id].links;
  return 0;
}

int ModelFs::openDirectory(int process, int dirFd, const char* name) {
  const int directory = directoryOf(dirFd);
  if (directory == 0) return errno = EBADF, -1;
  const int id = lookup(directory, name);
  if (id == 0) return errno = ENOENT, -1;
  // Owner and mode are only reported by status(), not enforced: opening succeeds for any process.
  if (!inodes_[id].directory) return errno = ENOTDIR, -1;
  return open(process, id);
}

int ModelFs::tryLock(int fd) {
  const int id = inodeOf(fd);
  if (id == 0) return errno = EBADF, -1;
  // There is one holder per machine, so runs on different machines do not see each other's locks.
  // The holder is a descriptor: trying again with the same one succeeds, while a second descriptor
  // of the same process gets EWOULDBLOCK.
  int& holder = inodes_[id].lockedBy[machineOf(processOf(fd))];
  if (holder != 0 && holder != fd) return errno = EWOULDBLOCK, -1;
  holder = fd;
  return 0;
}

int ModelFs::close(int fd) {
  const auto it = descriptors_.find(fd);
  if (it == descriptors_.end()) return errno = EBADF, -1;
  // The inode number is copied before the erase, which invalidates the iterator.
  const int id = it->second.inode;
  descriptors_.erase(it);
  Inode& node = inodes_[id];
  for (int& holder : node.lockedBy) {
    if (holder == fd) holder = 0;
  }
  if (--node.opened == 0 && !node.directory) {
    // The hidden names of a file unlinked while open go with its last
    // descriptor.
    for (Inode& directory : inodes_) {
      auto& entries = directory.entries;
      for (std::size_t i = 0; i < entries.size();) {
        if (entries[i].second == id &&
            entries[i].first.starts_with(".fuse_hidden")) {
          entries.erase(entries.begin() + static_cast<long>(i));
          dropLink(id);
        } else {
          ++i;
        }
      }
    }
  }
  return 0;
}

int ModelFs::entries(int dirFd, std::vector<std::string>& names) {
  // Cleared first, so a failed call leaves an empty list and not the names of an earlier one. "."
  // and ".." are not listed.
  names.clear();
  const int directory = directoryOf(dirFd);
  if (directory == 0) return errno = EBADF, -1;
  for (const auto& entry : inodes_[directory].entries) {
    names.push_back(entry.first);
  }
  return 0;
}

}  // namespace vortelin::model
