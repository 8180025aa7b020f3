#include "host/rename_no_replace-posix.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "host/host_error-posix.h"

namespace vortelin {
namespace {

// The file systems that cannot rename without replacing say so with these.
bool noReplaceUnsupported(int error) {
  return error == EINVAL || error == ENOSYS;
}

// The file systems that cannot link a second name say so with these.
bool linkUnsupported(int error) {
  return error == EPERM || error == EOPNOTSUPP || error == EMLINK;
}

HostError linkThenUnlink(int fromDirectory, const char* from, int toDirectory,
                         const char* to, RenameCalls& calls) {
  if (calls.unlink(fromDirectory, from) == 0) return HostError::none;
  const int error = errno;
  calls.unlink(toDirectory, to);  // the link made just now
  return hostErrorOf(error);
}

HostError renameOntoReservation(int fromDirectory, const char* from,
                                int toDirectory, const char* to,
                                RenameCalls& calls) {
  const int reservation = calls.createExclusive(toDirectory, to);
  if (reservation < 0) return hostErrorOf(errno);
  // Linux releases the descriptor even when close() is interrupted.
  if (calls.close(reservation) != 0 && errno != EINTR) {
    const int error = errno;
    calls.unlink(toDirectory, to);
    return hostErrorOf(error);
  }
  if (calls.rename(fromDirectory, from, toDirectory, to) == 0) {
    return HostError::none;
  }
  const int error = errno;
  calls.unlink(toDirectory, to);
  return hostErrorOf(error);
}

}  // namespace

int RenameCalls::renameNoReplace(int fromDirectory, const char* from,
                                 int toDirectory, const char* to) {
  return ::renameat2(fromDirectory, from, toDirectory, to, RENAME_NOREPLACE);
}

int RenameCalls::link(int fromDirectory, const char* from, int toDirectory,
                      const char* to) {
  return ::linkat(fromDirectory, from, toDirectory, to, 0);
}

int RenameCalls::unlink(int directory, const char* name) {
  return ::unlinkat(directory, name, 0);
}

int RenameCalls::createExclusive(int directory, const char* name) {
  return ::openat(directory, name,
                  O_RDONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0600);
}

int RenameCalls::rename(int fromDirectory, const char* from, int toDirectory,
                        const char* to) {
  return ::renameat(fromDirectory, from, toDirectory, to);
}

int RenameCalls::close(int fd) { return ::close(fd); }

RenameCalls& hostRenameCalls() {
  static RenameCalls calls;
  return calls;
}

HostError renameNoReplace(int fromDirectory, const char* from, int toDirectory,
                          const char* to, RenameCalls& calls) {
  if (calls.renameNoReplace(fromDirectory, from, toDirectory, to) == 0) {
    return HostError::none;
  }
  if (!noReplaceUnsupported(errno)) return hostErrorOf(errno);

  if (calls.link(fromDirectory, from, toDirectory, to) == 0) {
    return linkThenUnlink(fromDirectory, from, toDirectory, to, calls);
  }
  if (!linkUnsupported(errno)) return hostErrorOf(errno);

  return renameOntoReservation(fromDirectory, from, toDirectory, to, calls);
}

}  // namespace vortelin
