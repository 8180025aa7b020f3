/*
 * Turns one probe of the file system into yes, no or a raised error number, and separately tells a
 * no that answers the question from a test that could not be made.
 */
#include "driver/file_exists.h"

#include "services/error_code.h"
#include "services/error_number_for.h"
#include "services/run_error.h"

namespace vortelin {

bool fileExists(FileSystem& files, const DosPath& name, FileKind kind) {
  Failure answer;
  return fileExists(files, name, kind, answer);
}

bool fileExists(FileSystem& files, const DosPath& name, FileKind kind,
                Failure& answer) {
  // Stored before anything can be raised, so the caller's `answer` is set even when this call
  // throws.
  answer = files.probe(name, kind);
  if (answer == HostError::none) return true;
  raiseHostFailure(HostOperation::exists, answer);
  return false;
}

bool testRefused(HostError answer) {
  switch (answer.kind()) {
    case HostError::Kind::none:
    case HostError::Kind::notFound:
    case HostError::Kind::pathNotFound:
    case HostError::Kind::isDirectory:
    case HostError::Kind::notRegularFile:
    case HostError::Kind::unreadable:
    case HostError::Kind::noSuchDrive:
    case HostError::Kind::aboveRoot:
      return false;
    // Kinds without a case, accessDenied for one, count as refused.
    default:
      return true;
  }
}

}  // namespace vortelin
