#pragma once

#include <sys/types.h>

#include <string>

namespace vortelin::harness {

// libfaketime creates /dev/shm/faketime_shm_PID and sem.faketime_sem_PID in
// every process it is loaded into, exclusively, and removes them only at a
// normal exit. A process ended by a signal leaves them behind, and a later
// process that gets the same PID fails in libfaketime's start-up ("shm_open
// failed: File exists") before the program runs. So every run removes what
// stands under its own PID before libfaketime starts in it: that PID is the
// run's own, so whatever stands there is an earlier process's leftover.
// (Sharing one libfaketime state between all runs through FAKETIME_SHARED
// is no way out: a run killed while it holds the state's semaphore would
// hold up every later run for good.)

// Removes the leftovers under the calling process's own PID. Safe between
// fork and exec: no allocation, no lock.
void removeOwnFaketimeLeftovers();

// Removes the leftovers of `pid`, a process that has ended but is not yet
// reaped, so that its PID is nobody else's.
void removeFaketimeLeftovers(pid_t pid);

// The same for a shell: a command that removes the leftovers under the
// shell's own PID ($$), to run before it execs the program.
std::string shellRemovalOfOwnFaketimeLeftovers();

}  // namespace vortelin::harness
