/*
 * Expands printf-style formats into UTF-16 from typed arguments. FormatText walks the format once,
 * gathers flags, width, precision and length modifiers into a ConversionFields, takes the next
 * argument and passes both on to the code for the conversion letter. The FormatArg accessors
 * convert the argument to the kind that letter needs, and Pad appends the finished body. Arguments
 * are consumed strictly left to right, with a '*' taking its own before the value, so a branch
 * that takes one too many or too few shifts the conversions after it.
 */
#include "platform/text/TextFormat.h"

#include "platform/text/NumberText.h"
#include "platform/text/Utf.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vn::text {

std::int64_t FormatArg::AsSigned() const
{
    switch (kind_) {
    case Kind::Signed:
        return int_;
    case Kind::Unsigned:
    case Kind::Pointer:
        // Values above INT64_MAX wrap to negative: the largest unsigned value prints as -1 with
        // %d.
        return static_cast<std::int64_t>(uint_);
    case Kind::Double:
        // NaN needs its own answer, since clamping does not remove it and casting it to an integer
        // is undefined.
        if (std::isnan(double_)) return 0;
        // The bounds lie just inside the std::int64_t range, because casting a double beyond it is
        // undefined.
        return static_cast<std::int64_t>(std::clamp(double_, -9.2e18, 9.2e18));
    default:
        return 0;
    }
}

std::uint64_t FormatArg::AsUnsigned() const
{
    if (kind_ == Kind::Signed) {
        const auto u = static_cast<std::uint64_t>(int_);
        // Cuts the sign extension back to the argument's own size: a 32-bit -1 prints as ffffffff
        // with %x, not as sixteen f's. Eight bytes are handled apart because a shift by 64 is
        // undefined.
        return bytes_ >= 8 ? u : (u & ((std::uint64_t(1) << (bytes_ * 8)) - 1));
    }
    if (kind_ == Kind::Unsigned || kind_ == Kind::Pointer) return uint_;
    return static_cast<std::uint64_t>(AsSigned());
}

double FormatArg::AsDouble() const
{
    switch (kind_) {
    case Kind::Double:
        return double_;
    case Kind::Signed:
        return static_cast<double>(int_);
    case Kind::Unsigned:
        return static_cast<double>(uint_);
    default:
        return 0.0;
    }
}

// The argument holds a view, so the caller's string must still be alive here. Numbers and pointers
// answer an empty text, so %s prints nothing for them.
std::u16string FormatArg::AsText() const
{
    switch (kind_) {
    case Kind::Wide:
        return std::u16string(wide_);
    case Kind::Narrow:
        return Utf8ToUtf16(narrow_);
    default:
        return {};
    }
}

