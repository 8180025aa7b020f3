/*
 * Steps the runs, the mailer and the tosser through one in-memory file system, a transition at a
 * time, so that a caller can try their orders. Each run lives on a fiber that parks in its gate
 * until it is granted its next call. enabled() lists what may happen next with the keys it reads
 * and writes, dependent() compares two such footprints, and apply() carries out one choice and
 * resumes the run concerned. The ledger follows the packets by number. check() comes last: it
 * changes the world by letting two more runs go alone, then counts the names each packet ended
 * under.
 */
#include "world.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>

#include "dos/dos_path.h"
#include "fiber.h"
#include "model_run.h"

namespace vortelin::model {
namespace {

constexpr uid_t kUser = 1000;
// Actor numbers for footprints. They share the actorKey range with the runs' process numbers, so a
// run numbered 100 or 101 would count as dependent on these two.
constexpr int kMailer = 100, kTosser = 101;

// The kinds of shared state a transition can touch. The two budget keys stand for things that
// happen at most once, so two transitions that would spend the same budget conflict.
enum KeyType : std::uint64_t {
  nameKeyType = 1,
  listingKey,
  linksKey,
  lockKey,
  openKey,
  actorKey,
  killBudgetKey,
  faultBudgetKey,
  everythingKey,
};

// Packs the type into the top byte, `a` (an inode, process or machine) above bit 32 and `b` (a
// name's hash) below it: key(linksKey, 5) is 0x0300000500000000. `a` has to stay under 2^24, or it
// runs into the type.
std::uint64_t key(std::uint64_t type, std::uint64_t a, std::uint64_t b = 0) {
  return (type << 56) ^ (a << 32) ^ (b & 0xffffffffu);
}

// Folds case first, so that all spellings of a name share one key even where the file system tells
// them apart. That, like a collision of hashes, can only make two transitions look dependent that
// are not, which costs time but hides no order.
std::uint64_t hashOf(const std::string& name) {
  std::string upper(name);
  for (char& c : upper) c = upperCaseOf(c);
  return std::hash<std::string>{}(upper)&0xffffffffu;
}

char runLetter(int run) { return static_cast<char>('A' + run); }

}  // namespace

// Two transitions depend on each other when they share a key that at least one of them writes: two
// status calls on one name commute, a status and an unlink of it do not. everythingKey on either
// side conflicts with whatever the other touches.
bool dependent(const Transition& a, const Transition& b) {
  for (const Access& x : a.footprint) {
    if (x.key == key(everythingKey, 0)) return true;
    for (const Access& y : b.footprint) {
      if (y.key == key(everythingKey, 0)) return true;
      if (x.key == y.key && (x.write || y.write)) return true;
    }
  }
  return false;
}

// One run and what its fiber needs. `pending` is the call it waits to make and has meaning only
// while it is parked. The fiber is declared after the gate and the calls, so it is destroyed
// before them, while what its stack refers to still exists.
struct World::Run {
  enum class State { running, parked, done } state = State::running;
  Call pending{CallKind::sync};
  std::optional<Grant> grant;
  std::unique_ptr<RunGate> gate;
  std::unique_ptr<ModelCalls> calls;
  std::unique_ptr<Fiber> fiber;
  int process = 0, spoolFd = 0, code = 0;
  int machine = 0;
  bool killed = false;
};

class World::RunGate : public Gate {
 public:
  explicit RunGate(Run& run) : run_(run) {}
  // Executes on the run's own fiber: it publishes the call, yields to the World and goes on only
  // when resumed. The grant must be set before that resume, since it is read here without a test;
  // it is then cleared, so each grant serves one call.
  Grant pass(const Call& call) override {
    run_.pending = call;
    run_.state = Run::State::parked;
    run_.fiber->yield();
    const Grant grant = *run_.grant;
    run_.grant.reset();
    run_.state = Run::State::running;
    return grant;
  }

