#pragma once
// The typed audio-side twins: value type T with metadata M. Codes 23 bool,
// 24 ranged int, 22 ranged float, 21 enumeration, 20 file name text, 28 blob.
#include <cstdint>
#include <type_traits>

#include "engine/PinTypes.h"
#include "parameters/MetaData.h"
#include "parameters/dsp_patch_parameter_base.h"
#include "platform/text/CString.h"

class PersistanceRegistry;

template <typename T, typename M>
class dsp_patch_parameter final : public dsp_patch_parameter_base, public M {
public:
    static constexpr bool kText = std::is_same_v<T, CString>;
    static constexpr bool kBlob = std::is_same_v<T, MpBlob>;
    static constexpr bool kVariable = kText || kBlob;
    static constexpr bool kEnum = std::is_same_v<M, MetaData_enum>;

    void OnControllerValue(uint32_t time, int voice, float x) noexcept override;
    bool IsVariableSize() const noexcept override { return kVariable; }
    int32_t GetFixedSize() const noexcept override { return kVariable ? 0 : std::is_same_v<T, bool> ? 1 : 4; }
    void ReadMetaData(my_input_stream& stream) override;
    bool SetVoiceValueFrom(int voice, const UPlug* source) override;
    float GetNormalized() const noexcept override;
    void SetNormalized(float x) noexcept override;
    void SetAllFromText(const std::u16string& text) override;

private:
    // The raw value for a controller position 0..1 (false: none, such as for
    // a non-finite position).
    bool FromNormalized(float x, T& value) const noexcept;
};

using dsp_patch_parameter_bool = dsp_patch_parameter<bool, MetaData_none>;
using dsp_patch_parameter_int = dsp_patch_parameter<int32_t, MetaData_ranged<int32_t>>;
using dsp_patch_parameter_float = dsp_patch_parameter<float, MetaData_ranged<float>>;
using dsp_patch_parameter_enum = dsp_patch_parameter<int32_t, MetaData_enum>;
using dsp_patch_parameter_text = dsp_patch_parameter<CString, MetaData_filename>;
using dsp_patch_parameter_blob = dsp_patch_parameter<MpBlob, MetaData_none>;

// Audio type codes.
enum : int32_t {
    DSP_CODE_TEXT = 20,
    DSP_CODE_ENUM = 21,
    DSP_CODE_FLOAT = 22,
    DSP_CODE_BOOL = 23,
    DSP_CODE_INT = 24,
    DSP_CODE_BLOB = 28,
};

// Adds the audio-side codes to the registry (done once, when it is built).
void RegisterDspParameterTypes(PersistanceRegistry& registry);
