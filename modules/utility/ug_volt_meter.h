/*
 * Feeds a one-pole average from the audio blocks and, on a separate tick scheduled by sample
 * clock, compares it with the last average shown and sends it when it differs. Open books the
 * first tick; each tick then either books the next or clears tick_pending_ and lets the module
 * sleep. A plug change wakes it and books a tick only when none is pending, so a single chain of
 * ticks runs at a time. The two sides share average_, which Measure advances and Tick reads or
 * resets.
 */
#pragma once
#include <cstdint>

#include "engine/ug_base.h"
#include "engine/ug_module.h"
#include "modules/utility/PanelControlPins.h"
#include "registry/ModuleTypeRecord.h"

// "Volt Meter": a running DC average or running mean of squares of "Signal
// in" over about 1000 samples, published on "patchValue" (volts) two or
// five times a second; it sleeps once its input rests and the reading no
// longer changes.
class ug_volt_meter : public ug_module<ug_volt_meter> {
public:
    enum Pin {
        PN_SIGNAL_IN,
        PN_MODE,
        PN_UPDATE_RATE,
        PN_MIDI_IN,
        PN_MIDI_OUT,
        PN_PATCH_VALUE,
        PN_PATCH_VALUE_GUI,
        PN_COUNT
    };
    enum Mode : int16_t { kDc = 0, kAcRms = 1 };
    // Used when the rate pin holds zero or less: two readings a second, so at 44100 Hz a tick
    // comes every 22050 samples.
    static constexpr int16_t kRegular = 2;
    static constexpr const char* kClassName = "ug_volt_meter";
    static constexpr auto Pins()
    {
        using M = ug_volt_meter;
        return std::array{
            AudioIn<M>(PN_SIGNAL_IN, u"Signal in", &M::in_, u"0", IO_LINEAR_INPUT, u"Input signal"),
            ModulePin<M>{PN_MODE,
                         {.name = u"Mode",
                          .datatype = DT_ENUM,
                          .default_text = u"0",
                          .enum_list = u"DC,AC RMS",
                          .flags = IO_MINIMISED,
                          .notes = u"Choose between DC Average Voltage, or AC RMS Voltage Readout"},
                         &M::mode_},
            ModulePin<M>{PN_UPDATE_RATE,
                         {.name = u"Update Rate",
                          .datatype = DT_ENUM,
                          .default_text = u"0",
                          .enum_list = u"Regular=2, Fast=5",
                          .flags = IO_MINIMISED,
                          .notes = u"Chooses how often the display is updated"},
                         &M::update_rate_},
            MidiIn<M>(PN_MIDI_IN, &M::midi_placeholder_, IO_PRIVATE),
            ModulePin<M>{PN_MIDI_OUT,
                         {.name = u"MIDI Out", .direction = DR_OUT, .datatype = DT_MIDI, .flags = IO_PRIVATE}},
            ReadingOut<M>(PN_PATCH_VALUE, DT_FLOAT, &M::patch_value_),
            ReadingToPanel<M>(PN_PATCH_VALUE_GUI, DT_FLOAT),
        };
    }
    static constexpr ModuleTypeRecord kType{u"Volt Meter", NAME_VOLT_METER, GROUP_CONTROLS,
                                            MI_PANEL_GUI | MI_STRUCTURE_VIEW, &CreateInstance};
    // Samples the running average spans.
    static constexpr double kSpan = 1000.0;

    ug_volt_meter();

    void Open() override;
    void OnPlugStateChange(uint32_t time, Connector* from, int state) noexcept override;

    double Average() const noexcept { return average_; }
    bool TickPending() const noexcept { return tick_pending_; }

private:
    // The mode is a template argument, so the sample loop does not test it; InstallRun picks the
    // instance.
    template <bool kSquares>
    void Measure(int offset, int count) noexcept;
    void InstallRun() noexcept;
    // Writes the fallback rate into update_rate_ when needed, so the result is above zero and can
    // divide the sample rate.
    int UpdateRate() noexcept;
    static void TickThunk(ug_base* module) noexcept;
    void Tick() noexcept;

    // The last average sent, before scaling to volts. Starting at -1 makes a first average of 0
    // count as a change.
    float shown_ = -1.0f;
    int16_t mode_ = kDc;
    int16_t update_rate_ = 0;
    // Set at the end of a tick and tested by the next, so the average gets at least one more
    // period to settle before sleep.
    bool static_seen_ = false;
    bool tick_pending_ = false;
    // Double precision: a float average stalls up to 1e-4 short of a
    // steady input.
    double average_ = 0.0;
    // The average times 10: 0.5 reads as 5 V.
    float patch_value_ = 0.0f;
    float* in_ = nullptr;
    uint8_t midi_placeholder_ = 0;
};

static_assert(PinTableIsValid(ug_volt_meter::Pins(), ug_volt_meter::PN_COUNT));
