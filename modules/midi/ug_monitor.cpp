/*
 * Copies a signal from input to output while checking it, and prints what it sees to a console.
 * OnPlugStateChange notes the announced input state and passes it on; PassThrough compares the
 * samples with that state and counts denormals. Two timers started in Open schedule themselves
 * again: one keeps the displayed state current, the other prints the voltage or the denormal
 * count. MIDI events are printed as they arrive.
 */
#include "modules/midi/ug_monitor.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>

#include "engine/ControllerNames.h"
#include "engine/StreamStateText.h"
#include "engine/UPlug.h"
#include "engine/VarnolaEvent.h"

namespace {

constexpr float kVoltsPerUnit = 10.0f;
constexpr int kRefreshesPerSecond = 10;
// The "Denormal Detector" test: exponent and three highest mantissa bits 0.
constexpr uint32_t kDenormalMask = 0x7FF00000u;
constexpr size_t kControllerNameChars = 20;
constexpr int kSysexBytesShown = 10;

}  // namespace

// Never 0, since TimePrefix divides by it.
uint32_t ug_monitor::Rate() const noexcept
{
    const auto rate = static_cast<uint32_t>(GetSampleRate());
    return rate > 0 ? rate : 1;
}

void ug_monitor::Open()
{
    ug_base::Open();
    ControllerNames();  // built here, not on the audio thread
    SetProcessFunction(&ug_monitor::PassThrough);
    // 44100 Hz gives 4410 samples. The minimum of 1 keeps the timer moving forward at a rate below
    // 10.
    refresh_interval_ = std::max(1, static_cast<int>(Rate()) / kRefreshesPerSecond);
    // A negative, huge or NaN "Print Time" prints no reports.
    const double samples = std::floor(static_cast<double>(GetSampleRate()) * print_time_);
    // The range is tested before the cast because converting NaN or an oversized double to int is
    // undefined. A "Print Time" of 0.5 at 48000 Hz gives 24000 samples; 0 means the report timer
    // is not started.
    report_interval_ = samples >= 1.0 && samples <= kMaxReportSamples ? static_cast<int>(samples) : 0;
    if (report_interval_ > 0) ScheduleCall(sample_clock + static_cast<uint32_t>(report_interval_), &ReportThunk);
    ScheduleCall(sample_clock + static_cast<uint32_t>(refresh_interval_), &RefreshThunk);
    Print(u"Open");
}

void ug_monitor::Print(std::u16string_view text) noexcept
{
    console_.Print(*this, text);
}

// Splits a sample time into minutes, seconds and left-over samples: at 44100 Hz, 2778400 is 1
// minute, 3 seconds and 100 samples.
void ug_monitor::TimePrefix(uint32_t time, Line& line) const noexcept
{
    const uint32_t rate = Rate();
    const uint32_t seconds = time / rate;
    line.Decimal(seconds / 60)
        .Append(u':')
        .Decimal(seconds % 60, 2, true)
        .Append(u'+')
        .Decimal(time % rate, 5, true)
        .Append(u' ');
}

void ug_monitor::PrintTime(uint32_t time) noexcept
{
    Line line;
    TimePrefix(time, line);
    Print(line.View());
}

