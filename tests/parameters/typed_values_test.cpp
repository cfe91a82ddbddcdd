/*
 * Checks the conversions between typed parameter values and their text and raw-byte forms, and the
 * metadata that describes a parameter's fields. Text goes in through ParseValueText; raw bytes go
 * out through RawValueCopy and come back through FromRawValue, which falls back to an empty or
 * zero value, or ReadRawValue, which reports failure. Later tests cover blob storage, range and
 * enumeration metadata, and the fixed type of each field number.
 */
#include "parameters/MetaData.h"
#include "parameters/TypedValues.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

TEST(TypedValues, DatatypeCodes)
{
    // These numbers are written into saved value blocks, where a float record starts with 6 and an
    // int record with 8, so they must stay as they are. The 0 for int16_t is a code in its own
    // right, not a mark for no type.
    EXPECT_EQ(GetDatatype<float>(), 6);
    EXPECT_EQ(GetDatatype<CString>(), 1);
    EXPECT_EQ(GetDatatype<bool>(), 4);
    EXPECT_EQ(GetDatatype<int32_t>(), 8);
    EXPECT_EQ(GetDatatype<MpBlob>(), 10);
    EXPECT_EQ(GetDatatype<int16_t>(), 0);
    EXPECT_EQ(GetDatatype<double>(), 3);
}

TEST(TypedValues, ParseNumbers)
{
    struct Case {
        const char16_t* text;
        int32_t asInt;
        bool asBool;
    };
    // Parsing skips leading spaces and stops at the first character that is no part of the number;
    // text without a number gives 0. A bool is true when the number is not 0, so "5" reads as true
    // and "true" as false.
    const Case cases[] = {
        {u"12abc", 12, true}, {u"abc", 0, false}, {u"  -7", -7, true}, {u"5", 5, true},
        {u"true", 0, false},  {u"", 0, false},    {u"0", 0, false},    {u"99999999999", INT32_MAX, true},
    };
    for (const Case& c : cases) {
        // Both targets start at values the case does not expect, so a parse that writes nothing
        // fails the check.
        int32_t i = 1;
        bool b = !c.asBool;
        ParseValueText(c.text, i);
        ParseValueText(c.text, b);
        EXPECT_EQ(i, c.asInt) << CString(c.text).ToUtf8();
        EXPECT_EQ(b, c.asBool) << CString(c.text).ToUtf8();
    }
    int16_t s = 0;
    ParseValueText(u"65537", s);
    // 65537 is 65536 + 1: an int16_t keeps the low 16 bits, while the int32_t above stops at its
    // maximum.
    EXPECT_EQ(s, 1);
    float f = 0;
    ParseValueText(u" 2.5x", f);
    EXPECT_EQ(f, 2.5f);
    double d = 0;
    ParseValueText(u"-1e3", d);
    EXPECT_EQ(d, -1000.0);
    MpBlob blob(3, "abc");
    ParseValueText(u"text", blob);
    EXPECT_EQ(blob.GetSize(), 3);
}

TEST(TypedValues, RawForms)
{
    const CString abc(u"abc");
    EXPECT_EQ(RawValueSize(abc), 6);
    int32_t size = 0;
    // The copy is a malloc block that the caller frees; its size counts bytes without a
    // terminator, here 3 units of 2 bytes.
    void* copy = RawValueCopy(abc, size);
    ASSERT_EQ(size, 6);
    EXPECT_EQ(std::memcmp(copy, u"abc", 6), 0);
    std::free(copy);

    CString text(u"x");
    FromRawValue(u"abcd", 7, text);
    EXPECT_EQ(text, CString(u"abc"));
    FromRawValue(u"abcd", 0, text);
    EXPECT_TRUE(text.IsEmpty());
    FromRawValue(u"abcd", -4, text);
    EXPECT_TRUE(text.IsEmpty());

    MpBlob blob(2, "zz");
    FromRawValue("hello", 5, blob);
    EXPECT_EQ(blob, MpBlob(5, "hello"));
    FromRawValue("hello", -1, blob);  // a negative size gives an empty blob
    EXPECT_EQ(blob.GetSize(), 0);
    EXPECT_EQ(RawValueCopy(blob, size), nullptr);
    EXPECT_EQ(size, 0);
}

