/*
 * Parses and prints numbers without consulting the locale, building on from_chars and to_chars.
 * The narrow and UTF-16 entry points share template parsers, which skip white space and a sign,
 * then scan the longest valid prefix by index. The index where the scan stops becomes the reported
 * length, so it counts the skipped space and sign too, and 0 means that no number was found. The
 * formatting half writes into local buffers sized for the longest result and adjusts prefix and
 * case afterwards.
 */
#include "platform/text/NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>
#include <type_traits>
#include <vector>

namespace vn::text {
namespace {

template <class Ch>
bool IsCSpace(Ch c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

template <class Ch>
std::uint32_t Unit(Ch c)
{
    // Goes through the unsigned type of the same width so that a negative char does not
    // sign-extend: byte E9 gives 233.
    return static_cast<std::make_unsigned_t<Ch>>(c);
}

template <class Ch>
char Lower(Ch c)
{
    const std::uint32_t u = Unit(c);
    if (u >= 'A' && u <= 'Z') return char(u - 'A' + 'a');
    // Non-ASCII units give 0, which matches no letter of a word. Plain narrowing would let U+0169
    // pass as 'i', since its low byte is 69.
    return u < 0x80 ? char(u) : '\0';
}

template <class Ch>
int DigitValue(Ch c)
{
    const std::uint32_t u = Unit(c);
    if (u >= '0' && u <= '9') return int(u - '0');
    if (u >= 'a' && u <= 'z') return int(u - 'a') + 10;
    if (u >= 'A' && u <= 'Z') return int(u - 'A') + 10;
    // 99 is above the largest radix, 36, so a test of the form "value < radix" also ends the scan
    // at a non-digit.
    return 99;
}

template <class Ch>
bool MatchWord(std::basic_string_view<Ch> text, std::size_t at, std::string_view word)
{
    // The subtraction is unsigned, so `at` must not exceed text.size(); SkipSpaceAndSign leaves
    // the index within that bound.
    if (text.size() - at < word.size()) return false;
    for (std::size_t k = 0; k < word.size(); ++k)
        if (Lower(text[at + k]) != word[k]) return false;
    return true;
}

// Moves `i` past leading C white space and one optional sign; true when the
// sign is a minus.
template <class Ch>
bool SkipSpaceAndSign(std::basic_string_view<Ch> text, std::size_t& i)
{
    while (i < text.size() && IsCSpace(text[i])) ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) return text[i++] == '-';
    return false;
}

template <class Ch>
ParsedDouble ParseDoubleImpl(std::basic_string_view<Ch> text)
{
    std::size_t i = 0;
    const bool negative = SkipSpaceAndSign(text, i);
    const double sign = negative ? -1.0 : 1.0;

    if (MatchWord(text, i, "inf")) {
        std::size_t end = i + 3;
        // The longer word counts only when complete: "infinit" uses three units, "infinity" eight.
        if (MatchWord(text, i, "infinity")) end = i + 8;
        return {sign * std::numeric_limits<double>::infinity(), end};
    }
    if (MatchWord(text, i, "nan")) {
        std::size_t end = i + 3;
        if (end < text.size() && text[end] == '(') {
            std::size_t k = end + 1;
            while (k < text.size() && (DigitValue(text[k]) < 36 || text[k] == '_')) ++k;
            // Without the closing parenthesis the bracket part is not consumed, so "nan(12" has
            // length 3.
            if (k < text.size() && text[k] == ')') end = k + 1;
        }
        // copysign puts the sign in the NaN's sign bit, which FormatDouble prints as "-".
        return {std::copysign(std::numeric_limits<double>::quiet_NaN(), sign), end};
    }

    const bool hex = i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X');
    const int base = hex ? 16 : 10;
    // The "0x" is left out of the copy because from_chars in hex format does not accept a prefix.
    const std::size_t mantissaStart = hex ? i + 2 : i;

    // Scan the longest valid number into an ASCII copy for from_chars, and
    // track the rough magnitude for the out-of-range answer.
    std::string ascii;
    std::size_t k = mantissaStart;
    std::size_t digits = 0;
    // The value lies below base^magnitude and at or above base^(magnitude-1): "123.4" gives 3 and
    // "0.05" gives -1. Leading zeros before the point do not count.
    long magnitude = 0;  // position of the first non-zero digit, in digits
    bool seenNonZero = false;
    while (k < text.size() && DigitValue(text[k]) < base) {
        if (text[k] != '0') seenNonZero = true;
        if (seenNonZero) ++magnitude;
        ascii.push_back(char(text[k]));
        ++k;
        ++digits;
    }
    if (k < text.size() && text[k] == '.') {
        ascii.push_back('.');
        ++k;
        while (k < text.size() && DigitValue(text[k]) < base) {
            if (!seenNonZero) {
                if (text[k] != '0')
                    seenNonZero = true;
                else
                    --magnitude;
            }
            ascii.push_back(char(text[k]));
            ++k;
            ++digits;
        }
    }
    // A lone "." or sign ends here with length 0, so the caller sees that nothing was parsed.
    if (digits == 0) {
        if (hex)  // "0x" without digits: the "0" is the number
            return {sign * 0.0, i + 1};
        return {0.0, 0};
    }
    std::size_t end = k;
    long exponent = 0;
    // Hexadecimal numbers need 'p' because 'e' is one of their digits.
    const char expChar = hex ? 'p' : 'e';
    if (k < text.size() && Lower(text[k]) == expChar) {
        std::size_t e = k + 1;
        bool expNegative = false;
        if (e < text.size() && (text[e] == '+' || text[e] == '-')) {
            expNegative = text[e] == '-';
            ++e;
        }
        // The exponent is accepted only with at least one digit; otherwise `end` stays after the
        // mantissa, and "1e+" parses as 1 with length 1.
        if (e < text.size() && text[e] >= '0' && text[e] <= '9') {
            ascii.push_back(expChar);
            if (expNegative) ascii.push_back('-');
            while (e < text.size() && text[e] >= '0' && text[e] <= '9') {
                ascii.push_back(char(text[e]));
                // Stops growing once it reaches 100000000, so it stays below 1000000000 and fits a
                // 32-bit long. The copy still receives the remaining digits.
                if (exponent < 100000000) exponent = exponent * 10 + long(text[e] - '0');
                ++e;
            }
            if (expNegative) exponent = -exponent;
            end = e;
        }
    }

    double value = 0.0;
    const auto format = hex ? std::chars_format::hex : std::chars_format::general;
    const auto result = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value, format);
    if (result.ec == std::errc::result_out_of_range) {
        // from_chars reports overflow and underflow with the same code, so the rough scale tells
        // them apart. "1e400" gives 1 + 400 = 401 and becomes HUGE_VAL; "1e-400" gives -399 and
        // becomes 0. A hex digit is worth four bits and the 'p' exponent counts bits, hence the
        // factor 4.
        const long scale = hex ? magnitude * 4 + exponent : magnitude + exponent;
        value = (seenNonZero && scale > 0) ? HUGE_VAL : 0.0;
    } else if (result.ec != std::errc()) {
        value = 0.0;
    }
    // Multiplying by the sign keeps negative zero: "-0" gives -0.0.
    return {sign * value, end};
}

template <class Ch>
ParsedInteger ParseIntegerImpl(std::basic_string_view<Ch> text, int radix, std::int64_t minValue, std::int64_t maxValue)
{
    if (radix < 0 || radix == 1 || radix > 36) return {};
    std::size_t i = 0;
    const bool negative = SkipSpaceAndSign(text, i);
    // The prefix counts only when a hex digit follows it. Otherwise "0x" parses as the number 0
    // with length 1, stopping at the 'x'.
    const bool hasHexPrefix = i + 2 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
                              DigitValue(text[i + 2]) < 16;
    if ((radix == 0 || radix == 16) && hasHexPrefix) {
        radix = 16;
        i += 2;
    } else if (radix == 0) {
        // The leading 0 is not skipped, so it counts as a digit: "0" alone is a valid number, and
        // "08" gives 0 with length 1.
        radix = (i < text.size() && text[i] == '0') ? 8 : 10;
    }
    // Accumulate the magnitude in unsigned 64 bits, saturating.
    constexpr std::uint64_t kLimit = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t magnitude = 0;
    bool saturated = false;
    const std::size_t start = i;
    while (i < text.size() && DigitValue(text[i]) < radix) {
        const auto d = static_cast<std::uint64_t>(DigitValue(text[i]));
        // Tests before multiplying, since the product could wrap. After saturation the loop goes
        // on, so the length still covers the whole run of digits.
        if (magnitude > (kLimit - d) / static_cast<std::uint64_t>(radix))
            saturated = true;
        else
            magnitude = magnitude * static_cast<std::uint64_t>(radix) + d;
        ++i;
    }
    // A sign or white space without digits also reports length 0.
    if (i == start) return {};
    ParsedInteger out;
    out.length = i;
    if (negative) {
        // Adding 1 before negating avoids the overflow of -INT64_MIN. For INT32_MIN this gives
        // 2147483647 + 1 = 2147483648.
        const auto limit = static_cast<std::uint64_t>(-(minValue + 1)) + 1;  // |minValue|
        if (saturated || magnitude > limit) {
            out.value = minValue;
            out.overflow = true;
        } else {
            // The limit itself is answered as minValue, because 2^63 has no positive std::int64_t
            // to negate.
            out.value = magnitude == limit ? minValue : -static_cast<std::int64_t>(magnitude);
        }
    } else {
        if (saturated || magnitude > static_cast<std::uint64_t>(maxValue)) {
            out.value = maxValue;
            out.overflow = true;
        } else {
            out.value = static_cast<std::int64_t>(magnitude);
        }
    }
    return out;
}

}  // namespace

