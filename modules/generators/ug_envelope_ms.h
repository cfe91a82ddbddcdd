#pragma once
#include "engine/ug_module.h"
#include "modules/generators/EnvelopeSegmentTable.h"
#include "modules/generators/ug_envelope_base.h"
#include "modules/utility/PanelControlPins.h"
#include "registry/ModuleTypeRecord.h"

// "Multistage Env": an envelope whose segments are drawn on its panel. Each
// segment ramps to its level at its rate (level change per second), the
// sustain segment holds while the gate is high and the last one ramps to 0.
// The panel publishes segment tables; each processing object takes the
// newest on the panel's notification 7.
class ug_envelope_ms : public ug_module<ug_envelope_ms, ug_envelope_base> {
public:
    enum Pin { PN_GATE, PN_OVERALL_LEVEL, PN_SIGNAL_OUT, PN_IGNORE_PROGRAM_CHANGE, PN_SEGMENTS_GUI, PN_COUNT };
    static constexpr int kSegmentsChanged = 7;
    static constexpr const char* kClassName = "ug_envelope_ms";
    static constexpr auto Pins()
    {
        using M = ug_envelope_ms;
        constexpr const char16_t* kLevelHint =
            u"Controls the overall output level.  Handy for adding Velocity sensitivity";
        return std::array{
            ModulePin<M>{PN_GATE,
                         {.name = u"Gate",
                          .datatype = DT_FSAMPLE,
                          .default_text = u"1",
                          .flags = IO_AUDIO_NONLINEAR,
                          .notes = u"Triggers the Attack phase when greater then 0 V "}},
            ModulePin<M>{PN_OVERALL_LEVEL,
                         {.name = u"Overall Level",
                          .datatype = DT_FSAMPLE,
                          .default_text = u"10",
                          .flags = IO_AUDIO_NONLINEAR,
                          .notes = kLevelHint}},
            ModulePin<M>{PN_SIGNAL_OUT,
                         {.name = u"Signal Out", .direction = DR_OUT, .datatype = DT_FSAMPLE, .default_text = u"0"}},
            ModulePin<M>{PN_IGNORE_PROGRAM_CHANGE,
                         {.name = u"Ignore Program Change",
                          .datatype = DT_BOOL,
                          .default_text = u"0",
                          .flags = IO_MINIMISED,
                          .notes = u"Prevents this control responding to patch changes from 'Patch Select' module"},
                         static_cast<uint8_t M::*>(&M::ignore_program_change_)},
            // The segment text, kept per program for the panel.
            PatchValueToPanel<M>(PN_SEGMENTS_GUI, DT_TEXT),
        };
    }
    static constexpr ModuleTypeRecord kType{u"Multistage Env", NAME_MULTISTAGE_ENV, GROUP_HIDDEN,
                                            MI_PANEL_GUI | MI_STRUCTURE_VIEW, &CreateInstance};

    ug_envelope_ms() = default;
    ~ug_envelope_ms() override;

    void Open() override;
    void HandleUiNotify(int code, int value) noexcept override;
    void OnPlugStateChange(uint32_t time, Connector* from, int state) noexcept override;

    // The record of the running segment's table; tests read the table held.
    const EnvSegmentRecord* Records() const noexcept { return records_; }

protected:
    void SetupSegment() noexcept override;

private:
    void AttachSegments() noexcept;
    void SegmentsChanged() noexcept;
    EnvelopeTableExchange* Exchange() const noexcept;

    const ug_env_seg_pointer* held_ = nullptr;
    const EnvSegmentRecord* records_ = &EnvelopeTableExchange::kClosingRecord;
    int record_count_ = 1;
};

static_assert(PinTableIsValid(ug_envelope_ms::Pins(), ug_envelope_ms::PN_COUNT));
