#pragma once
#include <cstdint>

#include "engine/ug_base.h"
#include "engine/ug_module.h"
#include "modules/utility/PanelControlPins.h"
#include "registry/ModuleTypeRecord.h"

// "LED Indicator": lights when "Signal in" rises above "Threshold". The
// module decides six times a second (a self-rescheduling tick) what its
// panel shows and publishes it on "patchValue" (0 or 1000); it lights at
// once in the block of a crossing, goes dark at the first tick after a
// window without one, and sleeps once its input has rested for a tick.
class ug_led : public ug_module<ug_led> {
public:
    enum Pin {
        PN_SIGNAL_IN,
        PN_THRESHOLD,
        PN_APPEARANCE,
        PN_MIDI_IN,
        PN_MIDI_OUT,
        PN_PATCH_VALUE,
        PN_PATCH_VALUE_GUI,  // panel side only
        PN_SHOW_TITLE,       // panel side only
        PN_COUNT
    };
    static constexpr const char* kClassName = "ug_led";
    // The pins both indicators share: the unused MIDI pair, and the
    // published value with its two panel pins.
    template <class M>
    static constexpr auto IndicatorTail(int midi_in, int midi_out)
    {
        return std::array{
            MidiIn<M>(midi_in, &ug_led::midi_placeholder_, IO_PRIVATE),
            ModulePin<M>{midi_out,
                         {.name = u"MIDI Out", .direction = DR_OUT, .datatype = DT_MIDI, .flags = IO_PRIVATE}},
        };
    }
    template <class M>
    static constexpr auto PatchValuePins()
    {
        return std::array{
            ReadingOut<M>(PN_PATCH_VALUE, DT_FLOAT, &ug_led::patch_value_),
            ReadingToPanel<M>(PN_PATCH_VALUE_GUI, DT_FLOAT),
            ModulePin<M>{PN_SHOW_TITLE,
                         {.name = u"Show Title On Panel",
                          .datatype = DT_BOOL,
                          .default_text = u"1",
                          .flags = IO_PRIVATE | IO_UI_COMMUNICATION}},
        };
    }
    static constexpr auto Pins()
    {
        using M = ug_led;
        return JoinPins(
            JoinPins(std::array{AudioIn<M>(PN_SIGNAL_IN, u"Signal in", &M::in_, u"0", IO_LINEAR_INPUT, u"Input signal"),
                                ModulePin<M>{PN_THRESHOLD,
                                             {.name = u"Threshold",
                                              .datatype = DT_FSAMPLE,
                                              .default_text = u"3.333",
                                              .enum_list = u"100, 0, 10, 0",
                                              .flags = IO_LINEAR_INPUT,
                                              .notes = u"Voltage where light switches on"},
                                             &M::threshold_},
                                ModulePin<M>{PN_APPEARANCE,
                                             {.name = u"Appearance",
                                              .datatype = DT_ENUM,
                                              .default_text = u"0",
                                              .enum_list = u"LED",
                                              .flags = IO_PRIVATE,
                                              .notes = u"Not currently Used"}}},
                     IndicatorTail<M>(PN_MIDI_IN, PN_MIDI_OUT)),
            PatchValuePins<M>());
    }
    static constexpr ModuleTypeRecord kType{u"LED Indicator", NAME_LED_INDICATOR, GROUP_HIDDEN,
                                            MI_PANEL_GUI | MI_STRUCTURE_VIEW, &CreateInstance};

    ug_led();

    void Open() override;
    void OnPlugStateChange(uint32_t time, Connector* from, int state) noexcept override;

    // The value last published, in units of 10 V (patch value / 10).
    float ShownValue() const noexcept { return shown_; }
    bool TickPending() const noexcept { return tick_pending_; }

protected:
    enum class Kind : int16_t { kLed = 0, kPeakMeter = 1 };
    enum Response : int16_t { kDecibel = 0, kLinear = 1 };

    Kind kind_ = Kind::kLed;
    int16_t response_ = kDecibel;  // the peak meter's "Response"
    float* in_ = nullptr;

private:
    // Samples between ticks: six a second.
    static constexpr int kTicksPerSecond = 6;

    void Scan(int offset, int count) noexcept;
    void Peak(int offset, int count) noexcept;
    void InstallRun() noexcept;
    void ScheduleTick(uint32_t time) noexcept;
    static void TickThunk(ug_base* module) noexcept;
    void LedTick() noexcept;
    void PeakTick() noexcept;
    void Publish(float shown) noexcept;
    bool InputStreams() const noexcept;

    float shown_ = -1.0f;
    float* threshold_ = nullptr;
    float patch_value_ = 0.0f;  // volts
    bool static_seen_ = false;
    bool tick_pending_ = false;
    float window_ = 0.0f;
    int period_ = 0;
    uint8_t midi_placeholder_ = 0;
};

static_assert(PinTableIsValid(ug_led::Pins(), ug_led::PN_COUNT));

// "Peak Meter": the peak of "Signal in" (with its sign) over each sixth of
// a second, on a decibel or a linear scale; the shown value rises at once
// and falls by at most half the scale per tick. The ticks stop once the
// input rests and the display has settled on it; the peak keeps running.
class ug_peak_meter : public ug_module<ug_peak_meter, ug_led> {
public:
    enum Pin {
        PN_SIGNAL_IN,
        PN_RESPONSE,
        PN_MIDI_IN,
        PN_MIDI_OUT,
        PN_DUMMY,
        PN_PATCH_VALUE,
        PN_PATCH_VALUE_GUI,
        PN_SHOW_TITLE,
        PN_COUNT
    };
    static constexpr const char* kClassName = "ug_peak_meter";
    static constexpr auto Pins()
    {
        using M = ug_peak_meter;
        return JoinPins(
            JoinPins(std::array{AudioIn<M>(PN_SIGNAL_IN, u"Signal in", &ug_peak_meter::in_, u"0", IO_LINEAR_INPUT,
                                           u"Input signal"),
                                ModulePin<M>{PN_RESPONSE,
                                             {.name = u"Response",
                                              .datatype = DT_ENUM,
                                              .default_text = u"0",
                                              .enum_list = u"Decibel, Linear"},
                                             &ug_peak_meter::response_}},
                     IndicatorTail<M>(PN_MIDI_IN, PN_MIDI_OUT)),
            JoinPins(std::array{ModulePin<M>{
                         PN_DUMMY, {.name = u"Dummy", .datatype = DT_BOOL, .default_text = u"0", .flags = IO_PRIVATE}}},
                     PatchValuePins<M>()));
    }
    static constexpr ModuleTypeRecord kType{u"Peak Meter", NAME_PEAK_METER, GROUP_HIDDEN,
                                            MI_PANEL_GUI | MI_STRUCTURE_VIEW, &CreateInstance};

    ug_peak_meter() { kind_ = Kind::kPeakMeter; }
};

static_assert(PinTableIsValid(ug_peak_meter::Pins(), ug_peak_meter::PN_COUNT));
