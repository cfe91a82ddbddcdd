#pragma once
// printf-style formatting into UTF-16, independent of the process locale.
// Arguments are captured with their types, so a mismatch between a
// conversion and its argument is converted sensibly rather than read as
// garbage, and a missing argument formats as 0 or an empty text. A %s takes
// a string of either width (UTF-8 narrow text is decoded); %hs, %ls, %S are
// accepted as synonyms. %n is ignored. Any thread.

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

namespace vn::text {

class FormatArg {
public:
    enum class Kind { Signed, Unsigned, Double, Wide, Narrow, Pointer };

    template <class T>
    requires(std::is_integral_v<T> || std::is_enum_v<T>) FormatArg(T v)
    {
        using U = typename std::conditional_t<std::is_enum_v<T>, std::underlying_type<T>, std::type_identity<T>>::type;
        if constexpr (std::is_same_v<U, bool>) {
            kind_ = Kind::Signed;
            int_ = v ? 1 : 0;
        } else if constexpr (std::is_signed_v<U>) {
            kind_ = Kind::Signed;
            int_ = static_cast<std::int64_t>(static_cast<U>(v));
        } else {
            kind_ = Kind::Unsigned;
            uint_ = static_cast<std::uint64_t>(static_cast<U>(v));
        }
        bytes_ = sizeof(U);
    }
    FormatArg(float v) : kind_(Kind::Double), double_(v) {}
    FormatArg(double v) : kind_(Kind::Double), double_(v) {}
    FormatArg(long double v) : kind_(Kind::Double), double_(static_cast<double>(v)) {}
    FormatArg(const char16_t* s) : kind_(Kind::Wide), wide_(s ? std::u16string_view(s) : std::u16string_view(u"(null)"))
    {}
    FormatArg(std::u16string_view s) : kind_(Kind::Wide), wide_(s) {}
    FormatArg(const std::u16string& s) : kind_(Kind::Wide), wide_(s) {}
    FormatArg(const char* s) : kind_(Kind::Narrow), narrow_(s ? std::string_view(s) : std::string_view("(null)")) {}
    FormatArg(std::string_view s) : kind_(Kind::Narrow), narrow_(s) {}
    FormatArg(const std::string& s) : kind_(Kind::Narrow), narrow_(s) {}
    FormatArg(const void* p) : kind_(Kind::Pointer), uint_(reinterpret_cast<std::uintptr_t>(p)), bytes_(sizeof(void*))
    {}
    // Any type with a UTF-16 view (CString).
    template <class T>
    requires requires(const T& t)
    {
        {
            t.view()
            } -> std::convertible_to<std::u16string_view>;
    }
    FormatArg(const T& t) : kind_(Kind::Wide), wide_(t.view()) {}

    Kind kind() const { return kind_; }
    std::int64_t AsSigned() const;
    std::uint64_t AsUnsigned() const;  // reduced to the argument's own width
    double AsDouble() const;
    std::u16string AsText() const;
    int bytes() const { return bytes_; }

private:
    Kind kind_ = Kind::Signed;
    std::int64_t int_ = 0;
    std::uint64_t uint_ = 0;
    double double_ = 0.0;
    std::u16string_view wide_;
    std::string_view narrow_;
    int bytes_ = 8;
};

std::u16string FormatText(std::u16string_view format, std::initializer_list<FormatArg> args);

template <class... Args>
std::u16string FormatUtf16(std::u16string_view format, const Args&... args)
{
    return FormatText(format, {FormatArg(args)...});
}

// Narrow (UTF-8) format and result.
std::string FormatTextUtf8(std::string_view format, std::initializer_list<FormatArg> args);

template <class... Args>
std::string FormatUtf8(std::string_view format, const Args&... args)
{
    return FormatTextUtf8(format, {FormatArg(args)...});
}

}  // namespace vn::text
