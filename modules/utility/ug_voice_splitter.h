#pragma once
#include "engine/ug_module.h"
#include "registry/ModuleTypeRecord.h"

// "VoiceSplitter": voice n of a polyphonic signal goes to output n + 1; the
// other outputs of that voice's copy stay silent, and a voice without a
// matching output is dropped. Outputs beyond the first are added on the
// document side (duplicated pin).
class ug_voice_splitter : public ug_module<ug_voice_splitter> {
public:
    enum Pin { PN_INPUT, PN_FIRST_OUTPUT, PN_COUNT };
    static constexpr const char* kClassName = "ug_voice_splitter";
    static constexpr auto Pins()
    {
        using M = ug_voice_splitter;
        return std::array{
            AudioIn<M>(PN_INPUT, u"Input", &M::input_, u"0", IO_AUDIO_NONLINEAR),
            ModulePin<M>{PN_FIRST_OUTPUT,
                         {.name = u"Output",
                          .direction = DR_OUT,
                          .datatype = DT_FSAMPLE,
                          .flags = IO_AUTO_DUPLICATE | IO_VARIABLE_PIN}},
        };
    }
    static constexpr ModuleTypeRecord kType{u"VoiceSplitter", NAME_VOICE_SPLITTER, GROUP_SPECIAL, MI_STRUCTURE_VIEW,
                                            &CreateInstance};

    void Open() override;
    void OnPlugStateChange(uint32_t time, Connector* from, int state) noexcept override;

    int Position() const noexcept { return position_; }
    int OwnOutputIndex() const noexcept { return own_index_; }

private:
    void Copy(int offset, int count) noexcept;
    void CopyThenSleep(int offset, int count) noexcept;

    UPlug* own_output_ = nullptr;
    float* input_ = nullptr;
    float* own_buffer_ = nullptr;
    int position_ = -1;
    int own_index_ = -2;
};

static_assert(PinTableIsValid(ug_voice_splitter::Pins(), ug_voice_splitter::PN_COUNT));