 private:
  Run& run_;
};

// Builds the tree and the scenario's starting state before any process exists, then opens the
// descriptors of the mailer and the tosser, and starts the runs last, since each one executes at
// once up to its first gated call.
World::World(const Scenario& scenario, bool describe)
    : scenario_(scenario),
      describe_(describe),
      fs_(scenario.fs),
      mailLeft_(scenario.mailer),
      tossLeft_(scenario.tosser),
      killLeft_(scenario.kill),
      faultLeft_(scenario.faultErrno != 0),
      fillLeft_(scenario.diskFills) {
  spool_ = fs_.addDirectory(fs_.root(), "spool", kUser, 0755);
  inbound_ = fs_.addDirectory(fs_.root(), "inbound", kUser, 0755);
  outbox_ = fs_.addDirectory(fs_.root(), "outbox", kUser, 0755);
  fs_.addFile(spool_, kFixedName, newPacket(), kUser);
  switch (scenario.start) {
    case Start::fresh:
      break;
    case Start::givenBack: {
      const int queue = fs_.addDirectory(spool_, ".vortelin", kUser, 0700);
      const int taken = newPacket(), givenBack = newPacket();
      // Marked as taken, so that a mailer replacing such a packet does not excuse its loss: that
      // excuse holds only for packets no run has touched.
      ledger_[taken].takenByRun = ledger_[givenBack].takenByRun = true;
      fs_.addFile(queue, "c1-OUTBOUND.PKT", taken, kUser);
      // Where case is ignored this is the fixed name itself, which the
      // packet above already has: the earlier version gave back only where
      // it found the spelling free.
      if (!scenario.fs.caseBlind) {
        fs_.addFile(spool_, "oUTBOUND.PKT", givenBack, kUser);
      } else {
        // This packet is put nowhere on a case-blind file system, so check() must not report it
        // lost.
        ledger_[givenBack].excused = true;
      }
      break;
    }
    case Start::stagedLinked: {
      const int queue = fs_.addDirectory(spool_, ".vortelin", kUser, 0700);
      const int staged = newPacket();
      ledger_[staged].takenByRun = true;
      const int inode = fs_.addFile(queue, "l1-1-OUTBOUND.PKT", staged, kUser);
      // The second name of the same inode: check() wants the dated name kept once and the queue's
      // directory gone.
      fs_.addLink(spool_, "OU122426.PKT", inode);
      break;
    }
    case Start::waiting:
    case Start::linkedWaiting: {
      const int queue = fs_.addDirectory(spool_, ".vortelin", kUser, 0700);
      const int taken = newPacket();
      ledger_[taken].takenByRun = true;
      const int inode =
          fs_.addFile(queue, "q1-OUTBOUND.PKT+OU122426.PKT", taken, kUser);
      if (scenario.start == Start::linkedWaiting) {
        fs_.addLink(spool_, "OU122426.PKT", inode);
      }
      break;
    }
    case Start::emptyQueue:
      fs_.addDirectory(spool_, ".vortelin", kUser, 0700);
      break;
    case Start::oldLock: {
      const int queue = fs_.addDirectory(spool_, ".vortelin", kUser, 0700);
      // Content 0 means no packet: check() looks at packet numbers from 1 up.
      fs_.addFile(queue, "lock", 0, kUser);
      break;
    }
  }
  const int mailer = nextProcess_++, tosser = nextProcess_++;
  mailerFd_ = fs_.open(mailer, spool_);
  outboxFd_ = fs_.open(mailer, outbox_);
  tosserFd_ = fs_.open(tosser, spool_);
  inboundFd_ = fs_.open(tosser, inbound_);
  for (int run = 0; run < scenario.runs; ++run) startRun();
}

World::~World() {
  // A run cut short ends as a killed one, touching nothing, so that
  // everything on its stack goes.
  for (auto& run : runs_) {
    if (run->state == Run::State::parked) {
      // Set before the resume because the gate reads the grant as soon as the fiber continues.
      run->grant = Grant::killed;
      run->state = Run::State::running;
      run->fiber->resume();
    }
  }
}

// The number returned is both the packet's index in the ledger and the content of the file that
// holds it, which is how check() gets from a directory entry back to the packet's fate.
int World::newPacket() {
  ledger_.emplace_back();
  return static_cast<int>(ledger_.size()) - 1;
}

// The Run is held by pointer because its gate and the fiber's function keep references to it,
// which must survive runs_ growing as later runs start.
void World::startRun() {
  auto owned = std::make_unique<Run>();
  Run& run = *owned;
  runs_.push_back(std::move(owned));
  run.process = nextProcess_++;
  // With two machines the runs alternate: run A is on machine 0, run B on machine 1, a third would
  // be on 0 again.
  run.machine =
      scenario_.twoMachines ? static_cast<int>(runs_.size() - 1) % 2 : 0;
  fs_.setMachine(run.process, run.machine);
  run.spoolFd = fs_.open(run.process, spool_);
  ModelCalls::Settings settings;
  settings.user = kUser;
  settings.spool = spool_;
  // Without a fault in the scenario EIO only fills the field, as faultLeft_ is then false and
  // enabled() offers no fault.
  settings.faultErrno = scenario_.faultErrno != 0 ? scenario_.faultErrno : EIO;
  settings.syncWaits = scenario_.faultErrno == EIO;
  settings.diskFull = scenario_.diskFull;
  settings.mutant = scenario_.mutant;
  settings.machine = run.machine;
  // A pointer rather than a copy, so that Act::fill reaches runs that have already started.
  settings.fullNow = &full_;
  run.gate = std::make_unique<RunGate>(run);
  run.calls = std::make_unique<ModelCalls>(fs_, ledger_, run.process,
                                           run.gate.get(), settings);
  const bool drain = scenario_.mutant != Mutant::noDrain;
  run.fiber = std::make_unique<Fiber>([&run, drain] {
    run.code = modelRun(*run.calls, run.spoolFd, drain);
    run.state = Run::State::done;
  });
  // Takes the run to its first gated call, so that enabled() finds a pending call in each run that
  // is not done.
  resume(run);
}

// Returns when the run parks at its next call or finishes. A finished run loses its descriptors
// here, and with them its lock, as the end of a process would do.
void World::resume(Run& run) {
  run.state = Run::State::running;
  run.fiber->resume();
  if (run.state == Run::State::done) fs_.endProcess(run.process);
}

void World::grant(int index, Grant grant) {
  Run& run = *runs_[index];
  run.grant = grant;
  resume(run);
}

// Uses the directory's inode, not the descriptor, so that two runs with their own descriptors on
// the spool get the same key for the same name.
std::uint64_t World::nameKey(int fd, const std::string& name) const {
  return key(nameKeyType, static_cast<std::uint64_t>(fs_.inodeOf(fd)),
             hashOf(name));
}

// Decides where a kill is worth offering. A renameNoReplace that the file system does not support
// fails with EINVAL and leaves everything as it was, so it counts as a read there.
bool World::changes(const Call& call) const {
  switch (call.kind) {
    case CallKind::status:
    case CallKind::openDirectory:
    case CallKind::entries:
    case CallKind::sync:
      return false;
    case CallKind::renameNoReplace:
      return scenario_.fs.noReplace;
    default:
      return true;
  }
}

// Whether the scenario's error can strike this call. ENOSPC fits only calls that make an entry, so
// an unlink can fail under EIO but not under ENOSPC; lock calls are not made to fail at all. A
// call that already fails for want of space gets no second way to fail.
bool World::faultable(const Run& run, const Call& call) const {
  if (run.calls->failsForSpace(call)) return false;
  switch (call.kind) {
    case CallKind::link:
    case CallKind::rename:
    case CallKind::makeDirectory:
      return true;
    case CallKind::renameNoReplace:
      return scenario_.fs.noReplace;
    case CallKind::status:
    case CallKind::unlink:
    case CallKind::removeDirectory:
    case CallKind::openDirectory:
    case CallKind::entries:
    case CallKind::sync:
      return scenario_.faultErrno == EIO;
    case CallKind::tryLock:
    case CallKind::closeLock:
      return false;
  }
  return false;
}

// What the call would read and write if it were granted now. Names are looked up in the present
// state, so the result holds only until the next transition; a name that is not there gives inode
// 0. A key left out here could make the exploration skip an order that matters.
std::vector<Access> World::footprintOf(const Run& run, const Call& call) const {
  std::vector<Access> out;
  // Written by each transition of this run, which keeps the run's own steps in order.
  out.push_back({key(actorKey, static_cast<std::uint64_t>(run.process)), true});
  if (run.calls->failsForSpace(call)) return out;
  const auto dir = [&](int fd) {
    return static_cast<std::uint64_t>(fs_.inodeOf(fd));
  };
  const auto inodeAt = [&](int fd, const std::string& name) {
    return static_cast<std::uint64_t>(fs_.lookup(fs_.inodeOf(fd), name));
  };
  // Under these two mutants a status also counts as reading the lock of machine 0, so its order
  // against taking or releasing that lock is explored.
  const bool lying = scenario_.mutant == Mutant::noFreeCheck ||
                     scenario_.mutant == Mutant::noFinishCheck;
  switch (call.kind) {
    case CallKind::status:
      out.push_back({nameKey(call.fd, call.name), false});
      out.push_back({key(linksKey, inodeAt(call.fd, call.name)), false});
      if (lying) out.push_back({key(lockKey, 0), false});
      break;
    case CallKind::link:
      // Without links the call fails with EPERM and touches nothing shared.
      if (!scenario_.fs.links) break;
      out.push_back({nameKey(call.fd, call.name), false});
      out.push_back({nameKey(call.toFd, call.toName), true});
      out.push_back({key(listingKey, dir(call.toFd)), true});
      out.push_back({key(linksKey, inodeAt(call.fd, call.name)), true});
      break;
    case CallKind::unlink:
      out.push_back({nameKey(call.fd, call.name), true});
      out.push_back({key(listingKey, dir(call.fd)), true});
      out.push_back({key(linksKey, inodeAt(call.fd, call.name)), true});
      // Where hiddenUnlink is set, the result depends on whether someone has the file open, so an
      // unlink conflicts with the tosser opening or closing its source.
      out.push_back({key(openKey, inodeAt(call.fd, call.name)), false});
      break;
    case CallKind::renameNoReplace:
      if (!scenario_.fs.noReplace) break;
      [[fallthrough]];
    case CallKind::rename:
      out.push_back({nameKey(call.fd, call.name), true});
      out.push_back({nameKey(call.toFd, call.toName), true});
      out.push_back({key(listingKey, dir(call.fd)), true});
      out.push_back({key(listingKey, dir(call.toFd)), true});
      // The inode that stands under the target name loses a link when it is replaced.
      out.push_back({key(linksKey, inodeAt(call.toFd, call.toName)), true});
      break;
    case CallKind::makeDirectory:
      out.push_back({nameKey(call.fd, call.name), true});
      out.push_back({key(listingKey, dir(call.fd)), true});
      break;
    case CallKind::removeDirectory:
      if (scenario_.mutant == Mutant::noRmdir) break;
      out.push_back({nameKey(call.fd, call.name), true});
      out.push_back({key(listingKey, dir(call.fd)), true});
      // A directory can be removed only when empty, so this reads the listing of the directory
      // itself and conflicts with any call that adds an entry to it or takes one out.
      out.push_back({key(listingKey, inodeAt(call.fd, call.name)), false});
      break;
    case CallKind::openDirectory:
      out.push_back({nameKey(call.fd, call.name), false});
      break;
    case CallKind::tryLock:
    case CallKind::closeLock:
      // One key for each machine: runs on different machines do not see each other's locks, so
      // their lock calls commute.
      out.push_back(
          {key(lockKey, static_cast<std::uint64_t>(run.machine)), true});
      break;
    case CallKind::entries:
      out.push_back({key(listingKey, dir(call.fd)), false});
      break;
    case CallKind::sync:
      break;
  }
  return out;
}

// Each run that is not done offers its pending call or, if another descriptor holds the lock,
// giving up; a fault and a kill come on top while their budgets last. The mailer, the tosser and
// the filling disk add theirs. The footprints describe the present state, so the list must be made
// anew after each apply().
std::vector<Transition> World::enabled() {
  std::vector<Transition> out;
  bool allDone = true;
  for (int index = 0; index < static_cast<int>(runs_.size()); ++index) {
    const Run& run = *runs_[index];
    if (run.state == Run::State::done) continue;
    allDone = false;
    const Call& call = run.pending;
    const std::uint64_t actor =
        key(actorKey, static_cast<std::uint64_t>(run.process));
    const std::uint64_t lock =
        key(lockKey, static_cast<std::uint64_t>(run.machine));
    const int holder = call.kind == CallKind::tryLock
                           ? fs_.holderOf(fs_.inodeOf(call.fd), run.machine)
                           : 0;
    // The holder is a descriptor number, so a lock already held through the run's own descriptor
    // does not block it.
    const bool blocked = holder != 0 && holder != call.fd;
    if (blocked) {
      // Waiting is not a transition: while the lock is held the run can only give up, and once it
      // is released the same pending call comes back as a step.
      out.push_back({Act::timeout, index, 0, {{actor, true}, {lock, false}}});
    } else {
      out.push_back({Act::step, index, 0, footprintOf(run, call)});
      if (faultLeft_ && faultable(run, call)) {
        out.push_back({Act::fault,
                       index,
                       0,
                       {{actor, true}, {key(faultBudgetKey, 0), true}}});
      }
    }
    // Killed before a call that reads, a run leaves what it leaves when
    // killed before its next call that changes something (or at its end,
    // as if not killed): only those kills are told apart.
    if (killLeft_ && changes(call)) {
      // Writes the lock key because the death of the process closes its descriptors and so may
      // release the lock.
      out.push_back(
          {Act::kill,
           index,
           0,
           {{actor, true}, {key(killBudgetKey, 0), true}, {lock, true}}});
    }
  }
  // Touches everything, since any later call may meet the full disk. Once all runs are done it is
  // no longer offered, as nobody is left to notice it before check() makes room again.
  if (fillLeft_ && !allDone) {
    out.push_back({Act::fill, -1, 0, {{key(everythingKey, 0), true}}});
  }
  if (mailLeft_) {
    const std::uint64_t there =
        static_cast<std::uint64_t>(fs_.lookup(spool_, kFixedName));
    out.push_back({Act::mail,
                   -1,
                   0,
                   {{key(actorKey, kMailer), true},
                    {key(nameKeyType, static_cast<std::uint64_t>(spool_),
                         hashOf(kFixedName)),
                     true},
                    {key(listingKey, static_cast<std::uint64_t>(spool_)), true},
                    {key(linksKey, there), true}}});
  }
  const std::uint64_t tosser = key(actorKey, kTosser);
  const std::uint64_t spoolListing =
      key(listingKey, static_cast<std::uint64_t>(spool_));
  // One transition for each dated name in the spool, told apart by the hash in `arg`. Both forms
  // read the link count because noteTossed() looks at it; the copy also writes the open key, as it
  // keeps its source open.
  if (toss_ == Toss::idle && tossLeft_) {
    for (const auto& [name, inode] : fs_.inode(spool_).entries) {
      if (!isDatedName(name)) continue;
      const std::uint64_t nameAt =
          key(nameKeyType, static_cast<std::uint64_t>(spool_), hashOf(name));
      const std::uint64_t links =
          key(linksKey, static_cast<std::uint64_t>(inode));
      if (scenario_.tosserCopies) {
        out.push_back(
            {Act::toss,
             -1,
             hashOf(name),
             {{tosser, true},
              {nameAt, false},
              {links, false},
              {key(openKey, static_cast<std::uint64_t>(inode)), true}}});
      } else {
        out.push_back({Act::toss,
                       -1,
                       hashOf(name),
                       {{tosser, true},
                        {nameAt, true},
                        {spoolListing, true},
                        {links, false}}});
      }
    }
  } else if (toss_ == Toss::copied) {
    const std::uint64_t inode = static_cast<std::uint64_t>(tossedInode_);
    out.push_back({Act::tossUnlink,
                   -1,
                   0,
                   {{tosser, true},
                    {key(nameKeyType, static_cast<std::uint64_t>(spool_),
                         hashOf(tossed_)),
                     true},
                    {spoolListing, true},
                    {key(linksKey, inode), true},
                    {key(openKey, inode), false}}});
  } else if (toss_ == Toss::unlinked) {
    // Where a file unlinked while open keeps a hidden entry, the last close takes that entry away,
    // so each directory that still lists the inode counts as written.
    const std::uint64_t inode = static_cast<std::uint64_t>(tossedInode_);
    std::vector<Access> footprint{{tosser, true},
                                  {key(openKey, inode), true},
                                  {key(linksKey, inode), true}};
    for (int id = 1; id < fs_.inodeCount(); ++id) {
      if (fs_.inode(id).directory && !fs_.namesOf(id, tossedInode_).empty()) {
        footprint.push_back(
            {key(listingKey, static_cast<std::uint64_t>(id)), true});
      }
    }
    out.push_back({Act::tossClose, -1, 0, std::move(footprint)});
  }
  // Waits for a copy under way to reach its close, but not for a mail or a toss that has not
  // begun: those are offered beside the finish, so endings without them are explored too.
  if (allDone && toss_ != Toss::copied && toss_ != Toss::unlinked) {
    out.push_back({Act::finish, -1, 0, {{key(everythingKey, 0), true}}});
  }
  return out;
}

std::string World::nameOf(int fd) const {
  const int inode = fs_.inodeOf(fd);
  if (inode == spool_) return "spool";
  for (const auto& [name, id] : fs_.inode(spool_).entries) {
    if (id == inode) return "spool/" + name;
  }
  return "(a removed queue)";
}

std::string World::describe(const Call& call) const {
  std::string text = kindName(call.kind);
  text.append(1, '(').append(nameOf(call.fd));
  if (!call.name.empty()) text.append(1, '/').append(call.name);
  if (call.toFd != 0) {
    text.append(", ")
        .append(nameOf(call.toFd))
        .append(1, '/')
        .append(call.toName);
  }
  text.append(1, ')');
  return text;
}

// Must be called before the transition is applied: it reads the run's pending call and the spool's
// entries, both of which apply() changes.
std::string World::describe(const Transition& transition) {
  std::string who = transition.run >= 0
                        ? std::string("run ") + runLetter(transition.run)
                        : "";
  if (transition.run >= 0 && scenario_.twoMachines) {
    who += runs_[transition.run]->machine == 0 ? " (on a)" : " (on b)";
  }
  switch (transition.act) {
    case Act::step:
      return who + ": " + describe(runs_[transition.run]->pending);
    case Act::fault:
      return who + ": " + describe(runs_[transition.run]->pending) +
             " fails with " + std::strerror(scenario_.faultErrno);
    case Act::timeout:
      return who + ": gives up waiting for the lock";
    case Act::kill:
      return who + " is killed";
    case Act::mail:
      return "mailer: mv outbox/MAIL.PKT spool/OUTBOUND.PKT";
    case Act::toss:
      for (const auto& [name, inode] : fs_.inode(spool_).entries) {
        if (isDatedName(name) && hashOf(name) == transition.arg) {
          return std::string("tosser: ") +
                 (scenario_.tosserCopies ? "cp spool/" : "mv spool/") + name +
                 " inbound/";
        }
      }
      return "tosser: ?";
    case Act::tossUnlink:
      return "tosser: rm spool/" + tossed_;
    case Act::tossClose:
      return "tosser: closes its copy's source";
    case Act::fill:
      return "the disk fills";
    case Act::finish:
      return "then two runs alone";
  }
  return "?";
}

// Records a packet the tosser takes while a queue directory still has a name for it, for check()
// to judge a second copy by. It has to come before the tosser's unlink: with two links, the unlink
// would leave one, and the first test would return without a record.
void World::noteTossed(int inode) {
  if (fs_.inode(inode).links < 2) return;
  for (int id = 1; id < fs_.inodeCount(); ++id) {
    if (id == spool_ || id == inbound_ || id == outbox_ || id == fs_.root() ||
        !fs_.inode(id).directory) {
      continue;
    }
    for (const std::string& entry : fs_.namesOf(id, inode)) {
      tossedWhileQueued_.emplace_back(fs_.inode(inode).content, entry);
    }
  }
}

// True when the entry names one of the explored runs and that run was not killed, even if it has
// finished since. The tag is read from its right end, so dots in the host do no harm:
// "u7.103.5+OUTBOUND.PKT" gives the tag "u7.103.5" and process 103. Entries of another form, or of
// an unknown process, give false.
bool World::takerAlive(const std::string& entry) const {
  // "u<host>.<pid>.<chance>+...": the run of that process.
  if (!entry.starts_with('u')) return false;
  const std::string tag = entry.substr(0, entry.find('+'));
  const std::size_t chanceDot = tag.rfind('.');
  if (chanceDot == std::string::npos || chanceDot == 0) return false;
  const std::size_t processDot = tag.rfind('.', chanceDot - 1);
  if (processDot == std::string::npos) return false;
  const int process =
      std::atoi(tag.substr(processDot + 1, chanceDot - processDot - 1).c_str());
  for (const auto& run : runs_) {
    if (run->process == process) return !run->killed;
  }
  return false;
}

void World::apply(const Transition& transition) {
  if (describe_) trace_.push_back(describe(transition));
  switch (transition.act) {
    case Act::step:
      grant(transition.run, Grant::go);
      break;
    case Act::fault:
      faultLeft_ = false;
      grant(transition.run, Grant::fault);
      break;
    case Act::timeout:
      grant(transition.run, Grant::timeout);
      break;
    case Act::kill: {
      killLeft_ = false;
      Run& run = *runs_[transition.run];
      run.killed = true;
      // Ends the process before the fiber goes on, so that the descriptors and the lock are gone
      // at the moment of the kill, not after the run's stack has unwound.
      fs_.endProcess(run.process);
      grant(transition.run, Grant::killed);
      break;
    }
    case Act::mail: {
      mailLeft_ = false;
      const int packet = newPacket();
      fs_.addFile(outbox_, "MAIL.PKT", packet, kUser);
      // Looked up before the rename, after which the name leads to the new packet.
      const int there = fs_.lookup(spool_, kFixedName);
      fs_.rename(outboxFd_, "MAIL.PKT", mailerFd_, kFixedName, true);
      // No link left means that the replaced name was the packet's last; one that a run had linked
      // elsewhere still exists and needs no excuse.
      if (there != 0 && fs_.inode(there).links == 0) {
        Packet& replaced = ledger_[fs_.inode(there).content];
        // A packet the mailer replaces before any run took it is the
        // mailer's own loss.
        if (!replaced.takenByRun) replaced.excused = true;
      }
      break;
    }
    case Act::toss: {
      tossLeft_ = false;
      std::string name;
      int inode = 0;
      for (const auto& [entry, id] : fs_.inode(spool_).entries) {
        if (isDatedName(entry) && hashOf(entry) == transition.arg) {
          name = entry;
          inode = id;
        }
      }
      noteTossed(inode);
      // Gives "T1-OU122426.PKT" for the first toss of OU122426.PKT; the serial keeps names in
      // inbound from clashing.
      std::string to = std::to_string(++tossSerial_);
      to.insert(0, 1, 'T').append(1, '-').append(name);
      if (scenario_.tosserCopies) {
        fs_.addFile(inbound_, to, fs_.inode(inode).content, kUser);
        tossFd_ = fs_.open(kTosser, inode);
        tossed_ = name;
        tossedInode_ = inode;
        toss_ = Toss::copied;
      } else {
        fs_.rename(tosserFd_, name.c_str(), inboundFd_, to.c_str(), true);
        toss_ = Toss::done;
      }
      break;
    }
    case Act::tossUnlink:
      noteTossed(tossedInode_);
      fs_.unlink(tosserFd_, tossed_.c_str());
      toss_ = Toss::unlinked;
      break;
    case Act::tossClose:
      fs_.close(tossFd_);
      toss_ = Toss::done;
      break;
    case Act::fill:
      fillLeft_ = false;
      full_ = true;
      break;
    // Changes nothing: the two runs alone are started by check().
    case Act::finish:
      break;
  }
}

// Returns one line for each failure, or an empty string when all is well. It uses up the world,
// since it clears the full disk, moves the clock and runs the program twice more, so it belongs at
// the end of an interleaving.
std::string World::check() {
  std::string failures;
  const auto fail = [&](const std::string& what) {
    failures += "  " + what + "\n";
  };
  for (std::size_t index = 0; index < runs_.size(); ++index) {
    const ModelCalls& calls = *runs_[index]->calls;
    if (calls.waitedTooLong()) {
      fail(std::string("run ") + runLetter(static_cast<int>(index)) +
           " tried the lock past its patience");
    }
    if (calls.waitedForItself()) {
      fail(std::string("run ") + runLetter(static_cast<int>(index)) +
           " waited for a lock its own process holds");
    }
  }
  // Later, with room again: another machine's entries are old by now.
  full_ = false;
  fs_.now += 60;
  for (int alone = 1; alone <= 2; ++alone) {
    ModelCalls::Settings settings;
    settings.user = kUser;
    settings.spool = spool_;
    settings.mutant = scenario_.mutant;
    const int process = nextProcess_++;
    const int spoolFd = fs_.open(process, spool_);
    // Without a gate the run makes its calls straight through, on the caller's stack and with
    // nobody in between.
    ModelCalls calls(fs_, ledger_, process, nullptr, settings);
    const int code =
        modelRun(calls, spoolFd, scenario_.mutant != Mutant::noDrain);
    fs_.endProcess(process);
    if (describe_) {
      trace_.push_back("run alone " + std::to_string(alone) + " ends with " +
                       std::to_string(code));
    }
    if (code != 0) {
      fail("run alone " + std::to_string(alone) + " ended with " +
           std::to_string(code));
    }
  }
  // A second copy is the price of a kill between the link and the unlink,
  // or of an unlink that failed; a run that was not killed removes its
  // queue name itself, and no copy may come of that.
  for (const auto& [content, entry] : tossedWhileQueued_) {
    // If the scenario has a failing call, each recorded packet may have a second copy; otherwise
    // only one whose taker was killed or is not among the explored runs.
    if (scenario_.faultErrno != 0 || !takerAlive(entry)) {
      ledger_[content].duplicateAllowed = true;
    }
  }
  // How many names each packet ended under, in the spool and inbound together: one in
  // spool/OU122426.PKT and also in inbound/T1-OU122426.PKT counts 2.
  std::map<int, int> names;
  for (const auto& [name, inode] : fs_.inode(spool_).entries) {
    const ModelFs::Inode& node = fs_.inode(inode);
    if (node.directory) {
      std::string held;
      for (const auto& entry : node.entries) held += " " + entry.first;
      fail("spool/" + name +
           " left, holding:" + (held.empty() ? " nothing" : held));
      // Files inside a leftover directory are not counted, so a packet that stands only there is
      // reported as lost as well.
      continue;
    }
    if (!isDatedName(name)) fail("spool/" + name + " left under that name");
    ++names[node.content];
  }
  for (const auto& [name, inode] : fs_.inode(inbound_).entries) {
    ++names[fs_.inode(inode).content];
  }
  for (int packet = 1; packet < static_cast<int>(ledger_.size()); ++packet) {
    const Packet& fate = ledger_[packet];
    const int count = names[packet];
    if (fate.excused) continue;
    if (count == 0) {
      fail("packet " + std::to_string(packet) + " lost");
    } else if (count == 2 && fate.duplicateAllowed) {
      duplicateSeen_ = true;
    } else if (count > 1) {
      fail("packet " + std::to_string(packet) + " under " +
           std::to_string(count) + " names");
    }
  }
  return failures;
}

}  // namespace vortelin::model
