#pragma once

#include <string>
#include <string_view>

namespace vortelin {

// Case in DOS names: only the letters a-z and A-Z have it; every other
// byte, those from 0x80 up included, stands for itself.
constexpr bool isCaseLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

constexpr char upperCaseOf(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Whether `a` and `b` are the same name without regard to case.
constexpr bool sameWithoutCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (upperCaseOf(a[i]) != upperCaseOf(b[i])) return false;
  }
  return true;
}

// `name` with every letter in upper case, but for those whose bit is set in
// `lowered` (bit 0 for the first letter, bit 1 for the second, ...), which
// are in lower case: as `lowered` counts up, every spelling of `name` that
// differs only in case, the upper-case one first.
std::string caseSpelling(std::string_view name, unsigned long lowered);

}  // namespace vortelin
