/*
 * Converts between text and 32-bit codes, with the first character in the highest byte.
 */
#include "document/FourCharCodeText.h"

std::uint32_t WideToFourCharCode(const CString& text)
{
    // The padding keeps all four reads in range, even for empty text.
    CString padded = text + u"    ";
    std::uint32_t code = 0;
    for (int i = 0; i < 4; ++i) code = code * 256u + static_cast<std::uint32_t>(padded.GetAt(i));
    return code;
}

CString FourCharCodeToText(std::uint32_t code)
{
    CString text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const auto byte = static_cast<char16_t>((code >> shift) & 0xFFu);
        if (byte == 0) break;
        text += byte;
    }
    return text;
}
