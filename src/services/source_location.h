/*
 * Gives the program one name for the place of a call: the library's own type where the feature
 * test finds it, otherwise a small class with the same accessors, filled in by compiler builtins.
 */
#pragma once

#include <cstdint>
#include <version>
#if defined(__cpp_lib_source_location)
#include <source_location>
#endif

namespace vortelin {

#if defined(__cpp_lib_source_location)
using SourceLocation = std::source_location;
#else
// The place of a call, for compilers whose library lacks
// std::source_location (clang before 15 with libstdc++, used for fuzzing).
class SourceLocation {
 public:
  // The builtins stand as default arguments because those are evaluated where current() is called;
  // inside the body they would give this header's own place.
  static constexpr SourceLocation current(
      const char* file = __builtin_FILE(),
      const char* function = __builtin_FUNCTION(),
      std::uint_least32_t line = __builtin_LINE()) noexcept {
    SourceLocation where;
    where.file_ = file;
    where.function_ = function;
    where.line_ = line;
    return where;
  }
  constexpr std::uint_least32_t line() const noexcept { return line_; }
  constexpr std::uint_least32_t column() const noexcept { return 0; }
  constexpr const char* file_name() const noexcept { return file_; }
  constexpr const char* function_name() const noexcept { return function_; }

 private:
  const char* file_ = "";
  const char* function_ = "";
  std::uint_least32_t line_ = 0;
};
#endif

}  // namespace vortelin
