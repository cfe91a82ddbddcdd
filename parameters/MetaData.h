#pragma once
// Metadata policies carried beside a typed value: none, a numeric range, an
// enumeration list, a file extension. Fields are addressed with the
// ParameterField codes 5 RangeMinimum, 6 RangeMaximum, 7 EnumList,
// 8 FileExtension. GUI thread only.

#include "engine/PinTypes.h"
#include "parameters/ParameterField.h"
#include "platform/text/CString.h"

#include <cstdint>
#include <cstring>
#include <string>

class MetaData_none {
public:
    virtual ~MetaData_none() = default;
    // No field: writes 0 and answers -1.
    virtual int32_t GetFieldType(int32_t, int32_t& type) const
    {
        type = 0;
        return -1;
    }
    void GetFieldRaw(int32_t, void*&, int32_t&) const {}
    void SetFieldRaw(int32_t, const void*, int32_t) {}
    static float ValueToNormalized(bool value) { return value ? 1.0f : 0.0f; }
};

template <typename T>
class MetaData_ranged {
public:
    virtual ~MetaData_ranged() = default;
    // Change hook; the owning variable overrides it.
    virtual void OnMetaDataChanged() {}
    // Answers 0 with type 6 for whatever field it is asked about.
    virtual int32_t GetFieldType(int32_t, int32_t& type) const
    {
        type = DT_FLOAT;
        return 0;
    }

    T GetMaximum() const { return m_maximum; }
    T GetMinimum() const { return m_minimum; }
    void SetRange(T minimum, T maximum)
    {
        m_minimum = minimum;
        m_maximum = maximum;
        OnMetaDataChanged();
    }
    // The same without the change hook: nobody is told.
    void StoreRange(T minimum, T maximum)
    {
        m_minimum = minimum;
        m_maximum = maximum;
    }
    // Field 5 or 6 from its 4 raw bytes: that end of the range. Another
    // field, or fewer bytes, changes nothing and answers false.
    bool SetFieldRaw(int32_t field, const void* data, int32_t size)
    {
        if ((field != FT_RANGE_MINIMUM && field != FT_RANGE_MAXIMUM) || data == nullptr || size < 4) return false;
        static_assert(sizeof(T) == 4);
        T end{};
        std::memcpy(&end, data, 4);
        if (field == FT_RANGE_MINIMUM)
            SetRange(end, m_maximum);
        else
            SetRange(m_minimum, end);
        return true;
    }

protected:
    T m_maximum = static_cast<T>(10);
    T m_minimum = static_cast<T>(0);
};

class MetaData_enum {
public:
    virtual ~MetaData_enum() = default;
    virtual std::u16string GetEnumListW() const { return m_list; }
    virtual CString GetEnumList() const;
    // Stores the list and runs the change hook, unless it equals the stored
    // one (then nothing happens and the answer is 0).
    virtual int32_t SetEnumListW(const std::u16string& list);
    virtual void OnMetaDataChanged() {}
    // Field 7: type 1, answer 0; any other field answers -1.
    virtual int32_t GetFieldType(int32_t field, int32_t& type) const;

    void SetEnumList(const CString& list);
    void SetEnumList(const char16_t* list);

    // Field 7: a malloc'd copy of the list's UTF-16 units (caller frees).
    void GetFieldRaw(int32_t field, void*& data, int32_t& size) const;
    void SetFieldRaw(int32_t field, const void* data, int32_t size);

    bool NormalizedToValue(float x, int32_t& value) const;
    float ValueToNormalized(int32_t value) const;
    int32_t GetMinimum() const;
    int32_t GetMaximum() const;

protected:
    std::u16string m_list;
};

class MetaData_filename {
public:
    virtual ~MetaData_filename() = default;
    virtual std::u16string GetFileExtension() const { return m_extension; }
    virtual void OnMetaDataChanged() {}
    // Answers 0 with type 1 for whatever field it is asked about.
    virtual int32_t GetFieldType(int32_t, int32_t& type) const
    {
        type = DT_STRING;
        return 0;
    }

    // Stores the extension and runs the change hook every time.
    void SetFileExtension(const std::u16string& extension)
    {
        m_extension = extension;
        OnMetaDataChanged();
    }

    void GetFieldRaw(int32_t field, void*& data, int32_t& size) const;
    void SetFieldRaw(int32_t field, const void* data, int32_t size);

protected:
    std::u16string m_extension;
};
