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

Failure DryRunFileSystem::probe(const DosPath& name, FileKind kind) {
  const std::string key = keyOf(name);
  if (made_.count(key) != 0) return HostError::none;
  if (gone_.count(key) != 0) return HostError::notFound;
  return files_.probe(name, kind);
}

Failure DryRunFileSystem::rename(const DosPath& from, const DosPath& to) {
  const std::string fromKey = keyOf(from);
  const std::string toKey = keyOf(to);
  const auto refuse = [&](HostError error, std::string_view why) {
    Failure failure(error);
    failure.call = "rename";
    failure.path.append(linuxPathOf(from));
    failure.target.append(linuxPathOf(to));
    failure.detail.append(why);
    return failure;
  };
  if (made_.count(fromKey) == 0) {
    if (gone_.count(fromKey) != 0) {
      return refuse(HostError::notFound, "No such file or directory");
    }
    if (Failure failure = files_.probe(from, FileKind::regular);
        failure != HostError::none) {
      // The host's own words for it.
      return failure;
    }
  }
  if (made_.count(toKey) != 0) {
    return refuse(HostError::alreadyExists, "renamed there by this dry run");
  }
  if (gone_.count(toKey) == 0) {
    switch (files_.probe(to, FileKind::openable).kind()) {
      case HostError::notFound:
        break;
      case HostError::none:
      case HostError::isDirectory:
      case HostError::accessDenied:
      case HostError::unreadable:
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

Failure DryRunFileSystem::finishWaiting(const DosPath&, const WaitingPacket&,
                                        const DosPath& to) {
  const std::string toKey = keyOf(to);
  if (made_.count(toKey) != 0) return HostError::alreadyExists;
  made_.insert(toKey);
  gone_.erase(toKey);
  return HostError::none;
}

}  // namespace vortelin
