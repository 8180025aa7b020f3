#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model_calls.h"
#include "model_fs.h"
#include "scenario.h"

namespace vortelin::model {

// One thing a step reads or changes, for telling which steps commute.
struct Access {
  std::uint64_t key;
  bool write;
};

// A step that one actor can take next: a run's waiting call (made, failed
// or, for a lock held by another, given up on), a kill, the mailer's drop,
// the tosser's steps, or the end of the interleaving.
enum class Act {
  step,
  fault,
  timeout,
  kill,
  mail,
  toss,
  tossUnlink,
  tossClose,
  fill,
  finish
};

struct Transition {
  Act act;
  int run = -1;
  std::uint64_t arg = 0;
  std::vector<Access> footprint;

  bool same(const Transition& other) const {
    return act == other.act && run == other.run && arg == other.arg;
  }
};

// Whether the order of `a` and `b` can matter.
bool dependent(const Transition& a, const Transition& b);

// One interleaving, from the start: the file system, the runs (each in a
// fiber of its own that goes on only when granted a call), the mailer and
// the tosser, and the check at the end. Runs take turns on one thread.
class World {
 public:
  World(const Scenario& scenario, bool describe);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // What may happen next.
  std::vector<Transition> enabled();
  void apply(const Transition& transition);
  // After finish: two runs alone, then the check; empty when it holds.
  std::string check();

  // What happened, one line a step (when describing).
  const std::vector<std::string>& trace() const { return trace_; }
  bool duplicateSeen() const { return duplicateSeen_; }

 private:
  struct Run;
  class RunGate;

  void startRun();
  void resume(Run& run);
  void grant(int run, Grant grant);
  std::vector<Access> footprintOf(const Run& run, const Call& call) const;
  bool changes(const Call& call) const;
  bool faultable(const Run& run, const Call& call) const;
  std::string describe(const Transition& transition);
  std::string describe(const Call& call) const;
  std::string nameOf(int fd) const;
  std::uint64_t nameKey(int fd, const std::string& name) const;
  void noteTossed(int inode);
  // Whether the run that made the queue entry `entry` is one of this
  // interleaving's and was not killed.
  bool takerAlive(const std::string& entry) const;
  int newPacket();
  void drop(int actorFd, const char* from, int spoolFd);

  const Scenario& scenario_;
  const bool describe_;
  ModelFs fs_;
  std::vector<Packet> ledger_{1};
  int spool_ = 0, inbound_ = 0, outbox_ = 0;
  int mailerFd_ = 0, outboxFd_ = 0, tosserFd_ = 0, inboundFd_ = 0;
  int nextProcess_ = 1;

  std::vector<std::unique_ptr<Run>> runs_;

  bool mailLeft_, tossLeft_, killLeft_, faultLeft_, fillLeft_;
  bool full_ = false;
  enum class Toss { idle, copied, unlinked, done } toss_ = Toss::idle;
  std::string tossed_;  // the dated name being copied
  int tossedInode_ = 0, tossFd_ = 0;
  int tossSerial_ = 0;
  bool duplicateSeen_ = false;
  // The packets whose dated name the tosser took while a queue entry
  // still held them, with that entry.
  std::vector<std::pair<int, std::string>> tossedWhileQueued_;
  std::vector<std::string> trace_;
};

}  // namespace vortelin::model
