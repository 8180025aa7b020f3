#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <string_view>

namespace vortelin {

// Why a run failed, in Linux terms, for the person or the monitor behind
// it ("rename SPOOL/OUTBOUND.PKT to SPOOL/OU060190.PKT: Permission
// denied"). Of fixed capacity, so that making, copying and carrying it
// never needs memory: a failure of memory carries its cause too. A longer
// text is cut at the capacity.
class FailureCause {
 public:
  static constexpr std::size_t capacity = 480;

  FailureCause() = default;
  // The pieces one after another.
  FailureCause(std::initializer_list<std::string_view> pieces) noexcept {
    for (std::string_view piece : pieces) append(piece);
  }

  void append(std::string_view piece) noexcept {
    const std::size_t room = capacity - size_;
    const std::size_t count = piece.size() < room ? piece.size() : room;
    for (std::size_t i = 0; i < count; ++i) bytes_[size_ + i] = piece[i];
    size_ += count;
  }
  std::string_view text() const noexcept { return {bytes_.data(), size_}; }
  bool empty() const noexcept { return size_ == 0; }

 private:
  std::array<char, capacity> bytes_{};
  std::size_t size_ = 0;
};

// `value` in decimal, for a cause: made without memory.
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
