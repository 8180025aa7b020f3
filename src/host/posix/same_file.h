#pragma once

#include <sys/stat.h>

namespace vortelin {

// Whether the two statuses are of one and the same file: the same device
// and the same inode, whatever the names it was reached by.
inline bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace vortelin
