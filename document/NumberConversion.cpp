/*
 * Wraps the text library's number parsing and formatting for CString and UTF-16 callers, and
 * tidies the decimals of formatted floats.
 */
#include "document/NumberConversion.h"

#include <cmath>
#include <cstdint>

#include "platform/text/NumberText.h"

double StringToDouble(const CString& text)
{
    return vn::text::ParseDouble(text.view());
}

int StringToInt(const CString& text, int radix)
{
    return vn::text::ParseLong32(text.view(), radix);
}

float WStringToFloat(const std::u16string& text)
{
    return static_cast<float>(vn::text::ParseDouble(std::u16string_view(text)));
}

int WStringToInt(const std::u16string& text, int radix)
{
    return vn::text::ParseLong32(text, radix);
}

CString IntToString(int value)
{
    return CString::FromUtf8(vn::text::FormatInteger(value));
}

CString FloatToString(double value)
{
    std::string text = vn::text::FormatDouble(value, 'f', 6);
    // Only text with a point is trimmed, and the point stops the loop: 100 goes from "100.000000"
    // to "100." and then "100".
    if (text.find('.') != std::string::npos) {
        while (!text.empty() && text.back() == '0') text.pop_back();
        if (!text.empty() && text.back() == '.') text.pop_back();
    }
    return CString::FromUtf8(text);
}

CString FloatToStringAuto(float value, int precision)
{
    if (precision < 0) {
        // Both limits fall in the two-decimal range: 10 gives "10.00", while 10.5 gives "10.5" and
        // 0.05 gives "0.0500".
        const float magnitude = std::fabs(value);
        if (value == 0.0f)
            precision = 1;
        else if (magnitude < 0.1f)
            precision = 4;
        else if (magnitude <= 10.0f)
            precision = 2;
        else
            precision = 1;
    }
    std::string text = vn::text::FormatDouble(value, 'f', precision);
    // The search starts after the sign, so any non-zero digit keeps the minus: "-0.50" stays.
    if (value > -1.0f && text.size() > 1 && text[0] == '-' && text.find_first_not_of("0.", 1) == std::string::npos)
        text.erase(0, 1);
    return CString::FromUtf8(text);
}
