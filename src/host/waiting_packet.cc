#include "host/waiting_packet.h"

#include <charconv>

namespace vortelin {
namespace {

// Reads a number at the front of `text` and the '-' behind it.
bool takeNumber(std::string_view& text, unsigned long long& number) {
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end == text.data() ||
      end == text.data() + text.size() || *end != '-') {
    return false;
  }
  text.remove_prefix(static_cast<std::size_t>(end - text.data()) + 1);
  return true;
}

}  // namespace

bool parseQueueEntry(std::string_view name, WaitingPacket& waiting) {
  if (name.empty()) return false;
  const char form = name.front();
  std::string_view rest = name.substr(1);
  if (form != 'q' && form != 'c' && form != 'l') return false;
  unsigned long long number = 0;
  if (!takeNumber(rest, number)) return false;
  unsigned long long links = 0;
  if (form == 'l' && (!takeNumber(rest, links) || links == 0)) return false;
  std::string_view meantFor;
  if (form == 'q') {
    if (const auto plus = rest.find('+'); plus != rest.npos) {
      meantFor = rest.substr(plus + 1);
      rest = rest.substr(0, plus);
      if (meantFor.empty()) return false;
    }
  }
  if (rest.empty()) return false;
  waiting.entry = name;
  waiting.takenFrom = rest;
  waiting.meantFor = meantFor;
  waiting.named = false;
  waiting.linksWhenStaged = links;
  return true;
}

unsigned long long queueSerialOf(std::string_view name) {
  unsigned long long serial = 0;
  if (name.empty()) return 0;
  name.remove_prefix(1);
  return takeNumber(name, serial) ? serial : 0;
}

}  // namespace vortelin
