#pragma once

#include <string>

namespace vortelin::e2e {

// The FAKETIME_SHARED setting that every run of the program gets: the
// semaphore and the shared memory of one process that libfaketime was loaded
// into and that lives as long as this test process, so that no run of the
// program creates its own.
//
// libfaketime otherwise creates /dev/shm/faketime_shm_PID and
// sem.faketime_sem_PID in every process, exclusively, and removes them only
// at a normal exit. A process ended by a signal leaves them behind, and a
// later process that gets the same PID fails in libfaketime's start-up
// before the program runs. With the settings of a live keeper, the runs
// only open what exists; the keeper ends normally (removing its own) when
// its standard input closes, which happens when this test process ends in
// any way. Throws when no keeper can be started.
const std::string& faketimeSharedSetting(const std::string& faketimeLibrary);

}  // namespace vortelin::e2e