// Fixed-size raw forms: too few bytes, or none, read as 0 / false, never as
// whatever the value held before; the checked read refuses them instead and
// leaves the value alone.
TEST(TypedValues, FixedSizeRawFormsShortOrMissing)
{
    const int32_t seven = 7;
    const float half = 0.5f;
    const uint8_t on = 1;
    struct Case {
        const void* bytes;
        int32_t length;
        int32_t asInt;
        float asFloat;
        bool asBool;
        bool fourBytesRead;  // int and float read
        bool byteRead;       // bool read
    };
    // The int and float need 4 bytes but the bool just one: with 3 bytes of the value 7 the
    // numbers read 0 and the bool reads true, from a first byte of 7 in little-endian order.
    const Case cases[] = {
        {&seven, 4, 7, std::bit_cast<float>(seven), true, true, true},
        {&half, 4, std::bit_cast<int32_t>(half), 0.5f, false, true, true},  // bool reads the first byte only (0 here)
        {&on, 1, 0, 0.0f, true, false, true},
        {&seven, 3, 0, 0.0f, true, false, true},
        {&seven, 0, 0, 0.0f, false, false, false},
        {&seven, -4, 0, 0.0f, false, false, false},
        {nullptr, 4, 0, 0.0f, false, false, false},
    };
    for (const Case& c : cases) {
        int32_t i = -1;
        float f = -1.0f;
        bool b = !c.asBool;
        FromRawValue(c.bytes, c.length, i);
        FromRawValue(c.bytes, c.length, f);
        FromRawValue(c.bytes, c.length, b);
        EXPECT_EQ(i, c.asInt) << c.length;
        EXPECT_EQ(f, c.asFloat) << c.length;
        EXPECT_EQ(b, c.asBool) << c.length;

        // The targets are reset because the first pass overwrote them; after a refused read these
        // values must still be there.
        i = -1;
        f = -1.0f;
        b = !c.asBool;
        EXPECT_EQ(ReadRawValue(c.bytes, c.length, i), c.fourBytesRead) << c.length;
        EXPECT_EQ(ReadRawValue(c.bytes, c.length, f), c.fourBytesRead) << c.length;
        EXPECT_EQ(ReadRawValue(c.bytes, c.length, b), c.byteRead) << c.length;
        EXPECT_EQ(i, c.fourBytesRead ? c.asInt : -1) << c.length;
        EXPECT_EQ(f, c.fourBytesRead ? c.asFloat : -1.0f) << c.length;
        EXPECT_EQ(b, c.byteRead ? c.asBool : !c.asBool) << c.length;
    }
}

TEST(TypedValues, FloatValueToText)
{
    const float x = 1.5f;
    EXPECT_EQ(FloatValueToText(DT_FLOAT, &x), CString(u"1.500000"));
    EXPECT_EQ(FloatValueToText(DT_INT, &x), CString(u"??UNT??"));
    // The largest float has 39 digits before the point: far more than a
    // 30-character buffer holds. The whole text comes back.
    const float big = FLT_MAX;
    const CString text = FloatValueToText(DT_FLOAT, &big);
    // 39 digits, then the point and six decimals.
    EXPECT_EQ(text.GetLength(), 39 + 7);
    EXPECT_EQ(text.Left(9), CString(u"340282346"));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(FloatValueToText(DT_FLOAT, &nan), CString(u"nan"));
}

}  // namespace