namespace {

// Flags, width, precision and length modifier of one % conversion.
struct ConversionFields {
    bool left = false, plus = false, space = false, alt = false, zero = false;
    int width = 0;
    // -1 means not given, which differs from an explicit 0.
    int precision = -1;
    int shortBytes = 0;  // 2 for "h", 1 for "hh": the integer is cut to that width
};

// Appends the body filled up to the width; a longer body is not cut. The first signLength units
// stay in front of filling zeros: "-5" with width 5 becomes "-0005". Left alignment overrides the
// zero flag, and zeroAllowed false turns zeros into spaces.
void Pad(std::u16string& out, std::u16string_view body, const ConversionFields& fields, std::size_t signLength = 0,
         bool zeroAllowed = true)
{
    const auto width = static_cast<std::size_t>(std::max(fields.width, 0));
    if (body.size() >= width) {
        out += body;
        return;
    }
    const std::size_t fill = width - body.size();
    if (fields.left) {
        out += body;
        out.append(fill, u' ');
    } else if (fields.zero && zeroAllowed) {
        out += body.substr(0, signLength);
        out.append(fill, u'0');
        out += body.substr(signLength);
    } else {
        out.append(fill, u' ');
        out += body;
    }
}

// Widens unit by unit, so it suits only ASCII input such as the digits produced here.
std::u16string Ascii(std::string_view s)
{
    return std::u16string(s.begin(), s.end());
}

void FormatIntegerConversion(std::u16string& out, char16_t conv, const ConversionFields& fields, const FormatArg* arg)
{
    std::string digits;
    std::string prefix;
    if (conv == u'd' || conv == u'i') {
        std::int64_t v = arg ? arg->AsSigned() : 0;
        // The value is cut as C does for "h": 70000 with %hd gives 4464.
        if (fields.shortBytes == 2)
            v = static_cast<std::int16_t>(v);
        else if (fields.shortBytes == 1)
            v = static_cast<std::int8_t>(v);
        // Negates in unsigned arithmetic because -INT64_MIN overflows as a signed value.
        const std::uint64_t mag =
            v < 0 ? std::uint64_t(0) - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
        digits = FormatUnsigned(mag);
        if (v < 0 || fields.plus || fields.space) prefix.push_back(v < 0 ? '-' : fields.plus ? '+' : ' ');
    } else {
        std::uint64_t v = arg ? arg->AsUnsigned() : 0;
        if (fields.shortBytes == 2)
            v = static_cast<std::uint16_t>(v);
        else if (fields.shortBytes == 1)
            v = static_cast<std::uint8_t>(v);
        const int radix = conv == u'o' ? 8 : (conv == u'x' || conv == u'X') ? 16 : 10;
        digits = FormatUnsigned(v, radix, conv == u'X');
        // The prefix is kept apart from the digits so that zeros go between them: 255 with %#06x
        // gives "0x00ff". Zero gets no prefix.
        if (fields.alt && v != 0 && radix == 16) prefix = {'0', conv == u'X' ? 'X' : 'x'};
        // Runs before the precision step, so the added octal 0 counts as one of the required
        // digits.
        if (fields.alt && radix == 8 && digits[0] != '0') digits = "0" + digits;
    }
    if (fields.precision >= 0) {
        // A precision of 0 leaves the value 0 with no digits at all, though sign and padding still
        // apply.
        if (fields.precision == 0 && digits == "0") digits.clear();
        if (digits.size() < static_cast<std::size_t>(fields.precision))
            digits = std::string(static_cast<std::size_t>(fields.precision) - digits.size(), '0') + digits;
    }
    // A given precision disables zero filling: 7 with %05.3d gives two spaces and "007".
    Pad(out, Ascii(prefix + digits), fields, prefix.size(), fields.precision < 0);
}

void FormatFloatConversion(std::u16string& out, char16_t conv, const ConversionFields& fields, const FormatArg* arg)
{
    const double v = arg ? arg->AsDouble() : 0.0;
    std::string body = FormatDouble(v, static_cast<char>(conv), fields.precision);
    // The '#' flag keeps the point when no decimals follow: 3 with %#.0f gives "3.".
    if (fields.alt && (conv == u'f' || conv == u'F') && body.find('.') == std::string::npos && std::isfinite(v))
        body += '.';
    std::size_t signLength = 0;
    if (!body.empty() && body[0] == '-') {
        // FormatDouble has already written the minus, so '+' and space matter only for bodies
        // without one.
        signLength = 1;
    } else if (fields.plus || fields.space) {
        body = (fields.plus ? "+" : " ") + body;
        signLength = 1;
    }
    // For infinity and NaN this count covers letters instead of "0x", which does no harm because
    // Pad is told below not to use zeros.
    if ((conv == u'a' || conv == u'A') && body.size() >= signLength + 2) signLength += 2;  // zeros go after "0x"
    Pad(out, Ascii(body), fields, signLength, std::isfinite(v));
}

}  // namespace

