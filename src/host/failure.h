#pragma once

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

#include "dos/dos_path.h"

namespace vortelin {

// Every kind of answer of a host call, one row each: its name, and the
// words the host layer tells it in where no error number of the system
// gave it (reasonFor). What each kind means:
//   none                it worked
//   savedButLeft        it worked, but something was left behind (a queue
//                       name, the queue, an unsynced directory)
//   notFound            the named file or entry itself does not exist
//   pathNotFound        a directory of the path does not exist
//   alreadyExists       the new name is taken (a case variant included)
//   accessDenied        refused by permissions
//   unreadable          the file is there; this user may not read it
//   isDirectory         a file was asked for and the name is a directory
//   notRegularFile      a regular file was asked for and the name is not
//   sharingOrLock       another holder's lock or sharing mode excludes us
//   crossDevice         the names lie on different devices
//   noSuchDrive         a drive letter the host does not have
//   noCurrentDirectory  the current directory cannot be used
//   aboveRoot           a ".." of the name climbs above the root
//   heldOpen            the name is that of a file the program holds open
//   noMemory            the host ran out of memory
//   noSpace             the file system is full (or the user's quota)
//   stashUnusable       the queue of a rename cannot be used or was refused
//   hostIncomplete      the host lacks what the call needs (/proc/self/fd)
//   untrustedFile       a privileged run may not take the file as it stands
//   unsafeLink          a link of another user's into a directory of a
//                       different owner, which a privileged run refuses
//   other               any other refusal
// and the failures of the device itself:
//   writeProtected      read-only medium or file system
//   driveNotReady       no medium in the drive
//   unknownMedia        medium of unknown type
//   deviceFailure       any other failure of the device (I/O error)
// clang-format off
#define VORTELIN_HOST_ANSWERS(row)                                       \
  row(none, "Success")                                                   \
  row(savedButLeft, "saved, but something was left")                     \
  row(notFound, "No such file or directory")                             \
  row(pathNotFound, "a directory of the path does not exist")            \
  row(alreadyExists, "the new name is taken")                            \
  row(accessDenied, "Permission denied")                                 \
  row(unreadable, "Permission denied")                                   \
  row(isDirectory, "Is a directory")                                     \
  row(notRegularFile, "not a regular file")                              \
  row(sharingOrLock, "locked by another program")                        \
  row(crossDevice, "Invalid cross-device link")                          \
  row(noSuchDrive, "no such drive (the whole file tree is drive C:)")    \
  row(noCurrentDirectory, "the working directory cannot be used")        \
  row(aboveRoot, "the name climbs above /")                              \
  row(heldOpen, "vortelin holds the file open")                          \
  row(noMemory, "Cannot allocate memory")                                \
  row(noSpace, "No space left on device")                                \
  row(stashUnusable, "the queue .vortelin cannot be used")               \
  row(hostIncomplete, "the system lacks /proc/self/fd")                  \
  row(untrustedFile, "another user may have written it")                 \
  row(unsafeLink,                                                        \
      "a link of another user's into a directory of a different owner")  \
  row(other, "refused by the system")                                    \
  row(writeProtected, "Read-only file system")                           \
  row(driveNotReady, "No medium found")                                  \
  row(unknownMedia, "Wrong medium type")                                 \
  row(deviceFailure, "Input/output error")
// clang-format on

// What a host call answered, in the host layer's own terms, together with
// the error number of the system that gave the answer (0 when the host
// layer found it by itself). Which error number of the program an answer
// raises in each operation is decided above the host, in one table
// (services/run_error.h). Answers compare, and switch, by their
// kind alone: the system's number only says which words it has for it.
class HostError {
 public:
  // Unscoped, so that an answer without a number of the system is spelled
  // by its kind alone: HostError::notFound.
  enum Kind : unsigned char {
#define VORTELIN_HOST_ANSWER_KIND(kind, words) kind,
    VORTELIN_HOST_ANSWERS(VORTELIN_HOST_ANSWER_KIND)
#undef VORTELIN_HOST_ANSWER_KIND
  };

  constexpr HostError(Kind kind = none, int number = 0) noexcept  // NOLINT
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

 private:
  // Small enough to be returned in a register: every host call answers
  // with one.
  Kind kind_;
  Call call_ = Call::operation;
  int number_;
};

// Whether `error` is a failure of the device itself rather than a refusal.
constexpr bool isDeviceFailure(HostError error) {
  return error == HostError::writeProtected ||
         error == HostError::driveNotReady ||
         error == HostError::unknownMedia || error == HostError::deviceFailure;
}

// Which name a failed host call was about: the file or entry itself, or a
// directory on the way to it.
enum class FailedName { file, directory };

// The HostError that the host's error number `error` stands for, carrying
// the number. A missing name is notFound for the file itself and
// pathNotFound for a directory of its path; every number without a
// meaning of its own is `other`.
HostError hostErrorOf(int error, FailedName name = FailedName::file);

// The system's words for a failure that ended in `error`: the description
// of its error number when that number stands for its kind, or a
// description of the kind in the host layer's own words when the failure
// was found without an error number (a name taken by a case variant, a
// FIFO where a regular file was asked for). Words of static storage, so
// that they are had without memory; empty for a number the system has no
// words for.
std::string_view reasonFor(HostError error);

// The system's own description of the host's error number `error`, in the
// C locale's words whatever the locale ("No such file or directory").
std::string reasonOf(int error);

// A text of at most `Capacity` bytes, held in place, so that making,
// copying and carrying it never needs memory: a failure of memory is told
// with one too. A text that does not fit is cut so that it ends in "...".
template <std::size_t Capacity>
class BoundedText {
  static_assert(Capacity > 3);

