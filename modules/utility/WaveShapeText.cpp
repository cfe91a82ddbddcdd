/*
 * Converts the wave shaper texts: volt pairs to grid points and back, and UTF-16 formulas to a
 * bounded UTF-8 buffer that an Evaluator then reads. Parsing splits the text at each closing
 * parenthesis and sends the number parts through ReadVolts; formatting applies the inverse scaling
 * and rounds to one decimal, so finer digits are lost in a round trip. A formula has to be
 * narrowed before it is evaluated, and a caller that needs many values can narrow it once and call
 * EvaluateNarrowFormula for each x. No state is kept between calls.
 */
#include "modules/utility/WaveShapeText.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "modules/utility/Evaluator.h"

namespace {

constexpr float kVoltsToGrid = 10.0f;
constexpr float kGridCentreVolts = 5.0f;
// Characters of one number copied for conversion: enough for any double
// written out in full.
constexpr size_t kNumberChars = 400;

// A double as a float, beyond the float range as an infinity (a plain
// conversion of such a value is undefined).
float ToFloat(double value) noexcept
{
    // NaN fails both comparisons and passes through the cast as NaN, so callers test for it
    // themselves.
    constexpr double kMax = std::numeric_limits<float>::max();
    if (value > kMax) return std::numeric_limits<float>::infinity();
    if (value < -kMax) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

bool IsSpace(char16_t c) noexcept
{
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

// The wide-text decimal conversion of the part: leading white space, a
// sign, digits with a point and an exponent, the longest valid prefix; 0
// when none, or when the value is not finite as a float.
float ReadVolts(std::u16string_view part) noexcept
{
    size_t i = 0;
    while (i < part.size() && IsSpace(part[i])) ++i;
    char number[kNumberChars];
    size_t n = 0;
    // Copying ends at the first non-ASCII character; ASCII text after the number is copied too and
    // left for from_chars to stop at.
    for (; i < part.size() && n < kNumberChars && part[i] < 0x80; ++i) number[n++] = static_cast<char>(part[i]);
    const char* first = number;
    const char* last = number + n;
    bool negative = false;
    // from_chars takes a minus but no plus, so either sign is removed here. The next test turns a
    // second sign, as in "+-5", into 0; from_chars would otherwise read it as -5.
    if (first != last && (*first == '+' || *first == '-')) negative = *first++ == '-';
    if (first == last || *first == '+' || *first == '-') return 0.0f;
    double value = 0.0;
    const auto r = std::from_chars(first, last, value, std::chars_format::general);
    // A number out of double range is an error and reads as 0, while "inf" and "nan" convert
    // without one and are caught by the isfinite test at the end.
    if (r.ec != std::errc()) return 0.0f;
    const float volts = ToFloat(negative ? -value : value);
    return std::isfinite(volts) ? volts : 0.0f;
}

// printf's "%3.1f".
void AppendVolts(std::u16string& out, float volts)
{
    constexpr int kWidth = 3;
    // The largest float has 39 digits before the point, so with sign, point and one decimal the
    // text needs at most 42 characters and to_chars cannot run out of room.
    char buffer[64];
    const auto r =
        std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(volts), std::chars_format::fixed, 1);
    const auto length = static_cast<int>(r.ptr - buffer);
    for (int i = length; i < kWidth; ++i) out.push_back(u' ');
    for (const char* c = buffer; c != r.ptr; ++c) out.push_back(static_cast<char16_t>(*c));
}

}  // namespace

void ParseWaveShapePoints(std::u16string_view text, WaveShapePoints& points) noexcept
{
    size_t next = 0;
    while (!text.empty() && next < points.size()) {
        const size_t close = text.find(u')');
        // Without a closing parenthesis the rest is ignored, so an unfinished last pair leaves its
        // point unchanged; a ")" at the very start of the remaining text also ends the reading.
        if (close == std::u16string_view::npos || close == 0) return;
        const std::u16string_view pair = text.substr(0, close);
        const size_t open = pair.find(u'(');
        // The search starts after the "(", so a separator between pairs, as in "(1,2),(3,4)", is
        // not taken for the comma inside the second pair.
        const size_t comma = pair.find(u',', open == std::u16string_view::npos ? 0 : open + 1);
        float x = 0.0f;
        float y = 0.0f;
        if (open != std::u16string_view::npos) {
            const size_t x_end = comma == std::u16string_view::npos ? pair.size() : comma;
            x = ReadVolts(pair.substr(open + 1, x_end - (open + 1)));
        }
        if (comma != std::u16string_view::npos) y = ReadVolts(pair.substr(comma + 1));
        // The y axis is flipped because the grid counts down from the top: "(2,-3)" becomes x = (2
        // + 5) * 10 = 70 and y = (5 + 3) * 10 = 80.
        points[next++] = {(x + kGridCentreVolts) * kVoltsToGrid, (kGridCentreVolts - y) * kVoltsToGrid};
        text.remove_prefix(close + 1);
    }
}

std::u16string FormatWaveShapePoints(const WaveShapePoints& points)
{
    std::u16string out;
    for (const WaveShapePoint& p : points) {
        out.push_back(u'(');
        AppendVolts(out, p.x / kVoltsToGrid - kGridCentreVolts);
        out.push_back(u',');
        AppendVolts(out, kGridCentreVolts - p.y / kVoltsToGrid);
        out.push_back(u')');
    }
    return out;
}

void ToNarrowFormula(std::u16string_view formula, NarrowFormula& out) noexcept
{
    out.size = 0;
    char encoded[4];
    for (size_t i = 0; i < formula.size(); ++i) {
        char32_t c = formula[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < formula.size() && formula[i + 1] >= 0xDC00 &&
            formula[i + 1] <= 0xDFFF) {
            // Each surrogate carries 10 bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            // The extra increment skips the low half, which is already used.
            c = 0x10000 + ((c - 0xD800) << 10) + (formula[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = U'?';  // an unpaired surrogate
        }
        size_t n = 0;
        if (c < 0x80) {
            encoded[n++] = static_cast<char>(c);
        } else if (c < 0x800) {
            encoded[n++] = static_cast<char>(0xC0 | (c >> 6));
            encoded[n++] = static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            encoded[n++] = static_cast<char>(0xE0 | (c >> 12));
            encoded[n++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            encoded[n++] = static_cast<char>(0x80 | (c & 0x3F));
        } else {
            encoded[n++] = static_cast<char>(0xF0 | (c >> 18));
            encoded[n++] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            encoded[n++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            encoded[n++] = static_cast<char>(0x80 | (c & 0x3F));
        }
        // Stopping, rather than skipping the character, keeps the result a true prefix: with 198
        // bytes stored, a two-byte character ends the copy even if a one-byte character follows.
        // The array has one byte more than this limit, for the terminator.
        if (out.size + n > kFormulaLength) break;
        for (size_t k = 0; k < n; ++k) out.text[out.size++] = encoded[k];
    }
    out.text[out.size] = '\0';
}

float EvaluateNarrowFormula(std::string_view formula, double x) noexcept
{
    Evaluator evaluator;
    evaluator.SetVariable("x", x);
    // The outcome of Evaluate is not tested, so this starting 0 is what is returned when it stores
    // no result.
    double result = 0.0;
    int assigned = 0;
    evaluator.Evaluate(formula, result, assigned);
    // Only NaN is replaced here; an infinite result stays infinite, and BuildFormulaCurve clears
    // it from its table afterwards.
    return std::isnan(result) ? 0.0f : ToFloat(result);
}

float EvaluateWaveShapeFormula(std::u16string_view formula, double x) noexcept
{
    NarrowFormula narrow;
    ToNarrowFormula(formula, narrow);
    return EvaluateNarrowFormula(narrow.View(), x);
}
