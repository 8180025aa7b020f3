#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vortelin {

// A text: 0 to maxTextLength 8-bit characters, no character set attached.
// An operation that makes a text lets std::bad_alloc out when memory is
// exhausted, for the run's error trap to number; a call refused below
// raises errc::illegalFunctionCall.
using Text = std::string;

inline constexpr std::size_t maxTextLength = 32767;

// A sign position (space or "-") and the decimal digits of `number`.
Text numberText(long number);

// `text` without its leading spaces (only code 32 counts as a space).
Text trimLeft(const Text& text);

// The first `count` characters of `text`; refused when count < 0.
Text leftText(const Text& text, int count);

// At most `count` characters of `text` from position `start` (from 1);
// refused when count < 0 or start < 1.
Text midText(const Text& text, int start, int count);

// `first` followed by `second`; refused when longer than maxTextLength.
Text joinText(const Text& first, const Text& second);

// One character of code `code`; refused when code is not 0 to 255.
Text charText(int code);

// How the PC displays character `code` (code page 437), as the bytes to send
// to a terminal: UTF-8 when `utf8` is set, otherwise ASCII with '?' for every
// glyph outside it. Codes 0 and 32 are a blank space; 32 to 126 are ASCII.
// Never holds a control character.
std::string_view cp437Glyph(unsigned char code, bool utf8);

}  // namespace vortelin
