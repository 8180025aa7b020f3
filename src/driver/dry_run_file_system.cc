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
  if (const auto found = renamed_.find(keyOf(name)); found != renamed_.end()) {
    return found->second ? HostError::none : HostError::notFound;
  }
  return files_.probe(name, kind);
}

Failure DryRunFileSystem::rename(const DosPath& from, const DosPath& to) {
  if (Failure failure = checkRename(from, to); failure != HostError::none) {
    return failure;
  }
  renamed_[keyOf(from)] = false;
  renamed_[keyOf(to)] = true;
  return HostError::none;
}

Failure DryRunFileSystem::checkRename(const DosPath& from, const DosPath& to) {
  const auto renamedFrom = renamed_.find(keyOf(from));
  const auto renamedTo = renamed_.find(keyOf(to));
  const auto refuse = [&](HostError error, std::string_view why) {
    Failure failure(error);
    failure.call = "rename";
    failure.path.append(files_.show(from, Spelling::given).path);
    failure.target.append(files_.show(to, Spelling::given).path);
    failure.detail.append(why);
    return failure;
  };
  if (renamedFrom != renamed_.end() && !renamedFrom->second) {
    return refuse(HostError::notFound, "renamed away by this dry run");
  }
  if (renamedTo != renamed_.end() && renamedTo->second) {
    return refuse(HostError::alreadyExists, "renamed there by this dry run");
  }
  if (renamedFrom == renamed_.end() && renamedTo == renamed_.end()) {
    // The files as they stand: the rename's own checks, short of the call.
    return files_.checkRename(from, to);
  }
  // A name this dry run made or took away: only its directory is asked.
  if (const Failure failure = files_.probe(to, FileKind::openable);
      failure == HostError::pathNotFound) {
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
      bool& stands = renamed_[keyOf(to)];
      if (stands) return HostError::alreadyExists;
      stands = true;
      return HostError::none;
    });
  }
  return HostError::none;
}

}  // namespace vortelin
