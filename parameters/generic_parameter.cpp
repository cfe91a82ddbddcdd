/*
 * Derives a 0..1 position, the text of such a position and a display text from one value text,
 * choosing by datatype. SetNormalized goes the other way for enumerations and booleans and stores
 * through SetValueText. Nothing is cached: a getter that needs the value asks GetValueText again.
 */
#include "parameters/generic_parameter.h"

#include <algorithm>
#include <cmath>

#include "document/EnumList.h"
#include "document/NumberConversion.h"

namespace {

// The value text read as wcstol(base 10) with the 32-bit long range.
int ValueAsInt(const CString& text)
{
    return StringToInt(text, 10);
}

}  // namespace

generic_parameter::~generic_parameter()
{
    NotifyUntilEmpty(NOTIFY_GONE);
}

float generic_parameter::GetNormalized()
{
    switch (GetDatatype()) {
    case DT_ENUM:
        return EnumValueToNormalized(GetEnumList(), ValueAsInt(GetValueText()));
    case DT_DOUBLE:
        // A value text of 5 gives 0.5. The result is not limited to 0..1: 12 gives 1.2.
        return static_cast<float>(StringToDouble(GetValueText()) * 0.1);
    case DT_BOOL:
        return GetValueText() == u"1" ? 1.0f : 0.0f;
    default:
        return 0.0f;
    }
}

void generic_parameter::SetNormalized(float normalized)
{
    switch (GetDatatype()) {
    case DT_ENUM: {
        // NaN has to stop here: std::clamp would pass it through, and converting it to int is
        // undefined.
        if (std::isnan(normalized)) return;
        it_enum_list it(GetEnumList());
        const int count = it.Count();
        if (count == 0) return;
        // The small subtraction puts 1.0 in the last entry: with 4 entries, 3.99999 floors to 3.
        // With 512 entries it is lost in float rounding, the floor is 512, and the clamp brings it
        // back to 511.
        const float position = std::floor((static_cast<float>(count) - 0.00001f) * normalized);
        // Kept inside the list: a position outside would have no entry.
        const int index = static_cast<int>(std::clamp(position, 0.0f, static_cast<float>(count - 1)));
        if (it.FindIndex(index)) SetValueText(IntToString(it.Current()->value));
        break;
    }
    case DT_BOOL:
        SetValueText(normalized > 0.5f ? CString(u"1") : CString(u"0"));
        break;
    default:
        break;
    }
}

CString generic_parameter::NormalizedToText(float normalized)
{
    switch (GetDatatype()) {
    case DT_ENUM: {
        it_enum_list it(GetEnumList());
        const int count = it.Count();
        const double position = static_cast<double>(count) * normalized;
        // Written as a negated test so that NaN is refused along with negatives. Comparing with
        // count before the cast keeps a huge position from overflowing int. For 3 entries, 0.5
        // gives 1.5 and so entry 1.
        if (count == 0 || !(position >= 0.0)) return CString();
        const int index = position >= count ? count - 1 : std::min(static_cast<int>(position), count - 1);
        return it.FindIndex(index) ? it.Current()->text : CString();
    }
    case DT_BOOL:
        return normalized > 0.5f ? CString(u"true") : CString(u"false");
    default:
        return GetValueText();
    }
}

CString generic_parameter::GetDisplayText()
{
    switch (GetDatatype()) {
    case DT_ENUM:
        return EnumValueToText(GetEnumList(), ValueAsInt(GetValueText()));
    case DT_BOOL:
        return GetValueText() == u"1" ? CString(u"true") : CString(u"false");
    default:
        return GetValueText();
    }
}

int generic_parameter::GetEnumMinimum()
{
    return EnumListFirstValue(GetEnumList());
}

int generic_parameter::GetEnumMaximum()
{
    return EnumListLastValue(GetEnumList());
}
