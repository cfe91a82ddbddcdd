#pragma once
#include "engine/ModulePins.h"
#include "engine/ug_base.h"

// Base of modules with one audio input and one audio output. The output
// follows the input's stream state; a static input lets the module finish one
// engine block of constant output and sleep.
class ug_generic_1_1 : public ug_base {
public:
    enum Pin { PN_IN, PN_OUT, PN_COUNT };
    template <class M>
    static constexpr auto BasePins()
    {
        return std::array{
            AudioIn<M>(PN_IN, u"Signal in", &ug_generic_1_1::input_, u"0", IO_AUDIO_NONLINEAR),
            ModulePin<M>{
                PN_OUT, {.name = u"Signal Out", .direction = DR_OUT, .datatype = DT_FSAMPLE}, &ug_generic_1_1::output_},
        };
    }

    void Open() override;
    void OnPlugStateChange(uint32_t time, Connector* from, int state) noexcept override;

    // The per-block routine of each module of the family (audio thread).
    virtual void SubProcess(int offset, int count) noexcept = 0;

protected:
    void CallSubProcess(int offset, int count) noexcept { SubProcess(offset, count); }
    void SubProcessThenSleep(int offset, int count) noexcept;

    float* input_ = nullptr;
    float* output_ = nullptr;
};
