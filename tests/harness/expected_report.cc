/*
 * Builds, as one string, the exact bytes that a run is expected to print. An ExpectedReport starts
 * with the banner, and each step appends its text to bytes_ and returns the object, so that calls
 * chain in the order in which the lines appear. Nothing checks that order; it is up to the caller.
 * The two functions at the end chain the steps into whole reports, and readable() turns such bytes
 * into visible text.
 */
#include "harness/expected_report.h"

#include <cstdio>

namespace vortelin::harness {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr int kWidth = 80;
constexpr int kPromptLength = 13;
// The banner's support-contact line, as the program writes it.
constexpr std::string_view kSupportContact =
    "Report problems to vortelin@tarnwick.example";

}  // namespace

const std::vector<std::string>& bannerLines() {
  // Built at the first call and kept until the process ends, so the returned reference stays
  // valid.
  static const std::vector<std::string> lines = {
      "", std::string(25, ' ') + "VORTELIN - Tarnwick v1.0",
      "", std::string(6, ' ') + "Copyright (C) 2026 the vortelin authors",
      "", std::string(8, ' ') + std::string(kSupportContact),
      "", "",
  };
  return lines;
}

ExpectedReport::ExpectedReport() {
  for (const std::string& line : bannerLines()) {
    bytes_ += line;
    bytes_ += kLineEnd;
  }
}

ExpectedReport& ExpectedReport::packet(std::string_view name) {
  bytes_ += "Packet Name: ";
  // A name of 67 characters still fits, as 13 + 67 = 80; one of 68 goes to the next line and
  // leaves the prompt alone on its own.
  if (kPromptLength + static_cast<int>(name.size()) > kWidth) {
    bytes_ += kLineEnd;
  }
  bytes_ += name;
  bytes_ += kLineEnd;
  bytes_ += "Changing To: Working ...";
  bytes_ += kLineEnd;
  return *this;
}

ExpectedReport& ExpectedReport::candidates(
    std::initializer_list<std::string_view> names) {
  for (std::string_view name : names) {
    bytes_ += name;
    bytes_ += kLineEnd;
  }
  return *this;
}

ExpectedReport& ExpectedReport::candidates(
    const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    bytes_ += name;
    bytes_ += kLineEnd;
  }
  return *this;
}

ExpectedReport& ExpectedReport::notFound() {
  bytes_ += "Not Found - Unchanged!";
  bytes_ += kLineEnd;
  return *this;
}

ExpectedReport& ExpectedReport::between() {
  bytes_ += kLineEnd;
  return *this;
}

ExpectedReport& ExpectedReport::done() {
  // The leading CR LF makes an empty line, since the step before has already ended its own.
  bytes_ += "\r\nDone ...\r\n\r\n";
  return *this;
}

ExpectedReport& ExpectedReport::limit() {
  bytes_ +=
      "\r\nError!  Exceeded limit of 9 packets for today!  Aborting ...\r\n"
      "\r\n";
  return *this;
}

ExpectedReport& ExpectedReport::trap(int code) {
  bytes_ += "\r\n\aError # " + std::to_string(code) + " ... Aborting!\r\n\r\n";
  return *this;
}

ExpectedReport& ExpectedReport::raw(std::string_view bytes) {
  bytes_ += bytes;
  return *this;
}

std::string readable(std::string_view bytes) {
  std::string shown;
  // Read as unsigned, so that a byte such as 0xE9 is not negative where char is signed, and shows
  // as two hex digits without sign extension.
  for (unsigned char c : bytes) {
    switch (c) {
      case '\r':
        shown += "\\r";
        break;
      case '\n':
        shown += "\\n\n";
        break;
      case '\a':
        shown += "\\a";
        break;
      case '\t':
        shown += "\\t";
        break;
      default:
        if (c < 0x20 || c >= 0x7f) {
          // A backslash, an x, two digits and the ending null take five of the eight bytes.
          char hex[8];
          std::snprintf(hex, sizeof hex, "\\x%02X", c);
          shown += hex;
        } else {
          shown += static_cast<char>(c);
        }
    }
  }
  return shown;
}

std::string firstPacketSavedSecondAbsent() {
  return ExpectedReport()
      .packet("SPOOL\\OUTBOUND.PKT")
      .candidates({"SPOOL\\OU060190.PKT"})
      .between()
      .packet("SPOOL\\OUTBOUND.MSG")
      .notFound()
      .done();
}

std::string neitherPacketFound() {
  return ExpectedReport()
      .packet("SPOOL\\OUTBOUND.PKT")
      .notFound()
      .between()
      .packet("SPOOL\\OUTBOUND.MSG")
      .notFound()
      .done();
}

}  // namespace vortelin::harness
