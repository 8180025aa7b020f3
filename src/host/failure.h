#pragma once

#include <string_view>

#include "host/bounded_text.h"
#include "host/host_error.h"

namespace vortelin {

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
  Failure(HostError answer) noexcept : error(answer) {}  // NOLINT: implicit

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

}  // namespace vortelin
