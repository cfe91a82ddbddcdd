/*
 * Keeps the text of an enumeration list or a file extension and moves it to and from raw field
 * bytes. Each way of setting the list ends in SetEnumListW, which runs the change hook only for a
 * new text. Range ends and normalised positions are worked out from the list text on each call, so
 * they follow the current list.
 */
#include "parameters/MetaData.h"

#include "document/EnumList.h"
#include "parameters/TypedValues.h"
#include "platform/text/CString.h"

CString MetaData_enum::GetEnumList() const
{
    return CString(m_list);
}

int32_t MetaData_enum::SetEnumListW(const std::u16string& list)
{
    if (list == m_list) return 0;
    m_list = list;
    OnMetaDataChanged();
    return 0;
}

int32_t MetaData_enum::GetFieldType(int32_t field, int32_t& type) const
{
    if (field != FT_ENUM_LIST) return -1;
    type = DT_STRING;
    return 0;
}

void MetaData_enum::SetEnumList(const CString& list)
{
    SetEnumListW(list.str());
}

// A null pointer stores an empty list.
void MetaData_enum::SetEnumList(const char16_t* list)
{
    SetEnumListW(list ? std::u16string(list) : std::u16string());
}

void MetaData_enum::GetFieldRaw(int32_t field, void*& data, int32_t& size) const
{
    // Another field leaves data and size untouched, so the caller must initialise both.
    if (field == FT_ENUM_LIST) data = RawValueCopy(m_list, size);
}

void MetaData_enum::SetFieldRaw(int32_t field, const void* data, int32_t size)
{
    if (field != FT_ENUM_LIST) return;
    std::u16string list;
    FromRawValue(data, size, list);
    SetEnumListW(list);
}

// Answers true whatever x is, so the caller has to stop a NaN first, as
// PatchParameter::SetNormalized does with ClampNormalized.
bool MetaData_enum::NormalizedToValue(float x, int32_t& value) const
{
    value = NormalizedToEnumValue(GetEnumList(), x);
    return true;
}

float MetaData_enum::ValueToNormalized(int32_t value) const
{
    return static_cast<float>(EnumValueToNormalized(GetEnumList(), value));
}

int32_t MetaData_enum::GetMinimum() const
{
    return EnumListFirstValue(GetEnumList());
}

int32_t MetaData_enum::GetMaximum() const
{
    return EnumListLastValue(GetEnumList());
}

void MetaData_filename::GetFieldRaw(int32_t field, void*& data, int32_t& size) const
{
    if (field == FT_FILE_EXTENSION) data = RawValueCopy(m_extension, size);
}

void MetaData_filename::SetFieldRaw(int32_t field, const void* data, int32_t size)
{
    if (field != FT_FILE_EXTENSION) return;
    std::u16string extension;
    FromRawValue(data, size, extension);
    SetFileExtension(extension);
}
