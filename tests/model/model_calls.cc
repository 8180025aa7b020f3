/*
 * Answers a run's file calls from the in-memory ModelFs, while a scheduler may order them, refuse
 * them or end the run. A call that other runs can notice first passes admit(), which asks the
 * gate, records the call and applies the full disk; only then does it reach the file system.
 * Mutants bend single answers here, by settings alone. Refusals come back as -1 with errno set,
 * and after the gate has answered killed, the calls that can fail give EIO without touching
 * ModelFs. The last two recorded calls are kept because some mutants depend on which step came
 * before.
 */
#include "model_calls.h"

#include <fcntl.h>

#include <cstring>

#include "dos/dos_path.h"
#include "host/waiting_packet.h"

namespace vortelin::model {
namespace {

// The name "." means the directory a descriptor already has open, which no rename by another run
// can redirect; status() and openDirectory() therefore answer it without the gate.
bool isDot(const char* name) { return std::strcmp(name, ".") == 0; }

// Used by entries() to tell the exact spelling from the mixed-case ones under noAdoption.
constexpr char kFixedName[] = "OUTBOUND.PKT";

}  // namespace

const char* kindName(CallKind kind) {
  switch (kind) {
    case CallKind::status:
      return "status";
    case CallKind::link:
      return "link";
    case CallKind::unlink:
      return "unlink";
    case CallKind::rename:
      return "rename";
    case CallKind::renameNoReplace:
      return "renameNoReplace";
    case CallKind::makeDirectory:
      return "makeDirectory";
    case CallKind::removeDirectory:
      return "removeDirectory";
    case CallKind::openDirectory:
      return "openDirectory";
    case CallKind::tryLock:
      return "tryLock";
    case CallKind::closeLock:
      return "close(lock)";
    case CallKind::entries:
      return "entries";
    case CallKind::sync:
      return "sync";
  }
  // Reached only for a value outside the enumeration. With no default label, a compiler can warn
  // of a kind that has no case.
  return "?";
}

const char* mutantName(Mutant mutant) {
  switch (mutant) {
    case Mutant::none:
      return "none";
    case Mutant::noLock:
      return "no lock";
    case Mutant::noFreeCheck:
      return "no check that the new name is free before the take";
    case Mutant::noFinishCheck:
      return "no check that the new name is free before a finish";
    case Mutant::noNamedCheck:
      return "no check that a waiting packet stands under its name";
    case Mutant::noRmdir:
      return "no removal of the empty queue";
    case Mutant::noAdoption:
      return "no adoption of packets given back";
    case Mutant::noDrain:
      return "no drain of the waiting packets";
    case Mutant::sameQueueNames:
      return "queue entry names the same on every machine";
    case Mutant::renameForLink:
      return "the dated name given by a rename rather than a link";
    case Mutant::finishOthersEntry:
      return "another machine's fresh entry finished at once";
    case Mutant::queueWithoutLinks:
      return "the queue used without links";
  }
  return "?";
}

// The file system and the ledger are held by reference and must outlive this object. The settings
// are copied, so a change during the run reaches it only through the fullNow pointer.
ModelCalls::ModelCalls(ModelFs& fs, std::vector<Packet>& ledger, int process,
                       Gate* gate, Settings settings)
    : fs_(fs),
      ledger_(ledger),
      process_(process),
      gate_(gate),
      settings_(settings) {}

bool ModelCalls::admit(const Call& call) {
  if (killed_) return errno = EIO, false;
  // A call of another kind ends a series of lock tries, so the next tryLock() asks the gate
  // afresh. Without this reset one timeout would refuse the lock for the rest of the run.
  if (call.kind != CallKind::tryLock) {
    timedOut_ = false;
    lockTries_ = 0;
  }
  if (gate_ != nullptr) {
    switch (gate_->pass(call)) {
      case Grant::go:
        break;
      case Grant::fault:
        errno = settings_.faultErrno;
        return false;
      case Grant::timeout:
        timedOut_ = true;
        errno = EWOULDBLOCK;
        return false;
      case Grant::killed:
        killed_ = true;
        errno = EIO;
        return false;
    }
  }
  // Recorded only once the call may go on, so a faulted or timed-out call leaves no trace in the
  // sequence lyingFree() reads. A call refused for space just below is still recorded.
  previous_ = current_;
  current_ = call;
  if (failsForSpace(call)) return errno = ENOSPC, false;
  return true;
}

// Changes nothing, so rename() can ask again after admit() has refused. The flag behind fullNow is
// read afresh each time, and the disk may fill or empty between two calls.
bool ModelCalls::failsForSpace(const Call& call) const {
  if (!settings_.diskFull &&
      !(settings_.fullNow != nullptr && *settings_.fullNow)) {
    return false;
  }
  switch (call.kind) {
    case CallKind::makeDirectory:
      return true;
    case CallKind::link:
      // Only a link into the packet directory needs room; one made in another directory succeeds
      // even on a full disk.
      return fs_.inodeOf(call.toFd) == settings_.spool;
    case CallKind::rename:
    case CallKind::renameNoReplace:
      // A new name in the spool needs room; one renamed in place does not.
      return fs_.inodeOf(call.toFd) == settings_.spool &&
             fs_.inodeOf(call.fd) != settings_.spool;
    default:
      return false;
  }
}

// The lock is looked up for this run's own machine, and the holder is a descriptor, so its process
// must be compared: any descriptor of this process counts.
bool ModelCalls::holdsLock() const {
  const int holder = fs_.holderOf(settings_.spool, settings_.machine);
  return holder != 0 && fs_.processOf(holder) == process_;
}

// Passes the result through unchanged, so callers can return it directly. Content serves as the
// ledger index and 0 marks no packet: with a ledger of 3 entries, contents 1 and 2 are marked, 0
// and 3 are not.
int ModelCalls::noteMoved(int inode, int result) {
  if (result != 0 || inode == 0) return result;
  const int content = fs_.inode(inode).content;
  if (content > 0 && content < static_cast<int>(ledger_.size())) {
    ledger_[content].takenByRun = true;
  }
  return result;
}

int ModelCalls::renameNoReplace(int fromDirectory, const char* from,
                                int toDirectory, const char* to) {
  if (!admit(Call(CallKind::renameNoReplace, fromDirectory, from, toDirectory,
                  to))) {
    return -1;
  }
  // Looked up before the rename, since afterwards the old name no longer leads to the inode, and
  // after admit(), since other runs may have changed the name during the wait.
  const int inode = fs_.lookup(fs_.inodeOf(fromDirectory), from);
  return noteMoved(inode,
                   fs_.rename(fromDirectory, from, toDirectory, to, false));
}

int ModelCalls::link(int fromDirectory, const char* from, int toDirectory,
                     const char* to) {
  // EPERM is also what ModelFs::link() answers when its links switch is off. The gate is not
  // asked, so the scheduler sees no link step under this mutant.
  if (settings_.mutant == Mutant::renameForLink) {
    if (killed_) return errno = EIO, -1;
    return errno = EPERM, -1;
  }
  if (!admit(Call(CallKind::link, fromDirectory, from, toDirectory, to)))
    return -1;
  const int inode = fs_.lookup(fs_.inodeOf(fromDirectory), from);
  return noteMoved(inode, fs_.link(fromDirectory, from, toDirectory, to));
}

int ModelCalls::unlink(int directory, const char* name) {
  if (!admit(Call(CallKind::unlink, directory, name))) return -1;
  return fs_.unlink(directory, name);
}

int ModelCalls::rename(int fromDirectory, const char* from, int toDirectory,
                       const char* to) {
  const Call call(CallKind::rename, fromDirectory, from, toDirectory, to);
  if (!admit(call)) {
    // The errno alone is not enough: the gate's chosen fault may be ENOSPC too, and such a fault
    // must change nothing. Asking failsForSpace() again tells the two apart.
    if (errno == ENOSPC && fs_.switches().dropsOnFull && failsForSpace(call)) {
      // The file goes with the entry that found no room (fusefat).
      const int error = errno;
      // The unlink may set errno itself, so the ENOSPC the caller has to see is saved around it.
      fs_.unlink(fromDirectory, from);
      errno = error;
    }
    return -1;
  }
  const int inode = fs_.lookup(fs_.inodeOf(fromDirectory), from);
  return noteMoved(inode,
                   fs_.rename(fromDirectory, from, toDirectory, to, true));
}

// The mutants that remove a check that a new name is free: the status of
// that name reads "absent" to the run holding the lock.
bool ModelCalls::lyingFree(int directory, const char* name) const {
  const int at = fs_.inodeOf(directory);
  if (at != settings_.spool || !holdsLock()) return false;
  if (settings_.mutant == Mutant::noFreeCheck) {
    // The take's check comes right after the listing of the packet
    // directory for given-back packets; without links, the rename's right
    // after the lock.
    return (previous_.kind == CallKind::entries &&
            fs_.inodeOf(previous_.fd) == settings_.spool) ||
           previous_.kind == CallKind::tryLock;
  }
  if (settings_.mutant == Mutant::noFinishCheck) {
    // A finish's check comes right after the status of the queue entry;
    // the status of the name it was meant for is another check.
    WaitingPacket waiting;
    // When status() asks, admit() has already moved the call under way to current_, so previous_
    // is the step before it. The parse must come ahead of the meantFor comparison, which reads
    // what it filled in.
    return previous_.kind == CallKind::status &&
           fs_.inodeOf(previous_.fd) != settings_.spool &&
           parseQueueEntry(previous_.name, waiting) && waiting.meantFor != name;
  }
  return false;
}

// The lie comes after admit(), so a mutant run still waits for the scheduler at this step and
// keeps its call sequence. Outside the packet directory, noNamedCheck reports one link whatever
// the real count.
int ModelCalls::status(int directory, const char* name, struct stat& status) {
  if (isDot(name)) {
    if (killed_) return errno = EIO, -1;
    return fs_.status(directory, name, status);
  }
  if (!admit(Call(CallKind::status, directory, name))) return -1;
  if (lyingFree(directory, name)) return errno = ENOENT, -1;
  const int result = fs_.status(directory, name, status);
  if (result == 0 && settings_.mutant == Mutant::noNamedCheck &&
      fs_.inodeOf(directory) != settings_.spool) {
    status.st_nlink = 1;
  }
  return result;
}

int ModelCalls::makeDirectory(int directory, const char* name) {
  if (!admit(Call(CallKind::makeDirectory, directory, name))) return -1;
  return fs_.makeDirectory(directory, name, settings_.user);
}

int ModelCalls::removeDirectory(int directory, const char* name) {
  if (!admit(Call(CallKind::removeDirectory, directory, name))) return -1;
  // Claims success after the gate, so the scheduler sees the step although the directory stays.
  if (settings_.mutant == Mutant::noRmdir) return 0;
  return fs_.removeDirectory(directory, name);
}

int ModelCalls::openDirectory(int directory, const char* name) {
  if (isDot(name)) {
    if (killed_) return errno = EIO, -1;
    return fs_.openDirectory(process_, directory, name);
  }
  if (!admit(Call(CallKind::openDirectory, directory, name))) return -1;
  return fs_.openDirectory(process_, directory, name);
}

// Once the gate has answered timeout, further tries are answered here without asking it. If
// kLockPatience / kLockPause were 10, the try that timed out and 11 more would get EWOULDBLOCK,
// and the next would set waitedTooLong_ and get EIO, which ends an otherwise endless loop.
int ModelCalls::tryLock(int fd) {
  if (killed_) return errno = EIO, -1;
  if (settings_.mutant == Mutant::noLock) return 0;
  if (timedOut_) {
    // Another run holds the lock all the while: every try fails, and a run
    // that tries past its patience would wait for ever.
    if (++lockTries_ > kLockPatience / kLockPause + 1) {
      waitedTooLong_ = true;
      return errno = EIO, -1;
    }
    return errno = EWOULDBLOCK, -1;
  }
  const int holder = fs_.holderOf(fs_.inodeOf(fd), settings_.machine);
  // A lock held through another descriptor of the same process can never come free while that
  // process waits for it, so this is noted before the gate is asked.
  if (holder != 0 && holder != fd && fs_.processOf(holder) == process_) {
    waitedForItself_ = true;
  }
  if (!admit(Call(CallKind::tryLock, fd))) return -1;
  return fs_.tryLock(fd);
}

void ModelCalls::pause() {}

int ModelCalls::sync(int fd) {
  if (killed_) return errno = EIO, -1;
  // Without syncWaits a sync is no step for the scheduler, and it leaves the recorded sequence and
  // the lock tries alone.
  if (settings_.syncWaits && !admit(Call(CallKind::sync, fd))) return -1;
  return fs_.inodeOf(fd) != 0 ? 0 : (errno = EBADF, -1);
}

int ModelCalls::fileSystemStatus(int fd, struct statvfs& status) {
  if (killed_) return errno = EIO, -1;
  if (fs_.inodeOf(fd) == 0) return errno = EBADF, -1;
  status = {};
  status.f_blocks = status.f_files = 1000;
  // Reads the same flags as failsForSpace(), so the free space reported agrees with which calls
  // fail at that moment.
  const bool full = settings_.diskFull ||
                    (settings_.fullNow != nullptr && *settings_.fullNow);
  status.f_bavail = status.f_favail = full ? 0 : 100;
  return 0;
}

uid_t ModelCalls::effectiveUser() { return settings_.user; }

// The model has no symbolic links.
int ModelCalls::statusFollowing(int directory, const char* name,
                                struct stat& status) {
  return this->status(directory, name, status);
}

// Under queueWithoutLinks this says yes even where the file system refuses links, so
// ModelFs::link() may still fail with EPERM afterwards.
bool ModelCalls::linksWork(int) {
  return fs_.switches().links || settings_.mutant == Mutant::queueWithoutLinks;
}

// Under sameQueueNames the host name, process number and random bits are all constant, so nothing
// from these three sets two runs apart.
std::string ModelCalls::hostName() {
  if (settings_.mutant == Mutant::sameQueueNames) return "a";
  return settings_.machine == 0 ? "a" : "b";
}

pid_t ModelCalls::processId() {
  return settings_.mutant == Mutant::sameQueueNames ? 1 : process_;
}

// Counts 0, 1, 2 and so on, which makes a repeated run give the same values. Each object starts at
// 0, so two runs differ by host name or process number, not by these bits.
int ModelCalls::random(std::uint64_t& bits) {
  bits = settings_.mutant == Mutant::sameQueueNames ? 0 : chance_++;
  return 0;
}

// One hour ahead under finishOthersEntry: an entry changed at 1000 and looked at in the same
// second is compared with 4600, and so seems an hour old.
std::time_t ModelCalls::now() {
  return settings_.mutant == Mutant::finishOthersEntry ? fs_.now + 3600
                                                       : fs_.now;
}

int ModelCalls::entries(int directory, std::vector<std::string>& names) {
  if (!admit(Call(CallKind::entries, directory))) return -1;
  const int result = fs_.entries(directory, names);
  if (result == 0 && settings_.mutant == Mutant::noAdoption &&
      fs_.inodeOf(directory) == settings_.spool) {
    // With the fixed name OUTBOUND.PKT, "Outbound.pkt" is dropped from the list, while the exact
    // spelling and unrelated names stay.
    std::erase_if(names, [](const std::string& name) {
      return name != kFixedName && sameWithoutCase(name, kFixedName);
    });
  }
  return result;
}

int ModelCalls::close(int fd) {
  if (killed_) return errno = EIO, -1;
  const int inode = fs_.inodeOf(fd);
  // Only a close that releases a lock is a step others can notice. If the gate refuses it, the
  // descriptor stays open and the lock stays held.
  if (inode != 0 && fs_.holderOf(inode) == fd &&
      !admit(Call(CallKind::closeLock, fd))) {
    return -1;
  }
  return fs_.close(fd);
}

}  // namespace vortelin::model
