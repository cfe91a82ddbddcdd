/*
 * Carries values between their typed form and the raw bytes kept in the base class's rows, for six
 * pairings of value type and metadata. A position of 0..1 goes through FromNormalized and Raw into
 * the base class, which stores it, drives the pins and queues the report to the GUI. GetNormalized
 * takes the way back from the stored bytes of row 0. Each branch on the type is settled at compile
 * time, so a pairing contains just its own conversion.
 */
#include "parameters/dsp_patch_parameter.h"

#include "parameters/NormalizedValue.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "engine/UPlug.h"
#include "engine/my_input_stream.h"
#include "parameters/PersistanceRegistry.h"
#include "parameters/TypedValues.h"

namespace {

// The raw form of a value: a pointer to its bytes and their count.
struct RawView {
    // Borrowed from the value passed to Raw, so a view must not outlive that value.
    const void* data;
    int32_t size;
};

RawView Raw(const bool& v)
{
    // The count has to equal GetFixedSize (1 for bool, 4 for the numbers), because SetRowValue
    // refuses a fixed-size value of another length.
    return {&v, 1};
}
RawView Raw(const int32_t& v)
{
    return {&v, 4};
}
RawView Raw(const float& v)
{
    return {&v, 4};
}
RawView Raw(const CString& v)
{
    // Text is stored as two-byte units: a view of 3 units gives 6 bytes.
    return {v.view().data(), static_cast<int32_t>(v.view().size() * 2)};
}
RawView Raw(const MpBlob& v)
{
    return {v.GetData(), v.GetSize()};
}

}  // namespace

template <typename T, typename M>
bool dsp_patch_parameter<T, M>::FromNormalized(float x, T& value) const noexcept
{
    if constexpr (kVariable) {
        value = T{};
        return true;
    } else {
        if constexpr (std::is_same_v<T, bool>) {
            return NormalizedToValue(x, value);
        } else if constexpr (kEnum) {
            // The && keeps a refused position away from the enumeration's conversion. The this->
            // is required because an unqualified name is not looked up in the dependent base M.
            return ClampNormalized(x) && this->NormalizedToValue(x, value);
        } else {
            return NormalizedToValue(x, this->GetMinimum(), this->GetMaximum(), value);
        }
    }
}

template <typename T, typename M>
void dsp_patch_parameter<T, M>::OnControllerValue(uint32_t time, int voice, float x) noexcept
{
    T value{};
    if (!FromNormalized(x, value)) return;
    // The view points into the local value, which stays alive until SetValueAndQueue returns.
    const RawView raw = Raw(value);
    SetValueAndQueue(time, voice, raw.data, raw.size);
}

template <typename T, typename M>
float dsp_patch_parameter<T, M>::GetNormalized() const noexcept
{
    if constexpr (kVariable) {
        return 0.0f;
    } else {
        int32_t size = 0;
        // Row 0 stands for the whole parameter, even a polyphonic one. Without rows, data is null
        // and size is 0.
        const uint8_t* data = CurrentValue(0, size);
        T value{};
        FromRawValue(data, size, value);
        if constexpr (std::is_same_v<T, bool>)
            return ValueToNormalized(value);
        else if constexpr (kEnum)
            return this->ValueToNormalized(value);
        else
            return ValueToNormalized(value, this->GetMinimum(), this->GetMaximum());
    }
}

template <typename T, typename M>
void dsp_patch_parameter<T, M>::SetNormalized(float x) noexcept
{
    if constexpr (!kVariable) {
        T value{};
        if (!FromNormalized(x, value)) return;
        const RawView raw = Raw(value);
        // False means refused or unchanged, so repeating the same position sends nothing to the
        // pins, the automator or the GUI.
        if (!StoreCurrent(0, raw.data, raw.size)) return;
        ApplyGuiValue(false, 0);
        QueueChangeForGui(true, 0);
    }
}

