/*
 * Puts the fault noted in a parsed DOS name into words for a FailureCause. nameFaultText chooses
 * the sentence by name.fault and hands the two faults that turn on one character to refused, which
 * quotes that character or gives its code.
 */
#include "driver/name_fault_text.h"

#include "host/outside_bytes.h"

namespace vortelin {
namespace {

// "the character 'X' is not allowed in a DOS name", with `what` in place
// of "the character": printable ones quoted, others as their code
// ("0xE9").
FailureCause refused(std::string_view what, char c) {
  constexpr std::string_view allowed = " is not allowed in a DOS name";
  // A plain char may be signed, so byte 0xE9 could arrive as -23; the cast makes it 233 before it
  // is tested and escaped.
  const auto code = static_cast<unsigned char>(c);
  if (isPlainByte(code)) {
    return FailureCause{what, "'", std::string_view(&c, 1), "'", allowed};
  }
  // Dropping the first two characters, the backslash and the x, leaves "E9" to follow "0x".
  const EscapedByte escaped(code);  // "\xE9"
  return FailureCause{what, "0x", std::string_view(escaped).substr(2), allowed};
}

}  // namespace

FailureCause nameFaultText(const DosPath& name) {
  switch (name.fault) {
    case NameFault::none:
      return {};
    case NameFault::character:
      return refused("the character ", name.faultCharacter);
    case NameFault::wildcard:
      return refused("the wildcard ", name.faultCharacter);
    case NameFault::aboveRoot:
      return FailureCause{"a \"..\" climbs above /"};
    case NameFault::dotDotPart:
      return FailureCause{"a part begins with \"..\""};
    case NameFault::secondPeriod:
      return FailureCause{"a part has two periods"};
    case NameFault::longBase:
      return FailureCause{
          "a part has more than 8 characters before its period"};
    case NameFault::tooLong:
      return FailureCause{"longer than 128 characters in DOS's full form"};
    case NameFault::otherDrive:
      return FailureCause{"drive ", std::string_view(&name.drive, 1),
                          ": does not exist on Linux (the whole file tree is "
                          "drive C:)"};
  }
  // Reached only when the fault matches no case above; without a default, a compiler that checks
  // enum switches can point out a missing case.
  return {};
}

}  // namespace vortelin