void ug_monitor::PassThrough(int offset, int count) noexcept
{
    if (!in_) return;
    const float* in = in_ + offset;
    // An output without a wire may have no buffer.
    float* out = out_ ? out_ + offset : nullptr;
    for (int i = 0; i < count; ++i) {
        const float x = in[i];
        // Zero also passes the mask, so it is ruled out first. The mask leaves out the sign and
        // catches only the smaller denormals: 1e-39 is counted, 1e-38 is not.
        if (x != 0.0f && (std::bit_cast<uint32_t>(x) & kDenormalMask) == 0) ++denormals_;
        // The samples are checked only while the input is not announced as running, as a running
        // input may change freely.
        if (input_status_ < kRunning) {
            const uint32_t time = sample_clock + static_cast<uint32_t>(i);
            // If samples come before any state was announced, this is said once; the checks below
            // begin when OnPlugStateChange sets a state.
            if (input_status_ == kNothingReceived) {
                input_status_ = kAbsenceReported;
                Print(u"Inp Status ERR. No Status received at startup.\n");
            } else if (input_status_ == kAbsenceReported) {
                // Reported once.
            } else if (x != previous_ && input_status_ <= kAcknowledged) {
                // The input changed while announced as static.
                PrintTime(time);
                Line line;
                line.Append(u"Stat-ERR. Input ")
                    .Number(previous_ * kVoltsPerUnit, std::chars_format::fixed, 4)
                    .Append(u" V -> ")
                    .Number(x * kVoltsPerUnit, std::chars_format::fixed, 4)
                    .Append(u" V\n");
                Print(line.View());
            } else if (x == previous_ && input_status_ == kJustAnnounced) {
                PrintTime(time);
                Line line;
                line.Append(u"Unnesc ST_STATIC. Input ")
                    .Number(previous_ * kVoltsPerUnit, std::chars_format::fixed, 2)
                    .Append(u" V ->  ")
                    .Number(x * kVoltsPerUnit, std::chars_format::fixed, 2)
                    .Append(u" V\n");
                Print(line.View());
            }
            // Only the first sample after an announcement can show that it was unnecessary. From
            // the second on an equal value is what static promises, and only a change is worth a
            // message.
            if (input_status_ == kJustAnnounced) input_status_ = kAcknowledged;
        }
        // Kept up while the input runs too, so the first sample after a static announcement is
        // compared with the one just before it.
        previous_ = x;
        if (out) out[i] = x;
    }
}

void ug_monitor::OnPlugStateChange(uint32_t /*time*/, Connector* from, int state) noexcept
{
    if (!from) return;
    UPlug* input = PlugAt(PN_SIGNAL_IN);
    if (from->to == input) {
        // A stopped input is checked like a static one, since it must not change either. The
        // display and the output still get the state as it came.
        input_status_ = state == ST_STOP ? ST_STATIC : state;
        if (print_state_changes_) {
            PrintTime(sample_clock);
            Line line;
            line.Append(u"Inp ")
                .Append(GetStatString(state))
                .Append(u".   ")
                .Number(input->GetSampleValue() * kVoltsPerUnit, std::chars_format::general, 3)
                .Append(u" V\n");
            Print(line.View());
            displayed_status_ = state;
            RequestGuiRefresh();
        }
        // The output repeats the input sample for sample, so it takes the same state.
        TransmitPinState(PN_SIGNAL_OUT, sample_clock, state);
        return;
    }
    if (from->to == PlugAt(PN_OVERLOAD_TEST)) {
        // Busy, not asleep, for the test's length, once each time it is
        // switched on.
        if (overload_test_ && !overload_was_on_) {
            const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kOverloadMilliseconds);
            while (std::chrono::steady_clock::now() < end) {}
        }
        // The test must be switched off before it can run again.
        overload_was_on_ = overload_test_;
    }
}

void ug_monitor::RefreshThunk(ug_base* module) noexcept
{
    static_cast<ug_monitor*>(module)->OnRefreshTimer();
}

void ug_monitor::ReportThunk(ug_base* module) noexcept
{
    static_cast<ug_monitor*>(module)->OnReportTimer();
}

void ug_monitor::OnRefreshTimer() noexcept
{
    // status_shown_ is the state at the last timer refresh, so an unchanged state costs the GUI
    // nothing here.
    if (displayed_status_ != status_shown_) {
        RequestGuiRefresh();
        status_shown_ = displayed_status_;
    }
    // Comes after the comparison, so ST_STATIC is shown for one interval, about a tenth of a
    // second, before the next turn shows ST_STOP.
    if (displayed_status_ == ST_STATIC) displayed_status_ = ST_STOP;
    ScheduleCall(sample_clock + static_cast<uint32_t>(refresh_interval_), &RefreshThunk);
}

