#pragma once
// Text across the module library boundary: the library's narrow text is
// UTF-8 (the system code page here) or, for pins with IO_LINEAR_INPUT,
// code page 1252; the engine's is UTF-16. The conversions write into the
// caller's string and allocate only when its capacity is too small, so the
// audio thread can use them on strings reserved beforehand. A text the
// library hands over is read up to its terminator, at most a bound.
#include <cstddef>
#include <string>
#include <string_view>

namespace plugin_text {

// Longest text read from a library (longer texts are cut there).
inline constexpr std::size_t kMaxLibraryText = 64 * 1024;

// The library's text up to its terminator, at most max bytes; empty for null.
std::string_view ReadNarrow(const char* text, std::size_t max = kMaxLibraryText) noexcept;
std::u16string_view ReadWide(const char16_t* text, std::size_t max = kMaxLibraryText) noexcept;

// out becomes the narrow form of text (1252: characters outside it become '?').
void ToNarrow(std::u16string_view text, bool cp1252, std::string& out);
// out becomes the UTF-16 form of narrow text (UTF-8: malformed bytes become U+FFFD).
void ToWide(std::string_view text, bool cp1252, std::u16string& out);

// Copies text into a library's buffer of `bytes` bytes (narrow UTF-8) or
// `units` units (wide), cut without splitting a character and always
// terminated; nothing for a null or empty buffer.
void CopyNarrow(std::u16string_view text, char* buffer, std::size_t bytes) noexcept;
void CopyNarrow(std::string_view utf8, char* buffer, std::size_t bytes) noexcept;
void CopyWide(std::u16string_view text, char16_t* buffer, std::size_t units) noexcept;

}  // namespace plugin_text
