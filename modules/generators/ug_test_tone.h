/*
 * Declares a module with one audio output, whose phase carries over from one process call to the
 * next so that the sine runs on unbroken between blocks.
 */
#pragma once
#include "engine/ug_module.h"
#include "registry/ModuleTypeRecord.h"

// "1 KHz Tone": a 1000 Hz sine of 5 V amplitude. Streams from the start.
class ug_test_tone : public ug_module<ug_test_tone> {
public:
    enum Pin { PN_OUT, PN_COUNT };
    static constexpr const char* kClassName = "ug_test_tone";
    static constexpr auto Pins()
    {
        return std::array{AudioOut<ug_test_tone>(PN_OUT, u"Signal Out", &ug_test_tone::out_, 0, u"Output Signal")};
    }
    static constexpr ModuleTypeRecord kType{u"1 KHz Tone", NAME_TONE_1KHZ, GROUP_HIDDEN, MI_STRUCTURE_VIEW,
                                            &CreateInstance};

    void Open() override;

private:
    void ProcessTone(int offset, int count) noexcept;

    float phase_ = 0.0f;  // radians
    // Radians added per sample; Open sets it before it installs ProcessTone.
    float step_ = 0.0f;
    float* out_ = nullptr;
};

// Checked while compiling, so a pin table that PinTableIsValid rejects never builds.
static_assert(PinTableIsValid(ug_test_tone::Pins(), ug_test_tone::PN_COUNT));