template <typename T, typename M>
bool dsp_patch_parameter<T, M>::SetVoiceValueFrom(int voice, const UPlug* source)
{
    if (!source || !source->value_ptr) return false;
    T value{};
    // The datatype is compared before the value is read, because ValueAs takes the type named here
    // on trust. A mismatch leaves the row untouched.
    if constexpr (std::is_same_v<T, bool>) {
        if (source->datatype != DT_BOOL) return false;
        value = *source->ValueAs<uint8_t>() != 0;
    } else if constexpr (kEnum) {
        if (source->datatype != DT_ENUM) return false;
        // The plug holds an enumeration in 16 bits but the row holds 32, so the value is widened
        // first; -1 stays -1.
        value = *source->ValueAs<int16_t>();
    } else if constexpr (std::is_same_v<T, int32_t>) {
        if (source->datatype != DT_INT) return false;
        value = *source->ValueAs<int32_t>();
    } else if constexpr (std::is_same_v<T, float>) {
        if (source->datatype != DT_FLOAT) return false;
        value = *source->ValueAs<float>();
    } else if constexpr (kText) {
        if (source->datatype != DT_TEXT) return false;
        value = ToCString(*source->ValueAs<std::u16string>());
    } else {
        if (source->datatype != DT_BLOB) return false;
        value = *source->ValueAs<MpBlob>();
    }
    const RawView raw = Raw(value);
    return StoreCurrent(voice, raw.data, raw.size);
}

template <typename T, typename M>
void dsp_patch_parameter<T, M>::ReadMetaData(my_input_stream& stream)
{
    if constexpr (kEnum) {
        std::u16string list;
        if (stream.ReadWString(list)) this->SetEnumListW(list);
    } else if constexpr (kText) {
        std::u16string extension;
        if (stream.ReadWString(extension)) this->SetFileExtension(extension);
    } else if constexpr (std::is_same_v<M, MetaData_ranged<T>>) {
        T lo{}, hi{};
        // Both ends are read before either is applied, so a short stream leaves the former range
        // whole.
        stream >> lo >> hi;
        if (!stream.Failed()) this->SetRange(lo, hi);
    }
}

template <typename T, typename M>
void dsp_patch_parameter<T, M>::SetAllFromText(const std::u16string& text)
{
    T value{};
    ParseValueText(text.c_str(), value);
    const RawView raw = Raw(value);
    // Writes the rows only: nothing is sent to the pins or queued for the GUI here.
    for (auto& row : rows) row->SetAll(raw.data, raw.size);
}

// The member bodies exist only in this source file, so a new pairing needs its own line here or
// its users will not link. The two int32_t lines differ just in their metadata.
template class dsp_patch_parameter<bool, MetaData_none>;
template class dsp_patch_parameter<int32_t, MetaData_ranged<int32_t>>;
template class dsp_patch_parameter<float, MetaData_ranged<float>>;
template class dsp_patch_parameter<int32_t, MetaData_enum>;
template class dsp_patch_parameter<CString, MetaData_filename>;
template class dsp_patch_parameter<MpBlob, MetaData_none>;

void RegisterDspParameterTypes(PersistanceRegistry& registry)
{
    registry.Register(DSP_CODE_BOOL, std::make_unique<PersistanceRegister<dsp_patch_parameter_bool, DSP_CODE_BOOL>>());
    registry.Register(DSP_CODE_INT, std::make_unique<PersistanceRegister<dsp_patch_parameter_int, DSP_CODE_INT>>());
    registry.Register(DSP_CODE_FLOAT,
                      std::make_unique<PersistanceRegister<dsp_patch_parameter_float, DSP_CODE_FLOAT>>());
    registry.Register(DSP_CODE_ENUM, std::make_unique<PersistanceRegister<dsp_patch_parameter_enum, DSP_CODE_ENUM>>());
    registry.Register(DSP_CODE_TEXT, std::make_unique<PersistanceRegister<dsp_patch_parameter_text, DSP_CODE_TEXT>>());
    registry.Register(DSP_CODE_BLOB, std::make_unique<PersistanceRegister<dsp_patch_parameter_blob, DSP_CODE_BLOB>>());
}
