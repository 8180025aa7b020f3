#pragma once

#include <string>

#include "model_calls.h"
#include "model_fs.h"

namespace vortelin::model {

// What the spool holds before anything runs, beside the packet under the
// fixed name.
enum class Start {
  fresh,          // nothing else
  givenBack,      // an earlier version's queue: a packet it took, and one it
                  // gave back under a mixed-case spelling of the fixed name
  stagedLinked,   // an earlier version's staged packet that already stands
                  // under a dated name of today (killed before the stash
                  // name went)
  oldLock,        // an earlier version's lock file, left by a kill
  emptyQueue,     // an empty queue
  waiting,        // a packet that a killed run took, waiting in the queue
  linkedWaiting,  // the same, killed once it stood under its dated name
};

// One exploration: the file system, who acts beside the runs, and the
// bound. Every interleaving of the calls of `runs` runs with at most one
// new packet from the mailer, one move of a dated name by the tosser, one
// kill of a run and one failed call is explored; then two runs alone.
struct Scenario {
  std::string name;
  FsSwitches fs;
  Start start = Start::fresh;
  int runs = 2;
  bool mailer = true;
  bool tosser = true;
  bool tosserCopies = false;  // copy, then unlink the dated name
  bool kill = true;
  int faultErrno = 0;  // ENOSPC or EIO at one chosen call; 0 for none
  // No room for a new directory or a new name in the spool for the runs
  // until the last two (the queue's few entries still fit).
  bool diskFull = false;
  // The disk fills at one point of the run (every point explored), and
  // has room again for the last two.
  bool diskFills = false;
  // The runs are on two machines whose locks do not see each other (two
  // NFS clients): each at every point, neither waiting for the other.
  bool twoMachines = false;
  Mutant mutant = Mutant::none;
};

}  // namespace vortelin::model