 public:
  static constexpr std::size_t capacity = Capacity;
  static constexpr std::string_view cutMark = "...";

  BoundedText() noexcept {}
  // Only the bytes held are copied: a text is mostly far shorter than its
  // room, and a failure is returned through many calls.
  BoundedText(const BoundedText& other) noexcept { *this = other; }
  BoundedText& operator=(const BoundedText& other) noexcept {
    if (this != &other) {
      size_ = 0;
      copy(other.text());
      cut_ = other.cut_;
    }
    return *this;
  }
  // The pieces one after another.
  BoundedText(std::initializer_list<std::string_view> pieces) noexcept {
    for (std::string_view piece : pieces) append(piece);
  }

  void append(std::string_view piece) noexcept {
    if (cut_) return;
    const std::size_t room = capacity - size_;
    if (piece.size() <= room) {
      copy(piece);
      return;
    }
    // The mark takes the last bytes of the capacity.
    size_ = std::min(size_, capacity - cutMark.size());
    copy(piece.substr(0, capacity - cutMark.size() - size_));
    copy(cutMark);
    cut_ = true;
  }
  std::string_view text() const noexcept { return {bytes_.data(), size_}; }
  bool empty() const noexcept { return size_ == 0; }
  // Whether a piece did not fit.
  bool cut() const noexcept { return cut_; }

 private:
  void copy(std::string_view piece) noexcept {
    for (std::size_t i = 0; i < piece.size(); ++i) bytes_[size_ + i] = piece[i];
    size_ += piece.size();
  }

  // Left unset beyond size_: a text is made often, and mostly short.
  std::array<char, Capacity> bytes_;
  std::size_t size_ = 0;
  bool cut_ = false;
};

// `value` in decimal, for a text made without memory.
class DecimalText {
 public:
  explicit DecimalText(unsigned long value) noexcept
      : size_(std::to_chars(digits_, digits_ + sizeof digits_, value).ptr -
              digits_) {}
  operator std::string_view() const noexcept {
    return {digits_, static_cast<std::size_t>(size_)};
  }

 private:
  char digits_[24];
  std::ptrdiff_t size_;
};

// A host call's answer as one value, made where the call failed: its kind
// and the system's error number (HostError), the call, the path it acted
// on and, for a rename, the path it was to give, with the system's words
// for it. Of fixed size, so that it is made, returned and carried without
// memory; a path that does not fit ends in "...". A failure made from a
// HostError alone (a fake of the tests, an answer that needs no words)
// has nothing to tell.
struct Failure {
  using Path = BoundedText<240>;

  Failure() noexcept = default;
  Failure(HostError answer) noexcept : error(answer) {}        // NOLINT
  Failure(HostError::Kind answer) noexcept : error(answer) {}  // NOLINT

  HostError error;
  // The call, in the words a message begins with ("rename"); static text.
  std::string_view call;
  Path path;
  // The new name of a rename; empty for any other call.
  Path target;
  // Said in place of the system's words when set ("the file X stands
  // there").
  Path detail;
  // The system's words for `error` (static text); empty when it has none,
  // and the number is told instead.
  std::string_view reason;

  HostError::Kind kind() const noexcept { return error.kind(); }
  // Whether there is more to tell than the kind.
  bool told() const noexcept { return !call.empty() || !path.empty(); }

  // Appends "CALL PATH to TARGET: WHY" to `out`; nothing when not told().
  template <typename Text>
  void tellInto(Text& out) const noexcept {
    if (!told()) return;
    out.append(call);
    if (!call.empty() && !path.empty()) out.append(" ");
    out.append(path.text());
    if (!target.empty()) {
      out.append(" to ");
      out.append(target.text());
    }
    out.append(": ");
    if (!detail.empty()) {
      out.append(detail.text());
    } else if (!reason.empty()) {
      out.append(reason);
    } else {
      out.append("Unknown error ");
      const int number = error.number();
      out.append(DecimalText(static_cast<unsigned long>(
          number < 0 ? -static_cast<long>(number) : number)));
    }
  }

  friend bool operator==(const Failure& failure, HostError answer) noexcept {
    return failure.error == answer;
  }
};

// Which spelling of a name's parts a path shows.
enum class Spelling {
  given,  // as the name spells them: what is opened (OUTBOUNDX.PKT)
  full,   // in full form: what is renamed (OUTBOUND.X.PKT)
};

// The name as a Linux path, for messages: the parts after "." and ".."
// are resolved, between "/"; from "/" when the name is rooted, else from
// the working directory, led by its climbs ("../"). A name on another
// drive than C: keeps its drive ("D:/SPOOL"). The working directory itself
// is ".".
std::string linuxPathOf(const DosPath& name,
                        Spelling spelling = Spelling::given);

// Appends `part` to `path`, after a "/" unless the path is empty or ends
// in one.
void appendPathPart(std::string& path, std::string_view part);

// The Linux path of the directory that holds the name's last part.
std::string linuxDirectoryOf(const DosPath& name,
                             Spelling spelling = Spelling::given);

}  // namespace vortelin
