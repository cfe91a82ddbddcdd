/*
 * Turns the raw bytes held in the rows of PatchParameter_base into typed values and back, with the
 * branches chosen at compile time from the value type and the metadata policy. Normalised
 * positions become a value and go through SetValue to the base's SetField. Field writes for the
 * default or the metadata arrive in SetTypedField, which updates the member and, for metadata,
 * calls SendMetaData to post the new state to the audio side. The member bodies are compiled here
 * only, for the pairings instantiated at the end.
 */
#include "parameters/PatchParameter.h"

#include "document/EnumList.h"
#include "document/NumberConversion.h"
#include "document/ProjectFileVersion.h"
#include "engine/my_output_stream.h"
#include "parameters/DspMessage.h"
#include "parameters/NormalizedValue.h"
#include "platform/mfc/CArchive.h"

#include <algorithm>
#include <cmath>

namespace {

// True for both numeric ranges, so integer and float parameters share one branch wherever only the
// range ends matter.
template <typename M>
constexpr bool kRanged = std::is_same_v<M, MetaData_ranged<int32_t>> || std::is_same_v<M, MetaData_ranged<float>>;

}  // namespace

// Patch -1 is replaced by the effective patch before the bounds test, so the test covers both
// cases. A missing row or a patch outside it gives the Default instead of reading past the row.
template <typename T, typename M>
T PatchParameter<T, M>::GetValue(int32_t voice, int32_t patch) const
{
    const PatchStorageBase* row = GetRow(voice);
    const int32_t p = patch == -1 ? EffectivePatch() : patch;
    if (row == nullptr || p < 0 || p >= row->GetPatchCount()) return m_default;
    T value{};
    FromRawValue(row->GetData(p), row->GetSize(p), value);
    return value;
}

template <typename T, typename M>
void PatchParameter<T, M>::Serialize(CArchive& ar)
{
    PatchParameter_base::Serialize(ar);
    // Archives up to this version are read without metadata: reading on would consume bytes
    // belonging to whatever follows. The metadata then keeps its present state.
    if (ar.IsLoading() && GetProjectFileVersion() <= 110999) return;
    if constexpr (kRanged<M>) {
        using R = decltype(m_meta.GetMinimum());
        if (ar.IsStoring()) {
            ar << m_meta.GetMinimum() << m_meta.GetMaximum();
        } else {
            R minimum{}, maximum{};
            ar >> minimum >> maximum;
            // Both ends are read before either is stored, so the range is never half old and half
            // new. The reading order must match the writing order above, minimum first.
            m_meta.SetRange(minimum, maximum);
        }
    } else if constexpr (std::is_same_v<M, MetaData_enum>) {
        if (ar.IsStoring())
            ar.WriteCString(m_meta.GetEnumListW());
        else
            m_meta.SetEnumListW(ar.ReadCString().str());
    } else if constexpr (std::is_same_v<M, MetaData_filename>) {
        if (ar.IsStoring())
            ar.WriteCString(m_meta.GetFileExtension());
        else
            m_meta.SetFileExtension(ar.ReadCString().str());
    }
}

// Passes the record to the base unchanged; metadata is handled in Serialize, not here.
template <typename T, typename M>
void PatchParameter<T, M>::ReadWriteValueBlock(CArchive& ar, int32_t patch, int32_t version, bool notify)
{
    PatchParameter_base::ReadWriteRecord(ar, patch, version, notify);
}

// Unlike SendMetaData, this also writes integer ranges and file extensions. Bool and blob
// parameters write nothing, so a reader must know the parameter's type to know what to expect.
template <typename T, typename M>
void PatchParameter<T, M>::WriteMetaData(my_output_stream& stream)
{
    if constexpr (kRanged<M>) {
        stream << m_meta.GetMinimum() << m_meta.GetMaximum();
    } else if constexpr (std::is_same_v<M, MetaData_enum>) {
        stream.WriteWString(m_meta.GetEnumListW());
    } else if constexpr (std::is_same_v<M, MetaData_filename>) {
        stream.WriteWString(m_meta.GetFileExtension());
    }
}

