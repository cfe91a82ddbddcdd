#pragma once
#include <cstdint>

#include "engine/ug_module.h"
#include "modules/midi/ConsolePrinter.h"
#include "modules/midi/FixedText.h"
#include "registry/ModuleTypeRecord.h"

// "Monitor": a debugging aid placed in a wire. "Signal in" passes to
// "Signal Out" unchanged while the module prints to its panel console
// ("prnt" messages) the input's stream-state changes and stream-state
// errors, its voltage or a count of denormal samples at "Print Time", and
// every MIDI message. However fast the input misbehaves, the text goes
// through a ConsolePrinter: what the queue's ring cannot take is dropped
// and counted, never queued on the heap.
class ug_monitor : public ug_module<ug_monitor> {
public:
    enum Pin {
        PN_MIDI_IN,
        PN_CHANNEL,
        PN_SIGNAL_IN,
        PN_SIGNAL_OUT,
        PN_PRINT_TIME,
        PN_PRINT_STATE_CHANGES,
        PN_PRINT_TICKS,
        PN_DISPLAY_MODE,
        PN_USE_TRACE_WINDOW,
        PN_OVERLOAD_TEST,
        PN_COUNT
    };
    enum DisplayMode : int16_t { kFunctionList = 0, kFunctionChanges = 1, kInVoltage = 2, kDenormalCount = 3 };
    static constexpr const char* kClassName = "ug_monitor";
    static constexpr auto Pins()
    {
        using M = ug_monitor;
        return std::array{
            ModulePin<M>{
                PN_MIDI_IN, {.name = u"MIDI In", .datatype = DT_MIDI, .notes = u"MIDI Input Plug"}, &M::midi_in_},
            ChannelIn<M>(PN_CHANNEL, &M::channel_),
            AudioIn<M>(PN_SIGNAL_IN, u"Signal in", &M::in_, u"0", IO_LINEAR_INPUT,
                       u"Signal to Monitor, passed direct through to Output"),
            AudioOut<M>(PN_SIGNAL_OUT, u"Signal Out", &M::out_),
            ModulePin<M>{PN_PRINT_TIME,
                         {.name = u"Print Time",
                          .datatype = DT_DOUBLE,
                          .default_text = u"0",
                          .flags = IO_MINIMISED,
                          .notes = u"Time in seconds between debug window printouts. (0 for none"},
                         &M::print_time_},
            ModulePin<M>{PN_PRINT_STATE_CHANGES,
                         {.name = u"Print Input Stat Changes",
                          .datatype = DT_BOOL,
                          .default_text = u"1",
                          .flags = IO_MINIMISED,
                          .notes = u"Print changes in input status to debug window"},
                         &M::print_state_changes_},
            ModulePin<M>{PN_PRINT_TICKS,
                         {.name = u"Print 'tick' processing",
                          .datatype = DT_BOOL,
                          .default_text = u"0",
                          .flags = IO_MINIMISED,
                          .notes = u"Prints debug info for every processed sample (passthru routine)"},
                         &M::print_ticks_},
            ModulePin<M>{PN_DISPLAY_MODE,
                         {.name = u"Disp Mode",
                          .datatype = DT_ENUM,
                          .default_text = u"2",
                          .enum_list = u"Func List, Func Changes, In Voltage, Denormal Count"},
                         &M::display_mode_},
            ModulePin<M>{PN_USE_TRACE_WINDOW,
                         {.name = u"Use Trace Window",
                          .datatype = DT_BOOL,
                          .default_text = u"0",
                          .flags = IO_MINIMISED,
                          .notes = u"Sends the printout to a debugger's trace window"},
                         &M::use_trace_window_},
            ModulePin<M>{PN_OVERLOAD_TEST,
                         {.name = u"Engine Overload test",
                          .datatype = DT_BOOL,
                          .default_text = u"0",
                          .flags = IO_MINIMISED,
                          .notes = u"Overloads audio engine briefly when pressed"},
                         &M::overload_test_},
        };
    }
    static constexpr ModuleTypeRecord kType{u"Monitor", NAME_MONITOR, GROUP_SPECIAL, MI_PANEL_GUI | MI_STRUCTURE_VIEW,
                                            &CreateInstance};
    // How long the overload test keeps the audio thread busy.
    static constexpr int kOverloadMilliseconds = 300;
    // The longest report interval: a day of samples at 192 kHz.
    static constexpr double kMaxReportSamples = 192000.0 * 86400.0;

    void Open() override;
    void OnPlugStateChange(uint32_t time, Connector* from, int state) noexcept override;
    void HandleEvent(VarnolaEvent* e) noexcept override;

    // Texts dropped since the last one shown.
    int DroppedTexts() const noexcept { return console_.Dropped(); }
    int DenormalCount() const noexcept { return denormals_; }

private:
    using Line = FixedText<160>;
    static constexpr int kNothingReceived = -1000;
    static constexpr int kAbsenceReported = -1001;
    static constexpr int kAcknowledged = 0;
    static constexpr int kJustAnnounced = 1;
    static constexpr int kRunning = 2;

    void PassThrough(int offset, int count) noexcept;
    void Print(std::u16string_view text) noexcept;
    void PrintTime(uint32_t time) noexcept;
    void TimePrefix(uint32_t time, Line& line) const noexcept;
    void PrintMidi(uint32_t time, const uint8_t* bytes, int size) noexcept;
    static void RefreshThunk(ug_base* module) noexcept;
    static void ReportThunk(ug_base* module) noexcept;
    void OnRefreshTimer() noexcept;
    void OnReportTimer() noexcept;
    uint32_t Rate() const noexcept;

    int16_t channel_ = -1;  // stored; selects nothing
    uint8_t midi_in_ = 0;
    int16_t display_mode_ = kInVoltage;
    int displayed_status_ = 0;
    float* in_ = nullptr;
    float* out_ = nullptr;
    int denormals_ = 0;
    int printed_denormals_ = -1;
    bool print_state_changes_ = true;
    bool print_ticks_ = false;       // stored; prints nothing
    bool use_trace_window_ = false;  // stored; there is no trace window
    int report_interval_ = 0;
    double print_time_ = 0.0;
    int status_shown_ = 0;
    int refresh_interval_ = 0;
    float printed_voltage_ = 0.0f;
    float previous_ = 0.0f;
    int input_status_ = kNothingReceived;
    bool overload_test_ = false;
    bool overload_was_on_ = false;
    ConsolePrinter console_;
};

static_assert(PinTableIsValid(ug_monitor::Pins(), ug_monitor::PN_COUNT));
