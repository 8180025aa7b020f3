#pragma once

#include <string_view>

namespace vortelin {

// What a host call answered, in the host layer's own terms, together with
// the error number of the system that gave the answer (0 when the host
// layer found it by itself). Which error number of the program an answer
// raises in each operation is decided above the host, in one table
// (services/error_number_for.h). Answers compare, and switch, by their
// kind alone: the system's number only says which words it has for it.
class HostError {
 public:
  enum class Kind : unsigned char {
    none,                // it worked
    savedButLeft,        // it worked, but something was left behind (a
                         // queue name, the queue, an unsynced directory)
    notFound,            // the named file or entry itself does not exist
    pathNotFound,        // a directory of the path does not exist
    alreadyExists,       // the new name is taken (a case variant included)
    accessDenied,        // refused by permissions
    unreadable,          // the file is there; this user may not read it
    isDirectory,         // a file was asked for and the name is a directory
    notRegularFile,      // a regular file was asked for and the name is not
    sharingOrLock,       // another holder's lock or sharing mode excludes us
    crossDevice,         // the names lie on different devices
    noSuchDrive,         // a drive letter the host does not have
    noCurrentDirectory,  // the current directory cannot be used
    aboveRoot,           // a ".." of the name climbs above the root
    heldOpen,            // the name is that of a file the program holds open
    noMemory,            // the host ran out of memory
    noSpace,             // the file system is full (or the user's quota)
    stashUnusable,       // the queue of a rename cannot be used or was refused
    hostIncomplete,      // the host lacks what the call needs (/proc/self/fd)
    untrustedFile,       // a privileged run may not take the file as it stands
    unsafeLink,          // a link of another user's into a directory of a
                         // different owner, which a privileged run refuses
    other,               // any other refusal
    // Device-level failures:
    writeProtected,  // read-only medium or file system
    driveNotReady,   // no medium in the drive
    unknownMedia,    // medium of unknown type
    deviceFailure,   // any other failure of the device itself (I/O error)
  };

  constexpr HostError() noexcept = default;
  constexpr HostError(Kind kind, int number) noexcept
      : kind_(kind), number_(number) {}

  constexpr Kind kind() const noexcept { return kind_; }
  // The system's error number behind the answer; 0 when there is none.
  constexpr int number() const noexcept { return number_; }
  constexpr operator Kind() const noexcept { return kind_; }
  // The call that failed, when it is not the one that the operation is
  // named by: a listing of a directory, read for a case-blind test.
  enum class Call : unsigned char { operation, listing };
  // That call in the words a message begins with ("list"); empty for the
  // operation's own. Static text.
  constexpr std::string_view call() const noexcept {
    return call_ == Call::listing ? std::string_view("list")
                                  : std::string_view();
  }
  constexpr HostError madeBy(Call call) const noexcept {
    HostError made = *this;
    made.call_ = call;
    return made;
  }

  // Each kind without an error number of the system.
  static const HostError none, savedButLeft, notFound, pathNotFound,
      alreadyExists, accessDenied, unreadable, isDirectory, notRegularFile,
      sharingOrLock, crossDevice, noSuchDrive, noCurrentDirectory, aboveRoot,
      heldOpen, noMemory, noSpace, stashUnusable, hostIncomplete, untrustedFile,
      unsafeLink, other, writeProtected, driveNotReady, unknownMedia,
      deviceFailure;

 private:
  // Small enough to be returned in a register: every host call answers
  // with one.
  Kind kind_ = Kind::none;
  Call call_ = Call::operation;
  int number_ = 0;
};

inline constexpr HostError HostError::none{Kind::none, 0};
inline constexpr HostError HostError::savedButLeft{Kind::savedButLeft, 0};
inline constexpr HostError HostError::notFound{Kind::notFound, 0};
inline constexpr HostError HostError::pathNotFound{Kind::pathNotFound, 0};
inline constexpr HostError HostError::alreadyExists{Kind::alreadyExists, 0};
inline constexpr HostError HostError::accessDenied{Kind::accessDenied, 0};
inline constexpr HostError HostError::unreadable{Kind::unreadable, 0};
inline constexpr HostError HostError::isDirectory{Kind::isDirectory, 0};
inline constexpr HostError HostError::notRegularFile{Kind::notRegularFile, 0};
inline constexpr HostError HostError::sharingOrLock{Kind::sharingOrLock, 0};
inline constexpr HostError HostError::crossDevice{Kind::crossDevice, 0};
inline constexpr HostError HostError::noSuchDrive{Kind::noSuchDrive, 0};
inline constexpr HostError HostError::noCurrentDirectory{
    Kind::noCurrentDirectory, 0};
inline constexpr HostError HostError::aboveRoot{Kind::aboveRoot, 0};
inline constexpr HostError HostError::heldOpen{Kind::heldOpen, 0};
inline constexpr HostError HostError::noMemory{Kind::noMemory, 0};
inline constexpr HostError HostError::noSpace{Kind::noSpace, 0};
inline constexpr HostError HostError::stashUnusable{Kind::stashUnusable, 0};
inline constexpr HostError HostError::hostIncomplete{Kind::hostIncomplete, 0};
inline constexpr HostError HostError::untrustedFile{Kind::untrustedFile, 0};
inline constexpr HostError HostError::unsafeLink{Kind::unsafeLink, 0};
inline constexpr HostError HostError::other{Kind::other, 0};
inline constexpr HostError HostError::writeProtected{Kind::writeProtected, 0};
inline constexpr HostError HostError::driveNotReady{Kind::driveNotReady, 0};
inline constexpr HostError HostError::unknownMedia{Kind::unknownMedia, 0};
inline constexpr HostError HostError::deviceFailure{Kind::deviceFailure, 0};

// Whether `error` is a failure of the device itself rather than a refusal.
constexpr bool isDeviceFailure(HostError error) {
  return error == HostError::writeProtected ||
         error == HostError::driveNotReady ||
         error == HostError::unknownMedia || error == HostError::deviceFailure;
}

}  // namespace vortelin
