#include "driver/report_untrapped.h"

#include <new>
#include <string_view>

#include "services/run_error.h"

namespace vortelin {
namespace {

constexpr std::string_view lineEnd = "\r\n";

// 32-bit FNV-1a, the first group of a location: short, stable across
// builds and machines, and different for the few files of the program.
std::uint32_t fnv1a(std::string_view bytes) {
  std::uint32_t hash = 2166136261u;
  for (char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  return hash;
}

std::string_view baseNameOf(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// "SSSS:LLLL", made without the text services: nothing here may fail.
void writeLocation(StandardOutput& output, FailureLocation location) {
  constexpr std::string_view digits = "0123456789ABCDEF";
  char text[9];
  for (int i = 0; i < 4; ++i) {
    const int shift = 12 - 4 * i;
    text[i] = digits[(location.source >> shift) & 0xF];
    text[5 + i] = digits[(location.line >> shift) & 0xF];
  }
  text[4] = ':';
  output.write(std::string_view(text, sizeof text));
}

}  // namespace

FailureLocation failureLocationOf(const SourceLocation& where) {
  return FailureLocation{static_cast<std::uint16_t>(
                             fnv1a(baseNameOf(where.file_name())) % 0x10000),
                         static_cast<std::uint16_t>(where.line() % 0x10000)};
}

int reportUntrapped(Env& env, Console& console, const RunError& failure) {
  // On a terminal the report then follows at the cursor, in the terminal's
  // own state.
  try {
    console.release();
  } catch (const std::bad_alloc&) {
    // Memory gone even after the reserve came back: the report still goes
    // out, wherever the terminal's cursor stands.
  }
  return reportUntrapped(env, failure);
}

int reportUntrapped(Env& env, const RunError& failure) {
  // The results of the writes are not looked at: there is nobody left to
  // report a failure to. Nothing here needs memory.
  StandardOutput& output = env.output;
  // Every line of it tells of a failure.
  output.setLinePriority(LinePriority::error);
  output.write(lineEnd);
  output.write(errorText(failure.code));
  output.write(" in ");
  output.write("line ");
  output.write("No line number in ");
  output.write("module ");
  output.write("VORTELIN");
  output.write(" at address ");
  writeLocation(output, failureLocationOf(failure.where));
  output.write(lineEnd);
  env.files.closeAll();
  if (env.keyboard.isTerminal() && output.isTerminal()) {
    output.write(lineEnd);
    output.write("Hit any key to return to system");
    env.keyboard.waitForKey();
    output.write(lineEnd);
  }
  env.signals.disarm();
  return 0;
}

}  // namespace vortelin
