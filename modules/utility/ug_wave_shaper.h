#pragma once
#include <memory>
#include <string>

#include "engine/LookupTable.h"
#include "engine/ug_control.h"
#include "engine/ug_module.h"
#include "registry/ModuleTypeRecord.h"

// "WaveShaper": maps every sample through a transfer curve from -5 V to
// +5 V that the panel draws as eleven points; the panel sends the curve as
// the text of "shape". The text becomes a table of 514 values, read by
// linear interpolation per sample and shared by every voice copy of the
// module (one table per document module). The curve is rebuilt on the
// audio thread when the text changes; nothing allocates there.
class ug_wave_shaper : public ug_module<ug_wave_shaper, ug_control> {
public:
    enum Pin { PN_SIGNAL_IN, PN_SIGNAL_OUT, PN_IGNORE_PROGRAM_CHANGE, PN_SHAPE, PN_COUNT };
    static constexpr const char* kClassName = "ug_wave_shaper";
    // The straight line through eleven points.
    static constexpr const char16_t* kDefaultShape =
        u"(-5.0,-5.0)(-4.0,-4.0)(-3.0,-3.0)(-2.0,-2.0)(-1.0,-1.0)(0.0,0.0)(1.0,1.0)(2.0,2.0)(3.0,3.0)(4.0,4.0)(5.0,5."
        u"0)";
    // The pins of both shapers; only the default curve differs.
    template <class M>
    static constexpr auto ShaperPins(const char16_t* default_shape)
    {
        return std::array{
            AudioIn<M>(PN_SIGNAL_IN, u"Signal In", &ug_wave_shaper::in_, u"0", IO_AUDIO_NONLINEAR),
            AudioOut<M>(PN_SIGNAL_OUT, u"Signal Out", &ug_wave_shaper::out_),
            ModulePin<M>{PN_IGNORE_PROGRAM_CHANGE,
                         {.name = u"Ignore Program Change",
                          .datatype = DT_BOOL,
                          .default_text = u"0",
                          .flags = IO_MINIMISED | IO_PRIVATE,
                          .notes = u"Prevents this control responding to patch changes from 'Patch Select' module"},
                         &ug_wave_shaper::ignore_program_change_},
            ModulePin<M>{PN_SHAPE,
                         {.name = u"shape",
                          .direction = DR_OUT,
                          .datatype = DT_TEXT,
                          .default_text = default_shape,
                          .flags = IO_PRIVATE | IO_UI_COMMUNICATION | IO_DSP_AND_UI},
                         &ug_wave_shaper::shape_},
        };
    }
    static constexpr auto Pins() { return ShaperPins<ug_wave_shaper>(kDefaultShape); }
    static constexpr ModuleTypeRecord kType{u"WaveShaper", NAME_WAVE_SHAPER, GROUP_HIDDEN,
                                            MI_PANEL_GUI | MI_STRUCTURE_VIEW, &CreateInstance};
    // The shared table's name, followed by a value unique to the document
    // module in lowercase hexadecimal.
    static constexpr const char16_t* kTablePrefix = u"ug_wave_shaper Curve ";

    ug_wave_shaper();

    void Open() override;
    void OnPlugStateChange(uint32_t time, Connector* from, int state) noexcept override;
    // Fills the curve table from the shape text (audio thread).
    virtual void BuildCurve() noexcept;

    // The 514 entries of the table; null before open.
    const float* Curve() const noexcept { return curve_; }
    const std::shared_ptr<ULookup>& Table() const noexcept { return table_; }

protected:
    std::u16string shape_;
    float* curve_ = nullptr;

private:
    void ProcessRun(int offset, int count) noexcept;
    void ProcessStatic(int offset, int count) noexcept;

    float* in_ = nullptr;
    float* out_ = nullptr;
    std::shared_ptr<ULookup> table_;
};

static_assert(PinTableIsValid(ug_wave_shaper::Pins(), ug_wave_shaper::PN_COUNT));

// "WaveShaper2": the same, its curve a formula in the input voltage x
// evaluated in double precision at each table entry.
class ug_wave_shaper2 : public ug_module<ug_wave_shaper2, ug_wave_shaper> {
public:
    static constexpr const char* kClassName = "ug_wave_shaper2";
    static constexpr const char16_t* kDefaultFormula = u"5 * sin(x/PI)";
    static constexpr auto Pins() { return ShaperPins<ug_wave_shaper2>(kDefaultFormula); }
    static constexpr ModuleTypeRecord kType{u"WaveShaper2", NAME_WAVE_SHAPER2, GROUP_MODIFIERS,
                                            MI_PANEL_GUI | MI_STRUCTURE_VIEW, &CreateInstance};

    void BuildCurve() noexcept override;
};

static_assert(PinTableIsValid(ug_wave_shaper2::Pins(), ug_wave_shaper2::PN_COUNT));
