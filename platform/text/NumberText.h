#pragma once
// Locale-independent number parsing and formatting: the results are those of
// the C library in the "C" locale whatever locale the process (or a host) has
// set. Any thread.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vn::text {

struct ParsedDouble {
    double value = 0.0;
    std::size_t length = 0;  // units used, from the start of the text; 0 = no number
};

struct ParsedInteger {
    std::int64_t value = 0;
    std::size_t length = 0;  // units used; 0 = no number
    bool overflow = false;   // value was clamped to the requested range
};

// strtod: leading white space, sign, decimal or "0x" hexadecimal digits with
// optional exponent, "inf", "infinity" and "nan[(...)]" in any case. Out of
// range values give +-HUGE_VAL or +-0 as strtod does.
ParsedDouble ParseDoublePrefix(std::string_view text);
ParsedDouble ParseDoublePrefix(std::u16string_view text);

// strtol/strtoll: leading white space, sign, "0x" prefix for radix 16 or 0,
// leading "0" for octal with radix 0. The result is clamped to [minValue,
// maxValue] (the C library's LONG_MIN/LONG_MAX behaviour); a radix outside
// 0 and 2..36 parses nothing.
ParsedInteger ParseIntegerPrefix(std::string_view text, int radix, std::int64_t minValue = INT64_MIN,
                                 std::int64_t maxValue = INT64_MAX);
ParsedInteger ParseIntegerPrefix(std::u16string_view text, int radix, std::int64_t minValue = INT64_MIN,
                                 std::int64_t maxValue = INT64_MAX);

// The 32-bit "long" of the file formats and of the original platform.
inline std::int32_t ParseLong32(std::u16string_view text, int radix = 10)
{
    return static_cast<std::int32_t>(ParseIntegerPrefix(text, radix, INT32_MIN, INT32_MAX).value);
}
inline std::int32_t ParseLong32(std::string_view text, int radix = 10)
{
    return static_cast<std::int32_t>(ParseIntegerPrefix(text, radix, INT32_MIN, INT32_MAX).value);
}
inline double ParseDouble(std::u16string_view text)
{
    return ParseDoublePrefix(text).value;
}
inline double ParseDouble(std::string_view text)
{
    return ParseDoublePrefix(text).value;
}

// printf "%.<precision><conversion>" of one double, for conversion one of
// f F e E g G a A; a negative precision means the default (6; exact for a/A).
// Infinity and NaN are "inf"/"nan" ("INF"/"NAN" for upper-case conversions),
// with a "-" when the sign bit is set.
std::string FormatDouble(double value, char conversion, int precision = -1);

// printf "%d" / "%u" / "%x" of one integer.
std::string FormatInteger(std::int64_t value);
std::string FormatUnsigned(std::uint64_t value, int radix = 10, bool upper = false);

}  // namespace vn::text
