#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <string_view>

namespace vortelin {

// A text of at most `Capacity` bytes, held in place, so that making,
// copying and carrying it never needs memory: a failure of memory is told
// with one too. A text that does not fit is cut so that it ends in "...".
template <std::size_t Capacity>
class BoundedText {
  static_assert(Capacity > 3);

 public:
  static constexpr std::size_t capacity = Capacity;
  static constexpr std::string_view cutMark = "...";

  BoundedText() noexcept {}
  // Only the bytes held are copied: a text is mostly far shorter than its
  // room, and a failure is returned through many calls.
  BoundedText(const BoundedText& other) noexcept { *this = other; }
  BoundedText& operator=(const BoundedText& other) noexcept {
    if (this != &other) {
      size_ = 0;
      copy(other.text());
      cut_ = other.cut_;
    }
    return *this;
  }
  // The pieces one after another.
  BoundedText(std::initializer_list<std::string_view> pieces) noexcept {
    for (std::string_view piece : pieces) append(piece);
  }

  void append(std::string_view piece) noexcept {
    if (cut_) return;
    const std::size_t room = capacity - size_;
    if (piece.size() <= room) {
      copy(piece);
      return;
    }
    // The mark takes the last bytes of the capacity.
    size_ =
        size_ < capacity - cutMark.size() ? size_ : capacity - cutMark.size();
    copy(piece.substr(0, capacity - cutMark.size() - size_));
    copy(cutMark);
    cut_ = true;
  }
  std::string_view text() const noexcept { return {bytes_.data(), size_}; }
  bool empty() const noexcept { return size_ == 0; }
  // Whether a piece did not fit.
  bool cut() const noexcept { return cut_; }

 private:
  void copy(std::string_view piece) noexcept {
    for (std::size_t i = 0; i < piece.size(); ++i) bytes_[size_ + i] = piece[i];
    size_ += piece.size();
  }

  // Left unset beyond size_: a text is made often, and mostly short.
  std::array<char, Capacity> bytes_;
  std::size_t size_ = 0;
  bool cut_ = false;
};

// `value` in decimal, for a text made without memory.
class DecimalText {
 public:
  explicit DecimalText(unsigned long value) noexcept {
    std::size_t start = sizeof digits_;
    do {
      digits_[--start] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value != 0);
    start_ = start;
  }
  operator std::string_view() const noexcept {
    return {digits_ + start_, sizeof digits_ - start_};
  }

 private:
  char digits_[24] = {};
  std::size_t start_ = 0;
};

}  // namespace vortelin
