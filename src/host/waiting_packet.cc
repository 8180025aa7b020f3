#include "host/waiting_packet.h"

#include <charconv>
#include <cstdio>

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

// "u<host>.<pid>.<tag>+<from>[+<to>]": the tag and the names, split at
// '+', which neither a host nor a packet name holds.
bool parseUniqueEntry(std::string_view name, WaitingPacket& waiting) {
  const auto firstPlus = name.find('+');
  if (firstPlus == name.npos) return false;
  std::string_view tag = name.substr(1, firstPlus - 1);
  std::string_view rest = name.substr(firstPlus + 1);
  const auto chanceDot = tag.rfind('.');
  if (chanceDot == tag.npos || tag.size() - chanceDot - 1 != 16) return false;
  const auto processDot = tag.rfind('.', chanceDot - 1);
  if (processDot == tag.npos || processDot == 0 ||
      processDot + 1 == chanceDot) {
    return false;
  }
  for (std::size_t at = processDot + 1; at < chanceDot; ++at) {
    if (tag[at] < '0' || tag[at] > '9') return false;
  }
  std::string_view meantFor;
  if (const auto plus = rest.find('+'); plus != rest.npos) {
    meantFor = rest.substr(plus + 1);
    rest = rest.substr(0, plus);
    if (meantFor.empty() || meantFor.find('+') != meantFor.npos) return false;
  }
  if (rest.empty()) return false;
  waiting = WaitingPacket{};
  waiting.entry = name;
  waiting.takenFrom = rest;
  waiting.meantFor = meantFor;
  waiting.takenOn = tag.substr(0, processDot);
  return true;
}

}  // namespace

std::string uniqueQueueEntry(std::string_view host, long long process,
                             unsigned long long chance, std::string_view from,
                             std::string_view to) {
  std::string name(1, 'u');
  for (const char c : host.substr(0, 64)) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                       (c >= '0' && c <= '9') || c == '-' || c == '.';
    name.push_back(plain ? c : '_');
  }
  if (host.empty()) name.append("localhost");
  char tail[48];
  std::snprintf(tail, sizeof tail, ".%lld.%016llx", process, chance);
  name.append(tail).append(1, '+').append(from);
  if (!to.empty()) name.append(1, '+').append(to);
  return name;
}

bool parseQueueEntry(std::string_view name, WaitingPacket& waiting) {
  if (name.empty()) return false;
  if (name.front() == 'u') return parseUniqueEntry(name, waiting);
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
  waiting = WaitingPacket{};
  waiting.entry = name;
  waiting.takenFrom = rest;
  waiting.meantFor = meantFor;
  waiting.linksWhenStaged = links;
  return true;
}

unsigned long long queueSerialOf(std::string_view name) {
  unsigned long long serial = 0;
  if (name.empty() || name.front() == 'u') return 0;
  name.remove_prefix(1);
  return takeNumber(name, serial) ? serial : 0;
}

}  // namespace vortelin
