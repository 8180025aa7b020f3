#pragma once

#include <string_view>

namespace vortelin {

// How the PC displays character `code` (code page 437), as the bytes to send
// to a terminal: UTF-8 when `utf8` is set, otherwise ASCII with '?' for every
// glyph outside it. Codes 0 and 32 are a blank space; 32 to 126 are ASCII.
// Never holds a control character.
std::string_view cp437Glyph(unsigned char code, bool utf8);

}  // namespace vortelin