// Posting happens inside the branches, so a type with nothing to send posts no empty message. A
// float range goes as minimum then maximum, the same order as in WriteMetaData.
template <typename T, typename M>
void PatchParameter<T, M>::SendMetaData()
{
    // Only float ranges and enumeration lists travel; integer ranges, bool,
    // text and blob parameters send nothing.
    DspMessage message;
    if constexpr (std::is_same_v<M, MetaData_ranged<float>>) {
        message.Float32(m_meta.GetMinimum()).Float32(m_meta.GetMaximum());
        PostToDsp("meta", message);
    } else if constexpr (std::is_same_v<M, MetaData_enum>) {
        message.QueueString(m_meta.GetEnumListW());
        PostToDsp("meta", message);
    }
}

// Maps a position to a value and stores it for voice 0 on the effective patch. In a range of 0 to
// 10, position 0.25 gives 2.5: a float keeps it, an integer is truncated to 2. For a bool, 0.5 and
// above is true.
template <typename T, typename M>
void PatchParameter<T, M>::SetNormalized(float x)
{
    // The rule for bad positions is the audio side's too (NormalizedValue.h).
    if constexpr (std::is_same_v<T, bool>) {
        bool value = false;
        if (NormalizedToValue(x, value)) SetValue(value);
    } else if constexpr (kRanged<M>) {
        T value{};
        if (NormalizedToValue(x, m_meta.GetMinimum(), m_meta.GetMaximum(), value)) SetValue(value);
    } else if constexpr (std::is_same_v<M, MetaData_enum>) {
        int32_t value = 0;
        // The clamp has to come first: the enumeration's own conversion answers true for any x, so
        // only ClampNormalized keeps a NaN from reaching SetValue.
        if (ClampNormalized(x) && m_meta.NormalizedToValue(x, value)) SetValue(value);
    }
    // Text and blob values have no normalised form. The Value write above
    // announces field 0 itself when it changed anything.
}

// Inverse of SetNormalized, though not exact for integers: in 0 to 10, position 0.25 stores 2 and
// reads back as 0.2. A value outside the range reads as 0 or 1.
template <typename T, typename M>
float PatchParameter<T, M>::GetNormalized() const
{
    if constexpr (std::is_same_v<T, bool>) {
        return ValueToNormalized(GetValue());
    } else if constexpr (kRanged<M>) {
        return ValueToNormalized(GetValue(), m_meta.GetMinimum(), m_meta.GetMaximum());
    } else if constexpr (std::is_same_v<M, MetaData_enum>) {
        return m_meta.ValueToNormalized(GetValue());
    } else {
        return 0.0f;
    }
}

// Shows voice 0 on the effective patch. An enumeration value is looked up in the current list, so
// the text changes with the list; a blob gives an empty string.
template <typename T, typename M>
CString PatchParameter<T, M>::GetDisplayText() const
{
    if constexpr (std::is_same_v<T, bool>) {
        return CString(GetValue() ? u"true" : u"false");
    } else if constexpr (std::is_same_v<M, MetaData_ranged<int32_t>>) {
        return IntToString(GetValue());
    } else if constexpr (std::is_same_v<M, MetaData_ranged<float>>) {
        return FloatToStringAuto(GetValue(), -1);
    } else if constexpr (std::is_same_v<M, MetaData_enum>) {
        return EnumValueToText(m_meta.GetEnumList(), GetValue());
    } else if constexpr (std::is_same_v<T, CString>) {
        return GetValue();
    } else {
        return CString();
    }
}

// Changes the Default and announces it, but writes no row. GetValue shows the new Default only
// where the rows do not hold the value.
template <typename T, typename M>
void PatchParameter<T, M>::SetDefaultFromText(const CString& text)
{
    T value{};
    ParseValueText(text.GetString(), value);
    m_default = value;
    NotifyField(FT_DEFAULT, 0);
}

