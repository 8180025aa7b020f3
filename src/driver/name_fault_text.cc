#include "driver/name_fault_text.h"

namespace vortelin {
namespace {

// A character as a message shows it: printable ones quoted, others as
// their code ("0xE9").
class CharacterText {
 public:
  explicit CharacterText(char c) noexcept {
    const auto code = static_cast<unsigned char>(c);
    if (code >= 0x20 && code < 0x7F) {
      text_[0] = '\'';
      text_[1] = c;
      text_[2] = '\'';
      size_ = 3;
      return;
    }
    constexpr char digits[] = "0123456789ABCDEF";
    text_[0] = '0';
    text_[1] = 'x';
    text_[2] = digits[code >> 4];
    text_[3] = digits[code & 0xF];
    size_ = 4;
  }
  operator std::string_view() const noexcept { return {text_, size_}; }

 private:
  char text_[4] = {};
  std::size_t size_ = 0;
};

}  // namespace

FailureCause nameFaultText(const DosPath& name) {
  switch (name.fault) {
    case NameFault::none:
      return {};
    case NameFault::character:
      return FailureCause{"the character ", CharacterText(name.faultCharacter),
                          " is not allowed in a DOS name"};
    case NameFault::wildcard:
      return FailureCause{"the wildcard ", CharacterText(name.faultCharacter),
                          " is not allowed in a DOS name"};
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
  return {};
}

}  // namespace vortelin
