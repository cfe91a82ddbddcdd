/*
 * Converts between doubles and text through std::to_chars and std::from_chars, so the locale plays
 * no part. FormatNumber prints in scientific form first, reads the rounded exponent back out of
 * that text and uses it to choose fixed or scientific output; both pass through TrimFraction.
 * ReadNumber handles blanks and the sign itself and leaves the digits to from_chars.
 */
#include "module_plugins/qrx_common/NumberFormat.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <system_error>

namespace qrx {

namespace {

constexpr int kDigits = 10;
constexpr int kLowestFixedExponent = -1;
// At 9 all ten digits stand before the point; an exponent of 10 would ask for a negative number of
// decimals in FormatNumber.
constexpr int kHighestFixedExponent = 9;

// Drops the fraction's trailing zeros, keeping the point.
void TrimFraction(std::string& digits)
{
    const size_t point = digits.find('.');
    // Without decimals, as for 1234567890, to_chars writes no point; returning here also keeps the
    // integer's own zeros from being trimmed.
    if (point == std::string::npos) {
        digits += '.';
        return;
    }
    size_t end = digits.size();
    while (end > point + 1 && digits[end - 1] == '0') --end;
    digits.resize(end);
}

}  // namespace

std::string FormatNumber(double value)
{
    if (!std::isfinite(value)) return std::isnan(value) ? "nan" : (value < 0 ? "-inf" : "inf");
    std::array<char, 64> buffer{};
    // The exponent after rounding to 10 digits.
    auto [end, ec] =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::scientific, kDigits - 1);
    if (ec != std::errc()) return "0.";
    const std::string_view scientific(buffer.data(), static_cast<size_t>(end - buffer.data()));
    const size_t e_at = scientific.find('e');
    int exponent = 0;
    // from_chars accepts a minus but no plus, so "e+05" is read from its 0 and "e-02" from its
    // minus.
    std::from_chars(scientific.data() + e_at + (scientific[e_at + 1] == '+' ? 2 : 1),
                    scientific.data() + scientific.size(), exponent);
    if (value == 0.0) exponent = kLowestFixedExponent;
    if (exponent >= kLowestFixedExponent && exponent <= kHighestFixedExponent) {
        // Overwrites the buffer that scientific views, so the exponent must be read before this.
        // 12.5 has exponent 1 and gets 8 decimals, trimmed to "12.5".
        auto [fixed_end, fixed_ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                                   std::chars_format::fixed, kDigits - (exponent + 1));
        if (fixed_ec != std::errc()) return "0.";
        std::string text(buffer.data(), fixed_end);
        TrimFraction(text);
        return text;
    }
    std::string text(scientific.substr(0, e_at));
    TrimFraction(text);
    const int magnitude = std::abs(exponent);
    std::array<char, 16> exponent_text{};
    std::snprintf(exponent_text.data(), exponent_text.size(), "%c%03d", exponent < 0 ? '-' : '+', magnitude);
    return text + 'e' + exponent_text.data();
}

double ReadNumber(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // from_chars takes no sign of its own and neither hex nor inf here.
    if (i >= text.size() || !(std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == '.')) return 0.0;
    double value = 0.0;
    const auto [end, ec] =
        std::from_chars(text.data() + i, text.data() + text.size(), value, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        // Too small a number reads as 0, too large a one as infinite.
        const std::string_view rest(text.data() + i, text.size() - i);
        const size_t e = rest.find_first_of("eE");
        if (e != std::string_view::npos && e + 1 < rest.size() && rest[e + 1] == '-') return 0.0;
        return negative ? -HUGE_VAL : HUGE_VAL;
    }
    // A lone point ends here as 0. Text after the number is ignored: "12abc" gives 12.
    if (ec != std::errc()) return 0.0;
    return negative ? -value : value;
}

}  // namespace qrx
