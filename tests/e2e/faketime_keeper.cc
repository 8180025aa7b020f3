#include "faketime_keeper.h"

#include <fcntl.h>
#include <semaphore.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <string>

namespace vortelin::e2e {

namespace {

// Every failed attempt removes one leftover, so only leftovers that cannot
// be removed (another user's) stop the search; one attempt for every PID
// there can be at most.
constexpr int kAttempts = 1 << 22;

std::string semaphoreName(pid_t pid) {
  return "/faketime_sem_" + std::to_string(pid);
}
std::string sharedMemoryName(pid_t pid) {
  return "/faketime_shm_" + std::to_string(pid);
}

// Starts `cat` with libfaketime loaded, reading from a pipe that only this
// process holds, and waits for it to echo one byte: once it has, libfaketime
// has set up its shared state. Returns the keeper's PID, or -1 when it ended
// instead (its own PID met a leftover of an earlier process).
pid_t startKeeper(const std::string& faketimeLibrary) {
  // Sockets, not pipes: a keeper that has already ended must not end this
  // process with SIGPIPE when the byte is sent.
  int toKeeper[2];
  int fromKeeper[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, toKeeper) != 0 ||
      socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fromKeeper) != 0) {
    throw std::runtime_error("cannot make the keeper's sockets");
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, toKeeper[0], 0);
  posix_spawn_file_actions_adddup2(&actions, fromKeeper[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::string preload = "LD_PRELOAD=" + faketimeLibrary;
  std::string date = "FAKETIME=@1990-01-01 00:00:00";
  char* envp[] = {preload.data(), date.data(), nullptr};
  std::string program = "/bin/cat";
  char* argv[] = {program.data(), nullptr};
  pid_t keeper = -1;
  int spawned =
      posix_spawn(&keeper, program.c_str(), &actions, nullptr, argv, envp);
  posix_spawn_file_actions_destroy(&actions);
  close(toKeeper[0]);
  close(fromKeeper[1]);
  if (spawned != 0) throw std::runtime_error("cannot start /bin/cat");

  char byte = 'k';
  bool alive = send(toKeeper[1], &byte, 1, MSG_NOSIGNAL) == 1;
  ssize_t got = -1;
  while (alive && (got = read(fromKeeper[0], &byte, 1)) < 0 && errno == EINTR) {
  }
  close(fromKeeper[0]);
  if (alive && got == 1) {
    // The write end stays open, unseen by the runs (close-on-exec), until
    // this process ends.
    return keeper;
  }
  close(toKeeper[1]);
  // Until it is reaped, the keeper's PID is nobody else's: what stands under
  // its names is an earlier process's leftover, which would fail the next
  // process to get that PID too.
  shm_unlink(sharedMemoryName(keeper).c_str());
  sem_unlink(semaphoreName(keeper).c_str());
  int status = 0;
  while (waitpid(keeper, &status, 0) < 0 && errno == EINTR) {
  }
  return -1;
}

}  // namespace

const std::string& faketimeSharedSetting(const std::string& faketimeLibrary) {
  static const std::string setting = [&] {
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
      pid_t keeper = startKeeper(faketimeLibrary);
      if (keeper > 0) {
        return "FAKETIME_SHARED=" + semaphoreName(keeper) + " " +
               sharedMemoryName(keeper);
      }
    }
    throw std::runtime_error("libfaketime could not start in " +
                             std::to_string(kAttempts) + " processes in a row");
  }();
  return setting;
}

}  // namespace vortelin::e2e