namespace {

TEST(TypedValues, BlobAssignReusesOrReallocates)
{
    MpBlob blob(3, "abc");
    const uint8_t* array = blob.GetData();
    const MpBlob other(3, "xyz");
    blob = other;
    EXPECT_EQ(blob.GetData(), array);  // same size: the array is kept, only the bytes change
    EXPECT_EQ(blob, MpBlob(3, "xyz"));
    blob.Assign(5, "12345");
    EXPECT_EQ(blob.GetSize(), 5);
    EXPECT_EQ(std::memcmp(blob.GetData(), "12345", 5), 0);
    MpBlob empty;
    empty.Assign(0, "q");
    EXPECT_EQ(empty.GetData(), nullptr);
    empty.Assign(-3, "q");
    EXPECT_EQ(empty.GetSize(), 0);
    EXPECT_EQ(MpBlob(), MpBlob(0, "zz"));
    EXPECT_NE(MpBlob(1, "a"), MpBlob(1, "b"));
}

TEST(TypedValues, MetadataFieldTypes)
{
    int32_t type = 99;
    EXPECT_EQ(MetaData_none().GetFieldType(FT_ENUM_LIST, type), -1);
    // The 99 shows whether type was written: here it becomes 0 although the call fails, while the
    // enum metadata below fails and leaves it alone.
    EXPECT_EQ(type, 0);
    type = 99;
    EXPECT_EQ(MetaData_enum().GetFieldType(FT_FILE_EXTENSION, type), -1);
    EXPECT_EQ(type, 99);
    EXPECT_EQ(MetaData_enum().GetFieldType(FT_ENUM_LIST, type), 0);
    EXPECT_EQ(type, DT_STRING);
    type = 99;
    EXPECT_EQ(MetaData_filename().GetFieldType(FT_ENUM_LIST, type), 0);
    EXPECT_EQ(type, DT_STRING);
    EXPECT_EQ(MetaData_ranged<float>().GetFieldType(FT_RANGE_MINIMUM, type), 0);
    EXPECT_EQ(type, DT_FLOAT);
}

// A range end written as raw bytes: only fields 5 and 6, only from 4 bytes.
TEST(TypedValues, RangeEndsFromRawBytes)
{
    const float end = 2.5f;
    struct Case {
        int32_t field;
        const void* data;
        int32_t size;
        bool applied;
        float minimum, maximum;
    };
    const Case cases[] = {
        {FT_RANGE_MINIMUM, &end, 4, true, 2.5f, 10.0f},  {FT_RANGE_MAXIMUM, &end, 4, true, 0.0f, 2.5f},
        {FT_RANGE_MAXIMUM, &end, 3, false, 0.0f, 10.0f}, {FT_RANGE_MINIMUM, nullptr, 4, false, 0.0f, 10.0f},
        {FT_ENUM_LIST, &end, 4, false, 0.0f, 10.0f},
    };
    for (const Case& c : cases) {
        MetaData_ranged<float> meta;
        EXPECT_EQ(meta.SetFieldRaw(c.field, c.data, c.size), c.applied) << c.field << " " << c.size;
        EXPECT_EQ(meta.GetMinimum(), c.minimum);
        EXPECT_EQ(meta.GetMaximum(), c.maximum);
    }
}

TEST(TypedValues, EnumMetadata)
{
    MetaData_enum meta;
    // An entry without a number takes the previous one plus 1, so Mid is 2.
    meta.SetEnumList(u"Off=1,Mid,On=5");
    EXPECT_EQ(meta.GetMinimum(), 1);
    EXPECT_EQ(meta.GetMaximum(), 5);
    int32_t value = 0;
    EXPECT_TRUE(meta.NormalizedToValue(1.0f, value));
    EXPECT_EQ(value, 5);
    // Normalizing goes by place in the list, not by value: Mid is entry 1 of 0 to 2, so 1 / 2 =
    // 0.5, where the range 1 to 5 would give 0.25. A value outside the list gives 0.
    EXPECT_EQ(meta.ValueToNormalized(2), 0.5f);
    EXPECT_EQ(meta.ValueToNormalized(3), 0.0f);
    void* data = nullptr;
    int32_t size = 0;
    meta.GetFieldRaw(FT_ENUM_LIST, data, size);
    // 14 characters of 2 bytes.
    EXPECT_EQ(size, 28);
    std::free(data);
    meta.SetFieldRaw(FT_ENUM_LIST, u"a,b", 5);  // an odd byte is dropped
    EXPECT_EQ(meta.GetEnumListW(), u"a,");
}

}  // namespace

#include "parameters/ParameterField.h"

namespace {

TEST(ParameterFieldTypes, FixedDatatypesAndSizes)
{
    struct Case {
        int32_t field, datatype, size;
    };
    // A datatype of -1 means the field number alone fixes no type, as for the range ends 5 and 6,
    // which follow the metadata's value type; numbers such as 17 and -1 give the same. Text has
    // size -1 because its length varies, except field 8, which reports 0.
    const Case cases[] = {
        {0, -1, -1}, {1, 1, -1}, {2, 1, -1}, {3, 1, -1},   {4, 8, 4},    {5, -1, -1}, {6, -1, -1},
        {7, 1, -1},  {8, 1, 0},  {9, 4, 1},  {10, 4, 1},   {11, 8, 4},   {12, 1, -1}, {13, -1, -1},
        {14, 4, 1},  {15, 6, 4}, {16, 4, 1}, {17, -1, -1}, {-1, -1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParameterFieldDatatype(c.field), c.datatype) << c.field;
        EXPECT_EQ(ParameterFieldSize(c.field), c.size) << c.field;
    }
}

}  // namespace