std::u16string FormatText(std::u16string_view format, std::initializer_list<FormatArg> args)
{
    std::u16string out;
    out.reserve(format.size() + 16);
    const FormatArg* next = args.begin();
    const FormatArg* const end = args.end();
    // Answers null once the arguments run out; the users below turn that into 0 or an empty text.
    auto take = [&]() -> const FormatArg* { return next < end ? next++ : nullptr; };

    std::size_t i = 0;
    while (i < format.size()) {
        const char16_t c = format[i++];
        if (c != u'%') {
            out.push_back(c);
            continue;
        }
        // A '%' that ends the format is copied as it stands.
        if (i >= format.size()) {
            out.push_back(u'%');
            break;
        }
        if (format[i] == u'%') {
            out.push_back(u'%');
            ++i;
            continue;
        }
        ConversionFields fields;
        // Zeros are consumed here as flags, so the width starts at the first other digit: "%05d"
        // is the zero flag and width 5.
        for (; i < format.size(); ++i) {
            const char16_t f = format[i];
            if (f == u'-')
                fields.left = true;
            else if (f == u'+')
                fields.plus = true;
            else if (f == u' ')
                fields.space = true;
            else if (f == u'#')
                fields.alt = true;
            else if (f == u'0')
                fields.zero = true;
            else
                break;
        }
        // Reads a number or takes a '*' argument. With neither, the target becomes 0, so "%.f" has
        // precision 0.
        auto readNumber = [&](int& target) {
            if (i < format.size() && format[i] == u'*') {
                const FormatArg* a = take();
                const std::int64_t w = a ? a->AsSigned() : 0;
                // The range limits how much padding one argument can request and lets a negative
                // width be negated without overflow.
                target = static_cast<int>(std::clamp<std::int64_t>(w, -100000, 100000));
                ++i;
                return;
            }
            int n = 0;
            while (i < format.size() && format[i] >= u'0' && format[i] <= u'9') {
                // Limiting at each digit keeps the next multiplication within int however long the
                // number is.
                n = std::min(n * 10 + (format[i] - u'0'), 100000);
                ++i;
            }
            target = n;
        };
        readNumber(fields.width);
        // A negative '*' width means left alignment in that width, as in printf.
        if (fields.width < 0) {
            fields.left = true;
            fields.width = -fields.width;
        }
        if (i < format.size() && format[i] == u'.') {
            ++i;
            readNumber(fields.precision);
            if (fields.precision < 0) fields.precision = -1;
        }
        // Arguments know their own width, so length modifiers only matter
        // where they cut an integer ("h", "hh").
        while (i < format.size()) {
            const char16_t m = format[i];
            if (m == u'h') {
                // The first 'h' selects two bytes and the second changes that to one.
                fields.shortBytes = fields.shortBytes == 2 ? 1 : 2;
                ++i;
            } else if (m == u'l' || m == u'L' || m == u'q' || m == u'j' || m == u'z' || m == u't' || m == u'w') {
                ++i;
            } else if (m == u'I') {
                ++i;
                // Skips the size digits after 'I', so "%I64d" is handled as "%d"; without this the
                // '6' would be taken as the conversion letter.
                if (i + 1 < format.size() &&
                    ((format[i] == u'6' && format[i + 1] == u'4') || (format[i] == u'3' && format[i + 1] == u'2')))
                    i += 2;
            } else {
                break;
            }
        }
        // A format that ends inside a conversion writes nothing for it.
        if (i >= format.size()) break;
        const char16_t conv = format[i++];
        switch (conv) {
        case u'd':
        case u'i':
        case u'u':
        case u'o':
        case u'x':
        case u'X':
            FormatIntegerConversion(out, conv, fields, take());
            break;
        case u'f':
        case u'F':
        case u'e':
        case u'E':
        case u'g':
        case u'G':
        case u'a':
        case u'A':
            FormatFloatConversion(out, conv, fields, take());
            break;
        case u'c':
        case u'C': {
            const FormatArg* a = take();
            const auto unit = static_cast<char16_t>(a ? a->AsUnsigned() : 0);
            // A zero unit prints no character, so the text gains no terminator in its middle; the
            // padding is still written.
            Pad(out, std::u16string_view(&unit, unit ? 1 : 0), fields, 0, false);
            break;
        }
        case u's':
        case u'S': {
            const FormatArg* a = take();
            std::u16string text = a ? a->AsText() : std::u16string();
            // Precision counts UTF-16 units of the decoded text, not bytes of narrow input. The
            // length kept is the one Utf16CutPoint answers.
            if (fields.precision >= 0 && text.size() > static_cast<std::size_t>(fields.precision))
                text.resize(Utf16CutPoint(text, static_cast<std::size_t>(fields.precision)));
            Pad(out, text, fields, 0, false);
            break;
        }
        case u'p': {
            const FormatArg* a = take();
            std::string digits = FormatUnsigned(a ? a->AsUnsigned() : 0, 16, true);
            // Pointers print as 16 upper-case hex digits without "0x"; wider fields are filled
            // with spaces.
            if (digits.size() < 16) digits = std::string(16 - digits.size(), '0') + digits;
            Pad(out, Ascii(digits), fields, 0, false);
            break;
        }
        case u'n':
            // The argument is used up so that later conversions keep theirs, but nothing is stored
            // through it.
            take();
            break;
        default:  // unknown conversion: copied as written
            // No argument is taken for the unknown letter, so the next conversion receives it.
            out.push_back(u'%');
            out.push_back(conv);
            break;
        }
    }
    return out;
}

std::string FormatTextUtf8(std::string_view format, std::initializer_list<FormatArg> args)
{
    // Formatting happens in UTF-16, so width and precision count UTF-16 units here too: "é" fills
    // one column although it has two bytes.
    return Utf16ToUtf8(FormatText(Utf8ToUtf16(format), args));
}

}  // namespace vn::text
