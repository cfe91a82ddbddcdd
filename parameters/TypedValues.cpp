/*
 * Converts pin and parameter values from text to typed values, from typed values to raw bytes, and
 * back. Text passes through View, so a null pointer reads like empty text. Raw bytes are copied in
 * the machine's own byte order, and the readers check pointer and length before they copy. The
 * bool, int and float forms of FromRawValue set a default and then call ReadRawValue, so a short
 * buffer gives zero there, while ReadRawValue alone keeps the old value.
 */
#include "parameters/TypedValues.h"

#include "platform/text/NumberText.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

std::u16string_view View(const char16_t* text)
{
    // A string view built from a null pointer would search for the terminator through it, so null
    // becomes an empty view.
    return text ? std::u16string_view(text) : std::u16string_view();
}

}  // namespace

void ParseValueText(const char16_t* text, int32_t& value)
{
    value = vn::text::ParseLong32(View(text), 10);
}

void ParseValueText(const char16_t* text, int16_t& value)
{
    // Out-of-range numbers wrap instead of being clamped: 65535 becomes -1 and 65536 becomes 0.
    value = static_cast<int16_t>(static_cast<uint16_t>(vn::text::ParseLong32(View(text), 10) & 0xFFFF));
}

void ParseValueText(const char16_t* text, bool& value)
{
    // "2" and "-1" both give true; the word "true" holds no number, reads as 0 and gives false.
    value = vn::text::ParseLong32(View(text), 10) != 0;
}

void ParseValueText(const char16_t* text, float& value)
{
    value = static_cast<float>(vn::text::ParseDouble(View(text)));
}

void ParseValueText(const char16_t* text, double& value)
{
    value = vn::text::ParseDouble(View(text));
}

void ParseValueText(const char16_t* text, CString& value)
{
    value = CString(text);
}

void ParseValueText(const char16_t*, MpBlob&) {}

int32_t RawValueSize(const CString& value)
{
    // GetLength counts UTF-16 units of two bytes each, so "abc" gives 6.
    return value.GetLength() * 2;
}

int32_t RawValueSize(const char16_t* value)
{
    return static_cast<int32_t>(View(value).size() * 2);
}

int32_t RawValueSize(const MpBlob& value)
{
    return value.GetSize() > 0 ? value.GetSize() : 0;
}

void* RawValueCopy(const void* bytes, int32_t size)
{
    // Null here means there was nothing to copy; running out of memory throws instead, so callers
    // can tell the two apart.
    if (size <= 0 || bytes == nullptr) return nullptr;
    void* copy = std::malloc(static_cast<size_t>(size));
    if (copy == nullptr) throw std::bad_alloc();
    std::memcpy(copy, bytes, static_cast<size_t>(size));
    return copy;
}

void* RawValueCopy(const CString& value, int32_t& size)
{
    size = RawValueSize(value);
    return RawValueCopy(value.GetString(), size);
}

void* RawValueCopy(const std::u16string& value, int32_t& size)
{
    size = static_cast<int32_t>(value.size() * 2);
    return RawValueCopy(value.data(), size);
}

void* RawValueCopy(const MpBlob& value, int32_t& size)
{
    size = RawValueSize(value);
    return RawValueCopy(value.GetData(), size);
}

std::vector<uint8_t> ValueToRaw(bool value)
{
    return {static_cast<uint8_t>(value ? 1 : 0)};
}

std::vector<uint8_t> ValueToRaw(int32_t value)
{
    std::vector<uint8_t> bytes(4);
    std::memcpy(bytes.data(), &value, 4);
    return bytes;
}

std::vector<uint8_t> ValueToRaw(float value)
{
    std::vector<uint8_t> bytes(4);
    std::memcpy(bytes.data(), &value, 4);
    return bytes;
}

std::vector<uint8_t> ValueToRaw(const CString& value)
{
    const auto* p = reinterpret_cast<const uint8_t*>(value.GetString());
    return std::vector<uint8_t>(p, p + static_cast<size_t>(value.GetLength()) * 2);
}

std::vector<uint8_t> ValueToRaw(const MpBlob& value)
{
    // The pointer range below needs a real start and an end that does not lie before it.
    if (value.GetSize() <= 0 || value.GetData() == nullptr) return {};
    return std::vector<uint8_t>(value.GetData(), value.GetData() + value.GetSize());
}

namespace {
template <typename T>
bool ReadFourBytes(const void* bytes, int32_t length, T& value)
{
    // The copy is fixed at four bytes: a smaller T would be overrun and a larger one only partly
    // filled.
    static_assert(sizeof(T) == 4);
    if (bytes == nullptr || length < 4) return false;
    // Copied rather than read through a cast pointer, because the bytes need not be aligned for T.
    std::memcpy(&value, bytes, 4);
    return true;
}
}  // namespace

bool ReadRawValue(const void* bytes, int32_t length, bool& value)
{
    if (bytes == nullptr || length < 1) return false;
    // Read as a number, since a bool object may not hold a byte other than 0 or 1; a byte of 2
    // gives true.
    value = *static_cast<const uint8_t*>(bytes) != 0;
    return true;
}

bool ReadRawValue(const void* bytes, int32_t length, int32_t& value)
{
    return ReadFourBytes(bytes, length, value);
}

bool ReadRawValue(const void* bytes, int32_t length, float& value)
{
    return ReadFourBytes(bytes, length, value);
}

void FromRawValue(const void* bytes, int32_t length, bool& value)
{
    value = false;
    // The answer can be ignored: on failure the default set above stays in place.
    ReadRawValue(bytes, length, value);
}

void FromRawValue(const void* bytes, int32_t length, int32_t& value)
{
    value = 0;
    ReadRawValue(bytes, length, value);
}

void FromRawValue(const void* bytes, int32_t length, float& value)
{
    value = 0.0f;
    ReadRawValue(bytes, length, value);
}

void FromRawValue(const void* bytes, int32_t length, double& value)
{
    value = 0.0;
    if (bytes && length >= static_cast<int32_t>(sizeof value)) std::memcpy(&value, bytes, sizeof value);
}

void FromRawValue(const void* bytes, int32_t length, std::u16string& value)
{
    value.clear();
    if (length <= 0 || bytes == nullptr) return;
    // Seven bytes give three units, and the copy below then takes six bytes, so the odd one is
    // never read.
    value.resize(static_cast<size_t>(length / 2));
    std::memcpy(value.data(), bytes, value.size() * 2);
}

void FromRawValue(const void* bytes, int32_t length, CString& value)
{
    std::u16string text;
    FromRawValue(bytes, length, text);
    value = CString(std::move(text));
}

void FromRawValue(const void* bytes, int32_t length, MpBlob& value)
{
    value.Assign(0, nullptr);
    if (length > 0 && bytes != nullptr) value.Assign(length, bytes);
}

CString FloatValueToText(int32_t datatype, const void* value)
{
    if (datatype != DT_FLOAT || value == nullptr) return CString(u"??UNT??");
    float f;
    std::memcpy(&f, value, sizeof f);
    // The result has six decimals: 0.5 gives "0.500000".
    return CString(vn::text::FormatDouble(f, 'f', 6));
}

std::u16string ToU16(const CString& text)
{
    return text.str();
}

CString ToCString(const std::u16string& text)
{
    return CString(text);
}
