#pragma once
// The value types of pins, variables and patch parameters, and the three
// conversions every layer above uses: text to value, value to raw bytes, raw
// bytes to value. Raw forms: bool 1 byte, int and enumeration 4, float 4,
// double 8, text its UTF-16 units without terminator, blob its bytes.

#include "engine/PinTypes.h"
#include "platform/text/CString.h"

#include <cstdint>
#include <string>
#include <vector>

template <typename T>
constexpr int32_t GetDatatype();
template <>
constexpr int32_t GetDatatype<float>()
{
    return DT_FLOAT;
}
template <>
constexpr int32_t GetDatatype<double>()
{
    return DT_DOUBLE;
}
template <>
constexpr int32_t GetDatatype<bool>()
{
    return DT_BOOL;
}
template <>
constexpr int32_t GetDatatype<int32_t>()
{
    return DT_INT;
}
template <>
constexpr int32_t GetDatatype<int16_t>()
{
    return DT_ENUM;
}
template <>
constexpr int32_t GetDatatype<CString>()
{
    return DT_STRING;
}
template <>
constexpr int32_t GetDatatype<MpBlob>()
{
    return DT_BLOB;
}
constexpr int32_t GetTextDatatype()
{
    return DT_STRING;
}

// Text to value. Numbers read as the C library's wide wcstol (base 10) and
// wcstod do in the "C" locale: leading blanks and a sign allowed, reading
// stops at the first character that does not fit, no number gives 0. int
// keeps the 32-bit range; short keeps the low 16 bits; bool is true when the
// number is not 0. A blob has no text form: the output is left unchanged.
void ParseValueText(const char16_t* text, int32_t& value);
void ParseValueText(const char16_t* text, int16_t& value);
void ParseValueText(const char16_t* text, bool& value);
void ParseValueText(const char16_t* text, float& value);
void ParseValueText(const char16_t* text, double& value);
void ParseValueText(const char16_t* text, CString& value);
void ParseValueText(const char16_t* text, MpBlob& value);

// Byte length of the raw form.
int32_t RawValueSize(const CString& value);
int32_t RawValueSize(const char16_t* value);
int32_t RawValueSize(const MpBlob& value);

// A malloc'd copy of the raw form (the caller frees it with free); null for
// an empty value. The byte length is given back through size.
void* RawValueCopy(const CString& value, int32_t& size);
void* RawValueCopy(const std::u16string& value, int32_t& size);
void* RawValueCopy(const MpBlob& value, int32_t& size);
void* RawValueCopy(const void* bytes, int32_t size);

// Value to its raw form.
std::vector<uint8_t> ValueToRaw(bool value);
std::vector<uint8_t> ValueToRaw(int32_t value);
std::vector<uint8_t> ValueToRaw(float value);
std::vector<uint8_t> ValueToRaw(const CString& value);
std::vector<uint8_t> ValueToRaw(const MpBlob& value);

// Raw bytes to a fixed-size value when there are enough of them; fewer bytes
// than its raw form (or none) answer false and leave the value unchanged.
bool ReadRawValue(const void* bytes, int32_t length, bool& value);
bool ReadRawValue(const void* bytes, int32_t length, int32_t& value);
bool ReadRawValue(const void* bytes, int32_t length, float& value);

// Raw bytes to value. A fixed-size value given fewer bytes than its raw form
// (or none) reads as 0 / false. Text takes length / 2 units (an odd trailing
// byte is ignored; a length of 0 or less gives empty text); a blob is cleared
// and given the bytes (a length of 0 or less gives an empty blob).
void FromRawValue(const void* bytes, int32_t length, bool& value);
void FromRawValue(const void* bytes, int32_t length, int32_t& value);
void FromRawValue(const void* bytes, int32_t length, float& value);
void FromRawValue(const void* bytes, int32_t length, double& value);
void FromRawValue(const void* bytes, int32_t length, CString& value);
void FromRawValue(const void* bytes, int32_t length, std::u16string& value);
void FromRawValue(const void* bytes, int32_t length, MpBlob& value);

// Datatype 6: the float as "%f" (locale-independent, never truncated, so no
// magnitude can overrun anything); any other datatype: "??UNT??".
CString FloatValueToText(int32_t datatype, const void* value);

// Conversions between the two wide string forms.
std::u16string ToU16(const CString& text);
CString ToCString(const std::u16string& text);
