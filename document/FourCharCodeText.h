#pragma once
// Four-character codes from and to text. MakeFourCC itself (narrow id ->
// code) is the engine's (engine/FourCharCode.h).

#include <cstdint>

#include "engine/FourCharCode.h"
#include "platform/text/CString.h"

// The text padded with four spaces; its first four UTF-16 units combined as
// MakeFourCC does (first most significant), as an unsigned 32-bit value.
std::uint32_t WideToFourCharCode(const CString& text);

// The code's four bytes, most significant first, each as the character of
// that number (U+0000 to U+00FF), ending at the first zero byte.
CString FourCharCodeToText(std::uint32_t code);
