#pragma once

#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "host/posix/rename_no_replace.h"
#include "model_fs.h"

namespace vortelin::model {

// The calls of the seam that another program's step can change the
// answer of, or that change what another program sees: a run waits for
// the scheduler before each of these. The others (the effective user, a
// descriptor's own status, a close that releases no lock, a pause) touch
// nothing shared and go on at once.
enum class CallKind {
  status,
  link,
  unlink,
  rename,
  renameNoReplace,
  makeDirectory,
  removeDirectory,
  openDirectory,
  tryLock,
  closeLock,
  entries,
  sync,
};

struct Call {
  explicit Call(CallKind kind, int fd = 0, std::string name = {}, int toFd = 0,
                std::string toName = {})
      : kind(kind),
        fd(fd),
        name(std::move(name)),
        toFd(toFd),
        toName(std::move(toName)) {}

  CallKind kind;
  int fd = 0;
  std::string name;
  int toFd = 0;
  std::string toName;
};

const char* kindName(CallKind kind);

// What the scheduler lets a waiting call do.
enum class Grant {
  go,       // the call is made
  fault,    // the call fails with the chosen error, and changes nothing
  timeout,  // the lock stays another's for as long as the run will wait
  killed,   // the run is dead: this call and all later ones do nothing
};

class Gate {
 public:
  virtual ~Gate() = default;
  // Waits until the scheduler lets the run's call `call` go on.
  virtual Grant pass(const Call& call) = 0;
};

// What became of each packet, for the check at the end: indexed by the
// packet's content.
struct Packet {
  bool takenByRun = false;  // a run renamed or linked it
  bool excused = false;     // the mailer replaced it before any run took it
  bool duplicateAllowed = false;  // the tosser took away a name of it that
                                  // a queue entry still shared
};

// The safeguards of the design, each removed by one of these through the
// seam (or, for the drain, by the model run).
enum class Mutant {
  none,
  noLock,         // tryLock always succeeds
  noFreeCheck,    // the new name reads free under the lock before the take
  noFinishCheck,  // the same before a waiting packet is finished
  noNamedCheck,   // a queue entry never shows more than one link
  noRmdir,        // the empty queue is never removed
  noAdoption,     // the packet directory lists no mixed-case spelling
  noDrain,        // the run skips the waiting packets
  // The safeguards against a run on another machine and a disk that fills:
  sameQueueNames,     // every run makes the same queue entry names
  renameForLink,      // the dated name is given by a rename, not a link
  finishOthersEntry,  // another machine's fresh entry is finished at once
  queueWithoutLinks,  // without links the packet goes through the queue
};

const char* mutantName(Mutant mutant);

// The seam of one run (one process) on the model file system. With a gate,
// every call listed in CallKind waits for the scheduler; without one (a
// run alone) it goes on at once.
class ModelCalls : public SpoolCalls {
 public:
  struct Settings {
    uid_t user = 1000;
    int spool = 0;           // the inode of the packet directory
    int faultErrno = EIO;    // what a faulted call fails with
    bool syncWaits = false;  // sync() waits for the scheduler (to fail)
    bool diskFull = false;   // every call that needs space fails with ENOSPC
    Mutant mutant = Mutant::none;
    int machine = 0;  // the machine the run is on, 0 or 1 ("a", "b")
    // Not null: the disk is full while it holds true.
    const bool* fullNow = nullptr;
  };

  ModelCalls(ModelFs& fs, std::vector<Packet>& ledger, int process, Gate* gate,
             Settings settings);

  int renameNoReplace(int fromDirectory, const char* from, int toDirectory,
                      const char* to) override;
  int link(int fromDirectory, const char* from, int toDirectory,
           const char* to) override;
  int unlink(int directory, const char* name) override;
  int rename(int fromDirectory, const char* from, int toDirectory,
             const char* to) override;
  int status(int directory, const char* name, struct stat& status) override;
  int makeDirectory(int directory, const char* name) override;
  int removeDirectory(int directory, const char* name) override;
  int openDirectory(int directory, const char* name) override;
  int tryLock(int fd) override;
  void pause() override;
  int sync(int fd) override;
  int fileSystemStatus(int fd, struct statvfs& status) override;
  uid_t effectiveUser() override;
  int statusFollowing(int directory, const char* name,
                      struct stat& status) override;
  bool linksWork(int directory) override;
  std::string hostName() override;
  pid_t processId() override;
  int random(std::uint64_t& bits) override;
  std::time_t now() override;
  // The runs of the model share one thread and its signal mask: nothing
  // is held.
  void holdSignals(sigset_t&) override {}
  void releaseSignals(const sigset_t&) override {}
  int entries(int directory, std::vector<std::string>& names) override;
  int close(int fd) override;

  // Whether `call` fails for want of space on a full disk.
  bool failsForSpace(const Call& call) const;

  bool killed() const { return killed_; }
  // The run tried a lock more often than its patience allows.
  bool waitedTooLong() const { return waitedTooLong_; }
  // The run waited for a lock that its own process holds.
  bool waitedForItself() const { return waitedForItself_; }

 private:
  // Waits for the scheduler when there is one; false when the call is to
  // fail (errno set) without touching the file system.
  bool admit(const Call& call);
  bool holdsLock() const;
  // Notes, when `result` says a call succeeded, that a run moved `inode`.
  int noteMoved(int inode, int result);
  bool lyingFree(int directory, const char* name) const;

  ModelFs& fs_;
  std::vector<Packet>& ledger_;
  const int process_;
  Gate* const gate_;
  const Settings settings_;
  bool killed_ = false;
  std::uint64_t chance_ = 0;
  bool timedOut_ = false;
  long lockTries_ = 0;
  bool waitedTooLong_ = false;
  bool waitedForItself_ = false;
  // The call being made and the one before it, for the mutants that
  // remove one check of a sequence.
  Call current_{CallKind::sync};
  Call previous_{CallKind::sync};
};

}  // namespace vortelin::model
