#include "host/posix/waiting_packets.h"

#include <string>

#include "host/posix/lookup.h"
#include "host/posix/packet_queue.h"
#include "host/posix/unique_fd.h"

namespace vortelin {
namespace {

// The directory that holds the last part of `path`, as a rename finds it.
// A working directory that cannot be used is not asked after here: a
// relative name then finds nothing there, which is all a listing or a
// tidy needs to know, and saves every run a getcwd().
HostError openDirectoryOfPart(const DosPath& path, UniqueFd& directory) {
  if (!isHostDrive(path.drive)) return HostError::noSuchDrive;
  if (path.parts.empty() || path.endsAtDirectory) return HostError::notFound;
  return openDirectoryOf(path, Lookup::rename, directory);
}

}  // namespace

HostError listWaitingPackets(const DosPath& packet, QueueListing& listing,
                             SpoolCalls& calls) {
  listing = QueueListing{};
  UniqueFd directory;
  if (HostError error = openDirectoryOfPart(packet, directory);
      error != HostError::none) {
    // No such directory holds no queue; only a failing device is news.
    return isDeviceFailure(error) ? error : HostError::none;
  }
  PacketQueue queue(atDescriptor(directory), calls);
  std::string refusal;
  switch (const HostError error = queue.openToList(&refusal)) {
    case HostError::none:
      break;
    case HostError::notFound:
      return HostError::none;
    case HostError::stashUnusable:
      listing.found = true;
      listing.refusal = refusal;
      return HostError::none;
    default:
      return isDeviceFailure(error) ? error : HostError::none;
  }
  listing.found = true;
  const HostError error = queue.list(listing.waiting, listing.strangers);
  return isDeviceFailure(error) ? error : HostError::none;
}

HostError finishWaitingPacket(const DosPath& packet,
                              const WaitingPacket& waiting, const DosPath& to,
                              SpoolCalls& calls, std::string* left) {
  if (isHostDrive(packet.drive) && !packet.rooted &&
      !workingDirectoryUsable()) {
    return HostError::noCurrentDirectory;
  }
  UniqueFd directory;
  if (HostError error = openDirectoryOfPart(packet, directory);
      error != HostError::none) {
    return error;
  }
  const int at = atDescriptor(directory);
  if (to.parts.empty()) return HostError::alreadyExists;
  const EntryName& newName = to.parts.back().fullEntry;
  if (!newName.nameable) return HostError::other;
  if (HostError error = checkNewNameFree(at, newName);
      error != HostError::none) {
    return error;
  }
  PacketQueue queue(at, calls);
  if (HostError error = queue.open(false); error != HostError::none) {
    return error;
  }
  const HostError error = queue.finish(waiting, newName.text.c_str(), left);
  if (error != HostError::none) return error;
  std::string queueLeft;
  queue.release(&queueLeft);
  if (left != nullptr && !queueLeft.empty()) {
    if (!left->empty()) left->append("; ");
    left->append(queueLeft);
  }
  return HostError::none;
}

void tidyQueueOf(const DosPath& packet, SpoolCalls& calls) {
  UniqueFd directory;
  if (openDirectoryOfPart(packet, directory) != HostError::none) return;
  // The queue goes with `queue` when it is empty; a run holding the lock
  // is not waited for, since it removes the queue itself.
  PacketQueue queue(atDescriptor(directory), calls);
  queue.open(false, nullptr, PacketQueue::Wait::no);
}

}  // namespace vortelin
