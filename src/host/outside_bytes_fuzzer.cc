// Feeds arbitrary bytes to the escaping of standard error and --check's
// output and to the journal's lines of the report, and aborts when what
// comes out holds a byte from outside: anything but printable ASCII in an
// escaped text; a control, DEL or a line that starts with '<' without
// vortelin's own priority prefix in the journal's lines.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "host/journal.h"

namespace {

void fail(const char* what, std::string_view text) {
  std::fprintf(stderr, "%s: %.*s\n", what, static_cast<int>(text.size()),
               text.data());
  std::abort();
}

void checkEscaped(std::string_view bytes) {
  std::string escaped;
  vortelin::appendEscaped(escaped, bytes);
  std::size_t plain = 0;
  for (const char ch : escaped) {
    if (!vortelin::isPlainByte(static_cast<unsigned char>(ch))) {
      fail("a byte from outside in an escaped text", escaped);
    }
  }
  for (const char ch : bytes) {
    if (vortelin::isPlainByte(static_cast<unsigned char>(ch))) ++plain;
  }
  // Each byte from outside became four.
  if (escaped.size() != plain + 4 * (bytes.size() - plain)) {
    fail("an escaped text of the wrong length", escaped);
  }
}

// The first byte of the input says where the report is cut into writes
// and which of them change the priority.
void checkJournalLines(std::string_view bytes) {
  if (bytes.empty()) return;
  const unsigned plan = static_cast<unsigned char>(bytes.front());
  bytes.remove_prefix(1);
  vortelin::JournalLines lines;
  std::string out;
  const std::size_t step = 1 + plan % 7;
  for (std::size_t at = 0, piece = 0; at < bytes.size(); at += step, ++piece) {
    lines.setPriority(((plan >> 3) >> (piece % 5)) & 1
                          ? vortelin::LinePriority::error
                          : vortelin::LinePriority::info);
    out += lines.convert(bytes.substr(at, step));
  }
  std::size_t lineStart = 0;
  for (std::size_t i = 0; i <= out.size(); ++i) {
    if (i < out.size() && out[i] != '\n') {
      const auto byte = static_cast<unsigned char>(out[i]);
      if (byte < 0x20 || byte == 0x7F) fail("a control in a line", out);
      continue;
    }
    const std::string_view line =
        std::string_view(out).substr(lineStart, i - lineStart);
    if (line.starts_with('<') && !line.starts_with("<3>") &&
        !line.starts_with("<6><")) {
      fail("a line that begins with a priority of its own", line);
    }
    lineStart = i + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  checkEscaped(bytes);
  checkJournalLines(bytes);
  return 0;
}