// The answer tells the caller whether the field was accepted; on false nothing has changed.
template <typename T, typename M>
bool PatchParameter<T, M>::SetTypedField(int32_t field, const void* data, int32_t size)
{
    if (field == FT_DEFAULT) {
        // A fixed-size value needs all its bytes, 1 for a bool and 4 for a number. Text and blobs
        // take any size, since their length is their content.
        if (!kVariable && size < static_cast<int32_t>(sizeof(T))) return false;
        T value{};
        FromRawValue(data, size, value);
        m_default = value;
        return true;
    }
    if constexpr (kRanged<M>) {
        // False for a foreign field or fewer than 4 bytes, and then nothing is sent. Writing one
        // end of a float range sends both: minimum 2 on a range of 0 to 10 posts 2 and 10.
        if (!m_meta.SetFieldRaw(field, data, size)) return false;
        SendMetaData();
        return true;
    } else if constexpr (std::is_same_v<M, MetaData_enum>) {
        if (field != FT_ENUM_LIST) return false;
        m_meta.SetFieldRaw(field, data, size);
        SendMetaData();
        return true;
    } else if constexpr (std::is_same_v<M, MetaData_filename>) {
        if (field != FT_FILE_EXTENSION) return false;
        m_meta.SetFieldRaw(field, data, size);
        SendMetaData();
        return true;
    } else {
        return false;
    }
}

// Accepts the same fields as SetTypedField; for any other field bytes is left as it was.
template <typename T, typename M>
bool PatchParameter<T, M>::GetTypedField(int32_t field, std::vector<uint8_t>& bytes) const
{
    if (field == FT_DEFAULT) {
        bytes = ValueToRaw(m_default);
        return true;
    }
    if constexpr (kRanged<M>) {
        if (field == FT_RANGE_MINIMUM)
            bytes = ValueToRaw(m_meta.GetMinimum());
        else if (field == FT_RANGE_MAXIMUM)
            bytes = ValueToRaw(m_meta.GetMaximum());
        else
            return false;
        return true;
    } else if constexpr (std::is_same_v<M, MetaData_enum>) {
        if (field != FT_ENUM_LIST) return false;
        bytes = ValueToRaw(CString(m_meta.GetEnumListW()));
        return true;
    } else if constexpr (std::is_same_v<M, MetaData_filename>) {
        if (field != FT_FILE_EXTENSION) return false;
        bytes = ValueToRaw(CString(m_meta.GetFileExtension()));
        return true;
    } else {
        return false;
    }
}

// Range ends have the type of the value itself. This is decided here and not by asking m_meta,
// because MetaData_ranged::GetFieldType answers DT_FLOAT for integer ranges too.
template <typename T, typename M>
int32_t PatchParameter<T, M>::TypedFieldType(int32_t field) const
{
    if constexpr (kRanged<M>) {
        if (field == FT_RANGE_MINIMUM || field == FT_RANGE_MAXIMUM) return std::is_same_v<T, float> ? DT_FLOAT : DT_INT;
        return -1;
    } else if constexpr (std::is_same_v<M, MetaData_enum>) {
        return field == FT_ENUM_LIST ? DT_STRING : -1;
    } else if constexpr (std::is_same_v<M, MetaData_filename>) {
        return field == FT_FILE_EXTENSION ? DT_STRING : -1;
    } else {
        return -1;
    }
}

// Other source files can link only to the pairings listed here. A new pairing needs a line here,
// an extern line in the header and a PatchParameterTraits specialisation.
template class PatchParameter<bool, MetaData_none>;
template class PatchParameter<int32_t, MetaData_ranged<int32_t>>;
template class PatchParameter<float, MetaData_ranged<float>>;
template class PatchParameter<int32_t, MetaData_enum>;
template class PatchParameter<CString, MetaData_filename>;
template class PatchParameter<MpBlob, MetaData_none>;
