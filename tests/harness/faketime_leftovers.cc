/*
 * Deletes the two files that libfaketime keeps in /dev/shm for a process, found by its PID, either
 * directly or through a shell command. The direct way builds each path in a buffer on the stack
 * and ignores the result of unlink(), so an absent file is no error.
 */
#include "harness/faketime_leftovers.h"

#include <unistd.h>

#include <cstddef>

namespace vortelin::harness {

namespace {

constexpr char kMemoryPrefix[] = "/dev/shm/faketime_shm_";
constexpr char kSemaphorePrefix[] = "/dev/shm/sem.faketime_sem_";

// `prefix` followed by `pid` in decimal, in `path`, without allocating.
void pathOf(char (&path)[64], const char* prefix, pid_t pid) {
  std::size_t length = 0;
  while (prefix[length] != '\0') {
    path[length] = prefix[length];
    ++length;
  }
  char digits[16];
  std::size_t count = 0;
  unsigned long rest = static_cast<unsigned long>(pid);
  // Digits come out lowest first, so 407 is stored as 7, 0, 4 and copied backwards; the loop runs
  // at least once, so that 0 gives a digit too.
  do {
    digits[count++] = static_cast<char>('0' + rest % 10);
    rest /= 10;
  } while (rest != 0 && count < sizeof digits);
  while (count > 0) path[length++] = digits[--count];
  path[length] = '\0';
}

}  // namespace

void removeFaketimeLeftovers(pid_t pid) {
  char path[64];
  pathOf(path, kMemoryPrefix, pid);
  unlink(path);
  pathOf(path, kSemaphorePrefix, pid);
  unlink(path);
}

void removeOwnFaketimeLeftovers() { removeFaketimeLeftovers(getpid()); }

std::string shellRemovalOfOwnFaketimeLeftovers() {
  return std::string("rm -f ") + kMemoryPrefix + "$$ " + kSemaphorePrefix +
         "$$";
}

}  // namespace vortelin::harness