// Prints only when the value differs from the last one printed, so a steady input does not fill
// the console.
void ug_monitor::OnReportTimer() noexcept
{
    if (display_mode_ == kInVoltage) {
        const UPlug* input = PlugAt(PN_SIGNAL_IN);
        const float v = input ? input->GetSampleValue() : 0.0f;
        if (v != printed_voltage_) {
            printed_voltage_ = v;
            Line line;
            line.Number(v * kVoltsPerUnit, std::chars_format::fixed, 6).Append(u" Volts\n");
            Print(line.View());
        }
    } else if (display_mode_ == kDenormalCount) {
        // denormals_ is a running total, not the number since the last report.
        if (denormals_ != printed_denormals_) {
            printed_denormals_ = denormals_;
            Line line;
            line.Decimal(denormals_).Append(u" Denormals\n");
            Print(line.View());
        }
    }
    // Scheduled in every display mode, so a mode chosen later is picked up at the next turn. The
    // interval is above 0 here, because Open starts this timer only then.
    ScheduleCall(sample_clock + static_cast<uint32_t>(report_interval_), &ReportThunk);
}

void ug_monitor::HandleEvent(VarnolaEvent* e) noexcept
{
    if (e->event_type != UET_EVENT_MIDI) {
        ug_base::HandleEvent(e);
        return;
    }
    PrintMidi(e->time_stamp, e->Data(), e->parm2);
}

void ug_monitor::PrintMidi(uint32_t time, const uint8_t* bytes, int size) noexcept
{
    if (!bytes || size <= 0) return;
    const uint8_t status = bytes[0];
    // Missing data bytes count as 0, so a short message is not read past its end.
    const int d1 = size > 1 ? bytes[1] : 0;
    const int d2 = size > 2 ? bytes[2] : 0;
    Line line;
    TimePrefix(time, line);
    // Dropping the low four bits treats all 16 channels alike. For system messages those bits tell
    // the kind, so 0xF0 is split further by the full status.
    int kind = status & 0xF0;
    // By MIDI convention a Note On with velocity 0 is a Note Off: 90 3C 00 prints as one.
    if (kind == 0x90 && d2 == 0) kind = 0x80;
    switch (kind) {
    case 0x00:
        line.Append(u"Zeros bytes!");
        break;
    case 0x80:
        line.Append(u"Note Off (").Decimal(d1, 3).Append(u',').Decimal(d2, 3).Append(u')');
        break;
    case 0x90:
        line.Append(u"Note On  (").Decimal(d1, 3).Append(u',').Decimal(d2, 3).Append(u')');
        break;
    case 0xA0:
        line.Append(u"Patern (").Decimal(d1).Append(u')');
        break;
    case 0xB0:
        // A long controller name is cut to 20 characters. The name table was built in Open, so
        // looking one up does not build it on the audio thread.
        line.Append(u"Control (")
            .Append(GetControllerName(d1).view().substr(0, kControllerNameChars))
            .Append(u" 0x")
            .Hex(static_cast<uint32_t>(d2), 2)
            .Append(u" )");
        break;
    case 0xC0:
        line.Append(u"Prg change (").Decimal(d1, 3).Append(u')');
        break;
    case 0xD0:
        line.Append(u"Channel Pressure (").Decimal(d1, 3).Append(u')');
        break;
    case 0xE0:
        line.Append(u"Bender (").Decimal(d1, 3).Append(u')');
        break;
    case 0xF0:
        switch (status) {
        case 0xF0:
            line.Append(u"SYSEX");
            // Bounds the line whatever the message length: 12 bytes print as the first 10 and
            // "...".
            for (int i = 0; i < std::min(size, kSysexBytesShown); ++i) line.Append(u' ').Hex(bytes[i], 2, true);
            if (size > kSysexBytesShown) line.Append(u"...");
            break;
        case 0xF8:
            line.Append(u"CLOCK");
            break;
        case 0xFA:
            line.Append(u"CLOCK - Start");
            break;
        case 0xFB:
            line.Append(u"CLOCK - Continue");
            break;
        case 0xFC:
            line.Append(u"CLOCK - Stop");
            break;
        default:
            line.Append(u"SYSTEM (").Hex(status).Append(u')');
            break;
        }
        break;
    default:  // a data byte first
        line.Append(u"Byte = ")
            .Hex(static_cast<uint32_t>(kind), 2)
            .Append(u' ')
            .Hex(static_cast<uint32_t>(d1), 2)
            .Append(u' ')
            .Hex(static_cast<uint32_t>(d2), 2);
        break;
    }
    line.Append(u'\n');
    Print(line.View());
}
