/*
 * Gives the byte-based PatchParameter_base a C++ value type and a metadata policy, both fixed at
 * compile time. The traits supply the type codes that the base asks for through virtual calls. A
 * typed write is turned into raw bytes and handed to the base's SetField, so typed and raw writers
 * take the same path; a typed read decodes the row's bytes or falls back to m_default.
 */
#pragma once
// The typed patch parameters: PatchParameter<T, M> adds the Default value and
// the metadata to PatchParameter_base. Instantiations (GUI code / twin code):
// bool none 4/23, int ranged 8/24, float ranged 6/22, int enum 0/21,
// CString filename 1/20, MpBlob none 10/28. GUI thread only.

#include "parameters/MetaData.h"
#include "parameters/PatchParameter_base.h"
#include "parameters/TypedValues.h"

#include <cstdint>
#include <type_traits>
#include <vector>

// Declared without a body, so a pairing with no specialisation below fails to compile instead of
// getting a wrong code.
template <typename T, typename M>
struct PatchParameterTraits;

template <>
struct PatchParameterTraits<bool, MetaData_none> {
    static constexpr int32_t kCode = 4, kDspCode = 23, kDatatype = DT_BOOL;
};
template <>
struct PatchParameterTraits<int32_t, MetaData_ranged<int32_t>> {
    static constexpr int32_t kCode = 8, kDspCode = 24, kDatatype = DT_INT;
};
template <>
struct PatchParameterTraits<float, MetaData_ranged<float>> {
    static constexpr int32_t kCode = 6, kDspCode = 22, kDatatype = DT_FLOAT;
};
// Has the same value type and datatype as the ranged integer; only the metadata policy tells the
// two apart, which is why the traits are keyed on both.
template <>
struct PatchParameterTraits<int32_t, MetaData_enum> {
    static constexpr int32_t kCode = 0, kDspCode = 21, kDatatype = DT_INT;
};
template <>
struct PatchParameterTraits<CString, MetaData_filename> {
    static constexpr int32_t kCode = 1, kDspCode = 20, kDatatype = DT_STRING;
};
template <>
struct PatchParameterTraits<MpBlob, MetaData_none> {
    static constexpr int32_t kCode = 10, kDspCode = 28, kDatatype = DT_BLOB;
};

template <typename T, typename M>
class PatchParameter : public PatchParameter_base {
public:
    using Traits = PatchParameterTraits<T, M>;
    // Values whose length depends on their content. ValueFixedSize answers 0 for them, and
    // SetTypedField skips its minimum size check.
    static constexpr bool kVariable = std::is_same_v<T, CString> || std::is_same_v<T, MpBlob>;

    // The braces start the Default at false, 0 or empty; without them a numeric Default would be
    // indeterminate.
    PatchParameter() : m_default{} {}

    int32_t GetTypeCode() const override { return Traits::kCode; }
    int32_t GetDspTypeCode() const override { return Traits::kDspCode; }
    bool IsVariableSize() const override { return kVariable; }

    const T& GetDefault() const { return m_default; }
    // Stores silently, whereas SetDefaultFromText also announces FT_DEFAULT.
    void SetDefault(const T& value) { m_default = value; }
    // Changes made through this reference are not sent to the audio side: m_meta is a plain M, so
    // its change hook does nothing. Call SendMetaData afterwards when the audio side has to know.
    M& GetMetaData() { return m_meta; }
    const M& GetMetaData() const { return m_meta; }

    // The Value of (voice, patch); the Default when the rows do not hold it.
    T GetValue(int32_t voice = 0, int32_t patch = -1) const;
    // Writes the Value field of voice at patch (-1 = effective patch).
    void SetValue(const T& value, int32_t voice = 0, int32_t patch = -1)
    {
        // The bytes live only until this function returns. For an empty vector the pointer may be
        // null, with size 0.
        const std::vector<uint8_t> raw = ValueToRaw(value);
        SetField(FT_VALUE, raw.data(), static_cast<int32_t>(raw.size()), voice, patch);
    }

    void Serialize(CArchive& ar) override;
    void ReadWriteValueBlock(CArchive& ar, int32_t patch, int32_t version, bool notify) override;
    void WriteMetaData(my_output_stream& stream) override;
    void SendMetaData() override;
    void SetNormalized(float x) override;
    float GetNormalized() const override;
    CString GetDisplayText() const override;
    void SetDefaultFromText(const CString& text) override;

protected:
    int32_t ValueDatatype() const override { return Traits::kDatatype; }
    // 1 for a bool, 4 for the integer, float and enumeration parameters.
    int32_t ValueFixedSize() const override
    {
        if constexpr (kVariable)
            return 0;
        else
            return static_cast<int32_t>(sizeof(T));
    }
    std::vector<uint8_t> DefaultRaw() const override { return ValueToRaw(m_default); }
    bool SetTypedField(int32_t field, const void* data, int32_t size) override;
    bool GetTypedField(int32_t field, std::vector<uint8_t>& bytes) const override;
    int32_t TypedFieldType(int32_t field) const override;

    T m_default;
    M m_meta;
};

using PatchParameter_bool = PatchParameter<bool, MetaData_none>;
using PatchParameter_int = PatchParameter<int32_t, MetaData_ranged<int32_t>>;
using PatchParameter_float = PatchParameter<float, MetaData_ranged<float>>;
using PatchParameter_enum = PatchParameter<int32_t, MetaData_enum>;
using PatchParameter_text = PatchParameter<CString, MetaData_filename>;
using PatchParameter_blob = PatchParameter<MpBlob, MetaData_none>;

// These keep including files from instantiating the classes themselves; the code comes from the
// matching list at the end of PatchParameter.cpp, and the two lists must agree or linking can
// fail.
extern template class PatchParameter<bool, MetaData_none>;
extern template class PatchParameter<int32_t, MetaData_ranged<int32_t>>;
extern template class PatchParameter<float, MetaData_ranged<float>>;
extern template class PatchParameter<int32_t, MetaData_enum>;
extern template class PatchParameter<CString, MetaData_filename>;
extern template class PatchParameter<MpBlob, MetaData_none>;
