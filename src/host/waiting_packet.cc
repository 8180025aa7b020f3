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

// The <host> of a tag "<host>.<pid>.<chance>" (<pid> digits, <chance> 16
// bytes); empty for any other tag.
std::string_view hostOfTag(std::string_view tag) {
  const auto chanceDot = tag.rfind('.');
  if (chanceDot == tag.npos || tag.size() - chanceDot - 1 != 16) return {};
  const auto processDot = tag.rfind('.', chanceDot - 1);
  if (processDot == tag.npos || processDot + 1 == chanceDot) return {};
  for (std::size_t at = processDot + 1; at < chanceDot; ++at) {
    if (tag[at] < '0' || tag[at] > '9') return {};
  }
  return tag.substr(0, processDot);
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
  const char form = name.front();
  std::string_view rest = name.substr(1);
  WaitingPacket parsed;
  if (form == 'u') {
    // The tag and the names, split at '+', which neither a host nor a
    // packet name holds.
    const auto plus = rest.find('+');
    if (plus == rest.npos) return false;
    parsed.takenOn = hostOfTag(rest.substr(0, plus));
    if (parsed.takenOn.empty()) return false;
    rest.remove_prefix(plus + 1);
  } else if (form == 'q' || form == 'c' || form == 'l') {
    unsigned long long links = 0;
    if (!takeNumber(rest, parsed.serial) ||
        (form == 'l' && (!takeNumber(rest, links) || links == 0))) {
      return false;
    }
  } else {
    return false;
  }
  // The old forms but "q" never named a new name: a '+' is part of the
  // name there.
  if (const auto plus = rest.find('+');
      (form == 'u' || form == 'q') && plus != rest.npos) {
    parsed.meantFor = rest.substr(plus + 1);
    rest = rest.substr(0, plus);
    if (parsed.meantFor.empty() ||
        (form == 'u' && parsed.meantFor.find('+') != std::string::npos)) {
      return false;
    }
  }
  if (rest.empty()) return false;
  parsed.entry = name;
  parsed.takenFrom = rest;
  waiting = std::move(parsed);
  return true;
}

}  // namespace vortelin
