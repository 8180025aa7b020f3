#include "driver/dry_run_file_system.h"

#include "host/linux_path.h"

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

HostError DryRunFileSystem::probe(const DosPath& name, FileKind kind) {
  ownFailure_.clear();
  const std::string key = keyOf(name);
  if (made_.count(key) != 0) return HostError::none;
  if (gone_.count(key) != 0) return HostError::notFound;
  return files_.probe(name, kind);
}

HostError DryRunFileSystem::rename(const DosPath& from, const DosPath& to) {
  ownFailure_.clear();
  const std::string fromKey = keyOf(from);
  const std::string toKey = keyOf(to);
  const auto refuse = [&](HostError error, std::string_view why) {
    ownFailure_ = "rename " + linuxPathOf(from) + " to " + linuxPathOf(to) +
                  ": " + std::string(why);
    return error;
  };
  if (made_.count(fromKey) == 0) {
    if (gone_.count(fromKey) != 0) {
      return refuse(HostError::notFound, "No such file or directory");
    }
    if (const HostError error = files_.probe(from, FileKind::regular);
        error != HostError::none) {
      // The host's own words for it.
      return error;
    }
  }
  if (made_.count(toKey) != 0) {
    return refuse(HostError::alreadyExists, "renamed there by this dry run");
  }
  if (gone_.count(toKey) == 0) {
    switch (files_.probe(to, FileKind::openable)) {
      case HostError::notFound:
        break;
      case HostError::none:
      case HostError::isDirectory:
      case HostError::accessDenied:
      case HostError::notRegularFile:
        return refuse(HostError::alreadyExists,
                      "a file or directory stands there (in some case)");
      case HostError::pathNotFound:
        return refuse(HostError::pathNotFound,
                      "a directory of the path does not exist");
      default:
        // Whatever else the host says, a rename would be tried.
        break;
    }
  }
  gone_.insert(fromKey);
  made_.erase(fromKey);
  made_.insert(toKey);
  gone_.erase(toKey);
  return HostError::none;
}

HostError DryRunFileSystem::finishWaiting(const DosPath&, const WaitingPacket&,
                                          const DosPath& to) {
  ownFailure_.clear();
  const std::string toKey = keyOf(to);
  if (made_.count(toKey) != 0) return HostError::alreadyExists;
  made_.insert(toKey);
  gone_.erase(toKey);
  return HostError::none;
}

std::string_view DryRunFileSystem::lastFailure() const {
  if (!ownFailure_.empty()) return ownFailure_;
  return files_.lastFailure();
}

}  // namespace vortelin
