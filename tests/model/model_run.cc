#include "model_run.h"

#include <sys/stat.h>

#include <cerrno>
#include <vector>

#include "dos/dos_path.h"
#include "host/failure.h"
#include "host/posix/packet_queue.h"
#include "host/posix/rename_no_replace.h"
#include "host/waiting_packet.h"
#include "services/run_error.h"

namespace vortelin::model {
namespace {

// The run's existence test of `name`: the entry as spelled, else any entry
// that matches it without regard to case (`match` then says which). A
// failure of the device ends the run (`code`).
bool exists(SpoolCalls& calls, int spool, const std::string& name,
            std::string& match, int& code) {
  match = name;
  struct stat status;
  if (calls.status(spool, name.c_str(), status) == 0) return true;
  if (errno == ENOENT) {
    std::vector<std::string> names;
    if (calls.entries(spool, names) == 0) {
      for (const std::string& entry : names) {
        if (sameWithoutCase(entry, name)) {
          match = entry;
          return true;
        }
      }
      return false;
    }
  }
  code = errorNumberFor(HostOperation::exists, hostErrorOf(errno));
  return false;
}

int renameCode(HostError error) {
  return errorNumberFor(HostOperation::rename, error);
}

// Finishes what waits in the queue, as a run does before its own packets:
// 0, or the number that ends the run.
int drainQueue(SpoolCalls& calls, int spool) {
  QueueListing listing;
  if (const HostError error = listQueue(spool, listing, calls)) {
    return renameCode(error);
  }
  for (WaitingPacket& packet : listing.waiting) {
    if (!sameWithoutCase(packet.takenFrom, kFixedName)) continue;
    if (packet.anotherTaker) continue;  // left to the run naming it
    for (int counter = 1; counter <= 9; ++counter) {
      packet.savedNames.push_back(datedName(counter));
    }
    for (int counter = 1; counter <= 9; ++counter) {
      const std::string candidate = datedName(counter);
      std::string match;
      int code = 0;
      if (exists(calls, spool, candidate, match, code)) continue;
      if (code != 0) return code;
      const HostError error = finishQueued(spool, packet, match.c_str(), calls);
      if (error == HostError::alreadyExists) continue;  // given meanwhile
      if (error == HostError::notFound) break;          // another run's now
      if (const int number = renameCode(error)) return number;
      break;
    }
  }
  if (listing.found && listing.refusal.empty() && listing.waiting.empty() &&
      listing.strangers.empty()) {
    // An empty queue, left by a run killed before it took a packet, goes
    // unless another run holds the lock.
    tidyQueue(spool, calls);
  }
  return 0;
}

}  // namespace

std::string datedName(int counter) {
  std::string name = "OU122426.PK";
  name.push_back(counter == 1 ? 'T' : static_cast<char>('0' + counter));
  return name;
}

bool isDatedName(const std::string& name) {
  return name.size() == 12 && name.starts_with("OU12") &&
         name.substr(8, 3) == ".PK";
}

int modelRun(SpoolCalls& calls, int spool, bool drain) {
  if (drain) {
    if (const int code = drainQueue(calls, spool)) return code;
  }
  std::string packet;
  int code = 0;
  if (!exists(calls, spool, kFixedName, packet, code)) return code;
  for (int counter = 1; counter <= 9; ++counter) {
    const std::string candidate = datedName(counter);
    std::string match;
    if (exists(calls, spool, candidate, match, code)) continue;
    if (code != 0) return code;
    return renameCode(renameNoReplace(spool, packet.c_str(), spool,
                                      candidate.c_str(), calls));
  }
  return 0;
}

}  // namespace vortelin::model
