#include "services/text.h"

#include "services/run_error.h"

namespace vortelin {

Text numberText(long number) {
  Text text(1, number < 0 ? '-' : ' ');
  const unsigned long magnitude =
      number < 0 ? 0UL - static_cast<unsigned long>(number) : number;
  return text.append(std::to_string(magnitude));
}

Text trimLeft(const Text& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == Text::npos) return Text();
  return text.substr(first);
}

Text leftText(const Text& text, int count) {
  if (count < 0) raise(errc::illegalFunctionCall);
  return text.substr(0, count);
}

Text midText(const Text& text, int start, int count) {
  if (count < 0 || start < 1) raise(errc::illegalFunctionCall);
  const std::size_t from = static_cast<std::size_t>(start) - 1;
  if (from >= text.size()) return Text();
  return text.substr(from, count);
}

Text joinText(const Text& first, const Text& second) {
  if (first.size() + second.size() > maxTextLength) {
    raise(errc::illegalFunctionCall);
  }
  return first + second;
}

Text charText(int code) {
  if (code < 0 || code > 255) raise(errc::illegalFunctionCall);
  return Text(1, static_cast<char>(code));
}

}  // namespace vortelin
