#include "driver/dry_run_file_system.h"

#include "host/failure.h"

namespace vortelin {
namespace {

// One key for every spelling of a name: its full form is in upper case,
// "." and ".." resolved; where it starts is part of it.
std::string keyOf(const DosPath& name) {
  std::string key = name.rooted ? "/" : "";
  key += std::to_string(name.climbs) + fullFormText(name);
  return key;
}

}  // namespace

Failure DryRunFileSystem::probe(const DosPath& name, FileKind kind) {
  const std::string key = keyOf(name);
  if (made_.count(key) != 0) return HostError::none;
  if (gone_.count(key) != 0) return HostError::notFound;
  return files_.probe(name, kind);
}

Failure DryRunFileSystem::rename(const DosPath& from, const DosPath& to) {
  if (Failure failure = checkRename(from, to); failure != HostError::none) {
    return failure;
  }
  const std::string fromKey = keyOf(from);
  const std::string toKey = keyOf(to);
  gone_.insert(fromKey);
  made_.erase(fromKey);
  made_.insert(toKey);
  gone_.erase(toKey);
  return HostError::none;
}

Failure DryRunFileSystem::checkRename(const DosPath& from, const DosPath& to) {
  const std::string fromKey = keyOf(from);
  const std::string toKey = keyOf(to);
  const auto refuse = [&](HostError error, std::string_view why) {
    Failure failure(error);
    failure.call = "rename";
    failure.path.append(files_.show(from, Spelling::given).path);
    failure.target.append(files_.show(to, Spelling::given).path);
    failure.detail.append(why);
    return failure;
  };
  if (gone_.count(fromKey) != 0) {
    return refuse(HostError::notFound, "renamed away by this dry run");
  }
  if (made_.count(toKey) != 0) {
    return refuse(HostError::alreadyExists, "renamed there by this dry run");
  }
  if (made_.count(fromKey) == 0 && gone_.count(toKey) == 0) {
    // The files as they stand: the rename's own checks, short of the call.
    if (Failure failure = files_.checkRename(from, to);
        failure != HostError::none) {
      return failure;
    }
  } else if (const Failure failure = files_.probe(to, FileKind::openable);
             failure == HostError::pathNotFound) {
    // A name this dry run made or took away: only its directory is asked.
    return failure;
  }
  return HostError::none;
}

Failure DryRunFileSystem::finishQueue(const DosPath& packet,
                                      QueueListing& listing,
                                      const NameWaiting& name) {
  if (Failure failure = files_.finishQueue(packet, listing, nullptr);
      failure != HostError::none || !name) {
    return failure;
  }
  for (WaitingPacket& waiting : listing.waiting) {
    name(waiting, [this](const DosPath& to) -> Failure {
      const std::string toKey = keyOf(to);
      if (made_.count(toKey) != 0) return HostError::alreadyExists;
      made_.insert(toKey);
      gone_.erase(toKey);
      return HostError::none;
    });
  }
  return HostError::none;
}

}  // namespace vortelin