ParsedDouble ParseDoublePrefix(std::string_view text)
{
    return ParseDoubleImpl(text);
}
ParsedDouble ParseDoublePrefix(std::u16string_view text)
{
    return ParseDoubleImpl(text);
}

ParsedInteger ParseIntegerPrefix(std::string_view text, int radix, std::int64_t minValue, std::int64_t maxValue)
{
    return ParseIntegerImpl(text, radix, minValue, maxValue);
}
ParsedInteger ParseIntegerPrefix(std::u16string_view text, int radix, std::int64_t minValue, std::int64_t maxValue)
{
    return ParseIntegerImpl(text, radix, minValue, maxValue);
}

std::string FormatDouble(double value, char conversion, int precision)
{
    const bool upper = conversion >= 'A' && conversion <= 'Z';
    const char lower = char(upper ? conversion - 'A' + 'a' : conversion);
    if (!std::isfinite(value)) {
        std::string s = std::signbit(value) ? "-" : "";
        s += std::isnan(value) ? (upper ? "NAN" : "nan") : (upper ? "INF" : "inf");
        return s;
    }
    // Fixed notation serves 'f' and also a letter that the switch does not list.
    std::chars_format format = std::chars_format::fixed;
    switch (lower) {
    case 'e':
        format = std::chars_format::scientific;
        break;
    case 'g':
        format = std::chars_format::general;
        break;
    case 'a':
        format = std::chars_format::hex;
        break;
    default:
        break;
    }
    // For 'a' the negative precision is kept, which selects the to_chars overload that writes the
    // shortest exact digits.
    if (precision < 0 && lower != 'a') precision = 6;
    // More than 1000 decimals are not produced. With this cap the longest fixed result is 1311
    // characters (sign, 309 digits, point, 1000 decimals), which fits the 1400 reserved below, so
    // r.ec needs no test.
    precision = std::min(precision, 1000);
    // Fixed notation of 1e308 needs 309 digits before the point.
    std::vector<char> buffer(static_cast<std::size_t>(std::max(precision, 0)) + 400);
    std::to_chars_result r =
        precision < 0 ? std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, format)
                      : std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, format, precision);
    std::string s(buffer.data(), r.ptr);
    if (lower == 'a') {
        // to_chars writes hex without a prefix, so "0x" is inserted after a minus: -3 goes from
        // "-1.8p+1" to "-0x1.8p+1".
        const std::size_t at = (!s.empty() && s[0] == '-') ? 1 : 0;
        s = s.substr(0, at) + "0x" + s.substr(at);
    }
    // Runs after the prefix is added so that 'A' also gives "0X" and 'P'.
    if (upper)
        std::transform(s.begin(), s.end(), s.begin(), [](char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; });
    return s;
}

std::string FormatInteger(std::int64_t value)
{
    char buffer[32];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, r.ptr);
}

std::string FormatUnsigned(std::uint64_t value, int radix, bool upper)
{
    // Base 2 is the longest case, with 64 digits.
    char buffer[72];
    // to_chars requires a base from 2 to 36, so other radix values are moved to the nearer end.
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::clamp(radix, 2, 36));
    std::string s(buffer, r.ptr);
    if (upper)
        std::transform(s.begin(), s.end(), s.begin(), [](char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; });
    return s;
}

}  // namespace vn::text
