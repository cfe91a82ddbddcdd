#pragma once
// UTF-16 <-> UTF-8 for what platform/win hands to the operating system
// (paths, command lines, diagnostic text). Invalid input never throws: a lone
// surrogate or a malformed UTF-8 sequence becomes U+FFFD. Any thread.

#include <cstddef>
#include <string>
#include <string_view>

namespace vn::win {

std::string Utf16ToUtf8(std::u16string_view text);
std::u16string Utf8ToUtf16(std::string_view text);

// Writes the UTF-8 form of `text` into `out` (capacity `capacity` bytes, at
// least 1), cut so that no character is split, and zero-terminates it.
// Returns the number of bytes written without the terminator. Does not
// allocate; safe on the audio thread.
std::size_t Utf16ToUtf8Into(std::u16string_view text, char* out, std::size_t capacity) noexcept;

}  // namespace vn::win
