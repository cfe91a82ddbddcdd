#pragma once
// A line of UTF-16 text built in place, without allocation: what the audio
// thread formats for a panel console. Text beyond the capacity is cut.
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

template <size_t N>
class FixedText {
public:
    void Clear() noexcept { size_ = 0; }
    size_t Size() const noexcept { return size_; }
    std::u16string_view View() const noexcept { return {chars_.data(), size_}; }

    FixedText& Append(char16_t c) noexcept
    {
        if (size_ < N) chars_[size_++] = c;
        return *this;
    }
    FixedText& Append(std::u16string_view text) noexcept
    {
        for (char16_t c : text) Append(c);
        return *this;
    }
    FixedText& Spaces(size_t n) noexcept
    {
        for (size_t i = 0; i < n; ++i) Append(u' ');
        return *this;
    }
    // printf's %*d (pad with spaces to width), %0*d (zero_pad) and %.*d
    // (digits: at least that many digits, zeros in front, sign outside).
    FixedText& Decimal(int64_t value, size_t width = 0, bool zero_pad = false, size_t digits = 1) noexcept
    {
        char16_t buffer[24];
        size_t n = 0;
        const bool negative = value < 0;
        uint64_t v = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
        do {
            buffer[n++] = static_cast<char16_t>(u'0' + v % 10);
            v /= 10;
        } while (v > 0);
        while (n < digits) buffer[n++] = u'0';
        const size_t length = n + (negative ? 1 : 0);
        if (!zero_pad && length < width) Spaces(width - length);
        if (negative) Append(u'-');
        if (zero_pad)
            for (size_t i = length; i < width; ++i) Append(u'0');
        while (n > 0) Append(buffer[--n]);
        return *this;
    }
    // printf's %x / %X, padded with zeros to width.
    FixedText& Hex(uint32_t value, size_t width = 0, bool upper = false) noexcept
    {
        const char16_t* digits = upper ? u"0123456789ABCDEF" : u"0123456789abcdef";
        char16_t buffer[8];
        size_t n = 0;
        do {
            buffer[n++] = digits[value & 0xF];
            value >>= 4;
        } while (value > 0);
        while (n < width) buffer[n++] = u'0';
        while (n > 0) Append(buffer[--n]);
        return *this;
    }
    // printf's %.3f for values of moderate size: halves go to the even
    // neighbour, as printf rounds an exact binary value.
    FixedText& Fixed3(double value) noexcept
    {
        const bool negative = std::signbit(value);
        const double magnitude = std::fabs(value);
        const auto thousandths = static_cast<int64_t>(std::nearbyint(magnitude * 1000.0));
        if (negative) Append(u'-');
        Decimal(thousandths / 1000);
        Append(u'.');
        Decimal(thousandths % 1000, 3, true);
        return *this;
    }

private:
    std::array<char16_t, N> chars_{};
    size_t size_ = 0;
};
