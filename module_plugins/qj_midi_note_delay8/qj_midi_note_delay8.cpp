// qj_midi_note_delay8: up to eight echoes of every note of one channel and
// range. Each defined echo (transpose not OFF) is delayed by a number of
// beats at the tempo input, transposed, scaled in velocity and sent on its
// own output and channel. The last defined echo can be fed back into the
// module's own input, so it repeats, transposed again and its velocity
// scaled by the feedback each time, until the velocity falls below the
// shutdown value. Incoming MIDI is never passed on. A rise of Reset/Panic
// sends All Notes Off on every output and channel. Sleeps between events.
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "vn_sdk/ModuleLibrary.h"
#include "vn_sdk/PinList.h"
#include "vn_sdk/VNGUI_base.h"
#include "vn_sdk/VNModule_base.h"

using namespace vn::sdk;

namespace {

// Turns each accepted note into up to eight messages stamped for a later time, so the time stamps
// do the delaying and the processing call only sleeps. The first part builds the item texts and
// the pin table at compile time. OnMidiData then filters a message, stores or looks up the note's
// velocity in held_, sends the defined echoes and may send one more message to the module's own
// MIDI input, which brings it back to OnMidiData as a new note. Echo settings are read when a note
// arrives, except the velocity factor, which is cached when its pin changes.
constexpr int kEchoes = 8;
constexpr int kNotes = 128;
constexpr int kChannels = 16;
constexpr int32_t kNoteOff = 0x80;
constexpr int32_t kNoteOn = 0x90;
constexpr int32_t kAllNotesOff = 0x7BB0;  // controller 123, value 0, on channel 0
constexpr int16_t kNoRangeBound = -1;
// Lies outside the -48 to 48 of real transpositions and must match the OFF entry written by
// kTransposeListBuild.
constexpr int16_t kEchoOff = -256;
constexpr int32_t kMaxVelocity = 127;

// ---------------------------------------------------------------- the pin lists' texts

// A text built at compile time: one pass counts, one pass writes.
struct TextSize {
    // Has the same Append as Text, so one build function can run first to count and then to write.
    size_t size = 0;
    constexpr void Append(const char* s)
    {
        while (*s++) ++size;
    }
};
template <size_t N>
struct Text {
    // The extra element stays zero and ends the string; Append itself writes no terminator.
    std::array<char, N + 1> chars{};
    size_t size = 0;
    constexpr void Append(const char* s)
    {
        while (*s) chars[size++] = *s++;
    }
};
template <class Out>
constexpr void AppendNumber(Out& out, int v)
{
    char digits[12] = {};
    int n = 0;
    const bool negative = v < 0;
    // Negating as unsigned keeps the most negative int from overflowing.
    unsigned u = negative ? 0u - static_cast<unsigned>(v) : static_cast<unsigned>(v);
    // The digits come out last one first: -48 stores '8', '4' and is turned round below. Testing
    // at the end lets 0 still produce one digit.
    do {
        digits[n++] = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u);
    char text[13] = {};
    int k = 0;
    if (negative) text[k++] = '-';
    while (n) text[k++] = digits[--n];
    out.Append(text);
}
// "Off=-1", then C-1=0 ... G9 (note n has value n); octaves apart by a
// comma, a blank and tabs.
constexpr auto kNoteListBuild = [](auto out) {
    constexpr const char* kNames[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    out.Append("Off=-1");
    for (int n = 0; n < kNotes; ++n) {
        out.Append(n % 12 == 0 && n > 0 ? ", \t\t" : ",");
        out.Append(kNames[n % 12]);
        // Note 60 gives 60 / 12 - 1 = 4, so C4; note 127 gives G and 9.
        AppendNumber(out, n / 12 - 1);
        if (n == 0) out.Append("=0");
        if (n == 12) out.Append("=12");
    }
    return out;
};
// 0 to 200 %, in groups of ten.
constexpr auto kPercentListBuild = [](auto out) {
    out.Append("0=0");
    for (int v = 1; v <= 200; ++v) {
        out.Append(v % 10 == 0 ? ",\t" : ",");
        AppendNumber(out, v);
    }
    return out;
};
// -48 to -1, OFF (-256), 0 to 48, in groups of twelve.
constexpr auto kTransposeListBuild = [](auto out) {
    out.Append("-48=-48");
    for (int v = -47; v <= 48; ++v) {
        if (v == 0) out.Append(", \tOFF=-256");
        out.Append(v % 12 == 0 ? ", \t" : ",");
        AppendNumber(out, v);
        // The explicit value puts the entries after OFF back on their own numbers instead of
        // carrying on from -256.
        if (v == 0) out.Append("=0");
    }
    return out;
};
// 1 to 127.
constexpr auto kShutdownListBuild = [](auto out) {
    out.Append("1=1");
    for (int v = 2; v <= kMaxVelocity; ++v) {
        out.Append(",");
        AppendNumber(out, v);
    }
    return out;
};

template <auto Build>
constexpr auto Built()
{
    // The counting pass gives the exact length as a constant, which the array type needs. Both
    // passes must append the same pieces, so a build function may depend on nothing but its own
    // loops.
    constexpr size_t n = Build(TextSize{}).size;
    Text<n> text{};
    return Build(text);
}
// These must stay objects of static lifetime: the pin table keeps bare pointers into their
// characters.
constexpr auto kNoteList = Built<kNoteListBuild>();
constexpr auto kPercentList = Built<kPercentListBuild>();
constexpr auto kTransposeList = Built<kTransposeListBuild>();
constexpr auto kShutdownList = Built<kShutdownListBuild>();
constexpr const char* kChannelList = "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16";

// ---------------------------------------------------------------- pins

enum Pin {
    PN_MIDI_IN,
    PN_CHANNEL,
    PN_NOTE_LOW,
    PN_NOTE_HIGH,
    PN_TEMPO,
    PN_FIRST_ECHO,  // five pins per echo, in this order:
    // The 5 has to equal EP_COUNT. With eight echoes starting at pin 5, feedback is pin 45.
    PN_FEEDBACK = PN_FIRST_ECHO + 5 * kEchoes,
    PN_SHUTDOWN,
    PN_ACTIVE,
    PN_RESET,
    PN_COUNT,
};
enum EchoPin { EP_TIME, EP_VELOCITY, EP_TRANSPOSE, EP_CHANNEL, EP_OUTPUT, EP_COUNT };
constexpr int EchoPinOf(int echo, EchoPin which)
{
    // The channel of the third echo (echo 2) is 5 + 5 * 2 + 3 = pin 18.
    return PN_FIRST_ECHO + EP_COUNT * echo + which;
}

constexpr const char* kTimeNames[kEchoes] = {"1: Time (Beats)", "2: Time (Beats)", "3: Time (Beats)",
                                             "4: Time (Beats)", "5: Time (Beats)", "6: Time (Beats)",
                                             "7: Time (Beats)", "8: Time (Beats)"};
constexpr const char* kVelocityNames[kEchoes] = {"1: Velocity%", "2: Velocity%", "3: Velocity%", "4: Velocity%",
                                                 "5: Velocity%", "6: Velocity%", "7: Velocity%", "8: Velocity%"};
constexpr const char* kTransposeNames[kEchoes] = {
    "1: Transpose (+/-48)", "2: Transpose (+/-48)", "3: Transpose (+/-48)", "4: Transpose (+/-48)",
    "5: Transpose (+/-48)", "6: Transpose (+/-48)", "7: Transpose (+/-48)", "8: Transpose (+/-48)"};
constexpr const char* kChannelNames[kEchoes] = {"1: Channel", "2: Channel", "3: Channel", "4: Channel",
                                                "5: Channel", "6: Channel", "7: Channel", "8: Channel"};
constexpr const char* kOutputNames[kEchoes] = {"MIDI Note Dly 1", "MIDI Note Dly 2", "MIDI Note Dly 3",
                                               "MIDI Note Dly 4", "MIDI Note Dly 5", "MIDI Note Dly 6",
                                               "MIDI Note Dly 7", "MIDI Note Dly 8"};

constexpr std::array<PinSpec, PN_COUNT> MakePins()
{
    std::array<PinSpec, PN_COUNT> pins{};
    pins[PN_MIDI_IN] = {"MIDI In", DR_IN, DT_MIDI};
    pins[PN_CHANNEL] = {"Channel(1-16)", DR_IN, DT_ENUM, "0", kChannelList};
    pins[PN_NOTE_LOW] = {"Note Range:Low", DR_IN, DT_ENUM, "-1", kNoteList.chars.data()};
    pins[PN_NOTE_HIGH] = {"Note Range:High", DR_IN, DT_ENUM, "-1", kNoteList.chars.data()};
    pins[PN_TEMPO] = {"Tempo/BPM Reference", DR_IN, DT_FSAMPLE, "120.00", "240,30,240,30"};
    for (int k = 0; k < kEchoes; ++k) {
        pins[EchoPinOf(k, EP_TIME)] = {kTimeNames[k], DR_IN, DT_FSAMPLE, "0.00", "8,0,8,0"};
        pins[EchoPinOf(k, EP_VELOCITY)] = {kVelocityNames[k], DR_IN, DT_ENUM, "100", kPercentList.chars.data()};
        pins[EchoPinOf(k, EP_TRANSPOSE)] = {kTransposeNames[k], DR_IN, DT_ENUM, "-256", kTransposeList.chars.data()};
        pins[EchoPinOf(k, EP_CHANNEL)] = {kChannelNames[k], DR_IN, DT_ENUM, "0", kChannelList};
        pins[EchoPinOf(k, EP_OUTPUT)] = {kOutputNames[k], DR_OUT, DT_MIDI};
    }
    pins[PN_FEEDBACK] = {"Feedback (last defined note)", DR_IN, DT_FSAMPLE, "0.00"};
    pins[PN_SHUTDOWN] = {"Feedback Shutdown(vel)", DR_IN, DT_ENUM, "1", kShutdownList.chars.data()};
    pins[PN_ACTIVE] = {"Active", DR_IN, DT_ENUM, "0", "OFF,ON"};
    pins[PN_RESET] = {"Reset/Panic", DR_IN, DT_FSAMPLE, "0", "10,0,10,0"};
    return pins;
}
constexpr auto kPins = MakePins();

// The clock of an echo: `beats_samples` samples after t0 (extended
// precision, truncated toward zero). A time before t0, or one that is not a
// number or beyond a 64-bit count (a tempo of 0, an infinite time), is t0.
uint32_t EchoClock(uint32_t t0, long double samples)
{
    constexpr long double kLimit = 9.2e18L;  // inside the 64-bit range
    const long double t = samples + static_cast<long double>(t0);
    // Written as a negated range test so that NaN fails it as well; it must come before the cast,
    // which is undefined for values outside the integer's range.
    if (!(t > -kLimit && t < kLimit)) return t0;
    const auto whole = static_cast<int64_t>(t);
    if (whole < static_cast<int64_t>(t0)) return t0;
    // With t0 = 4294967000 and 1000 samples the sum is 4294968000, which leaves as 704.
    return static_cast<uint32_t>(static_cast<uint64_t>(whole));  // the low 32 bits: the clock wraps
}

// trunc(velocity x factor) held to 0 ... 127 (NaN: 0).
int32_t ScaledVelocity(int32_t velocity, float factor)
{
    const float v = static_cast<float>(velocity) * factor;
    // The negated test catches NaN, and both limits are checked before the conversion to an
    // integer. 100 at 0.5 gives 50, 100 at 2.0 gives 127, and 1 at 0.5 gives 0, which callers
    // treat as nothing to send.
    if (!(v >= 1.0f)) return 0;
    return v >= static_cast<float>(kMaxVelocity) ? kMaxVelocity : static_cast<int32_t>(v);
}

int32_t Packed(int32_t status, int32_t channel, int32_t note, int32_t velocity)
{
    // The parts are added, so note and velocity must already lie in 0 to 127 or they would spill
    // into the next byte. Note-on, channel index 2, note 60, velocity 100 gives 0x643C92.
    return status + (channel & 0x0F) + (note << 8) + (velocity << 16);
}

class Module : public VNModule_base {
public:
    using VNModule_base::VNModule_base;

    bool GetPinProperties(int32_t index, VNPinProperties* p) override
    {
        // Entries not set here stay null: the MIDI pins have no variable.
        std::array<void*, PN_COUNT> variables{};
        variables[PN_CHANNEL] = &channel_;
        variables[PN_NOTE_LOW] = &note_low_;
        variables[PN_NOTE_HIGH] = &note_high_;
        variables[PN_TEMPO] = &tempo_;
        for (int k = 0; k < kEchoes; ++k) {
            Echo& e = echoes_[static_cast<size_t>(k)];
            variables[EchoPinOf(k, EP_TIME)] = &e.time;
            variables[EchoPinOf(k, EP_VELOCITY)] = &e.velocity_percent;
            variables[EchoPinOf(k, EP_TRANSPOSE)] = &e.transpose;
            variables[EchoPinOf(k, EP_CHANNEL)] = &e.channel;
        }
        variables[PN_FEEDBACK] = &feedback_;
        variables[PN_SHUTDOWN] = &shutdown_;
        variables[PN_ACTIVE] = &active_;
        variables[PN_RESET] = &reset_;
        return DescribePin(kPins, variables, index, p);
    }

    void Open() override
    {
        VNModule_base::Open();
        samples_per_minute_ = SampleRate() * 60.0f;
        held_.fill(0);
        previous_reset_ = 0.0f;
        SetSubProcess<&Module::SleepAtOnce>();
    }

    void OnPlugStateChange(VNPin* pin) override
    {
        const int32_t n = pin->index;
        if (n == PN_CHANNEL) {
            // The stored velocities belong to notes of the former channel; the new one starts with
            // every note free.
            held_.fill(0);
        } else if (n == PN_RESET) {
            // Pin 11 is 6 past the first echo pin: 6 % 5 = 1 marks a velocity pin and 6 / 5 = 1
            // selects the second echo.
            OnReset(pin->GetValue());
        } else if (n >= PN_FIRST_ECHO && n < PN_FEEDBACK && (n - PN_FIRST_ECHO) % EP_COUNT == EP_VELOCITY) {
            Echo& e = echoes_[static_cast<size_t>((n - PN_FIRST_ECHO) / EP_COUNT)];
            e.factor = static_cast<float>(e.velocity_percent) * 0.01f;
        }
    }

    void OnMidiData(int32_t, int32_t msg, int16_t) override
    {
        int32_t status = msg & 0xF0;
        // After the mask only note-off and note-on lie between these bounds, so controllers and
        // system messages end here.
        if (status > kNoteOn || status < kNoteOff || (msg & 0x0F) != channel_) return;
        int32_t velocity = (msg >> 16) & 0x7F;
        const int32_t note = (msg >> 8) & 0x7F;
        // In MIDI a note-on with velocity 0 means note-off.
        if (status == kNoteOn && velocity == 0) status = kNoteOff;
        // Fed-back notes pass these tests too, so a repeat that has been transposed out of the
        // range ends the chain.
        if (note_low_ != kNoRangeBound && note < note_low_) return;
        if (note_high_ != kNoRangeBound && note > note_high_) return;
        int32_t& held = held_[static_cast<size_t>(note)];
        if (status == kNoteOn) {
            // A second note-on for a held note is dropped, including a repeat that returns while
            // its note is still down. The active test stands only in this branch, so releases
            // still end their echoes after switching off.
            if (active_ == 0 || held != 0) return;
            held = velocity;
        } else {
            // Using the stored velocity makes the note-off pass the same velocity tests below as
            // its note-on did. A release velocity of 0 would scale to 0 and the echoes would get
            // no note-off.
            velocity = held;  // the note-off's own velocity is not used
            // No accepted note-on came before this release, so there is nothing to end.
            if (velocity == 0) return;
            held = 0;
        }
        const uint32_t t0 = static_cast<uint32_t>(SampleClock());
        // A tempo of 120 BPM arrives as 12.0 and one beat as 0.1. At 44100 Hz this is 2646000 / 12
        // = 220500, and one beat is 22050 samples, half a second. A tempo of 0 gives infinity or
        // NaN, which EchoClock turns into no delay.
        samples_per_beat_unit_ = samples_per_minute_ / Current(PN_TEMPO);
        bool any = false;
        int32_t last_note = 0;
        uint32_t last_time = t0;
        for (int k = 0; k < kEchoes; ++k) {
            const Echo& e = echoes_[static_cast<size_t>(k)];
            if (e.transpose == kEchoOff) continue;
            any = true;
            // Note and time are kept before the checks that may skip sending, so a defined echo
            // with 0 % velocity still sets the pitch and delay of the feedback.
            last_note = note + e.transpose;
            const float beats = Current(EchoPinOf(k, EP_TIME));
            last_time = EchoClock(t0, static_cast<long double>(beats) * samples_per_beat_unit_);
            const int32_t v = ScaledVelocity(velocity, e.factor);
            if (v < 1 || last_note < 0 || last_note >= kNotes) continue;
            if (VNPin* out = GetPin(EchoPinOf(k, EP_OUTPUT)))
                out->SendMIDI(static_cast<int32_t>(last_time), Packed(status, e.channel, last_note, v));
        }
        // Without a defined echo, last_note would still be its initial 0 and not a real pitch.
        if (active_ == 0 || !any) return;
        const float feedback = Current(PN_FEEDBACK);
        if (!(feedback > 0.0f)) return;
        // Limited to 127: more would come back as velocity 0, a note-off.
        const int32_t g = ScaledVelocity(velocity, feedback);
        // With velocity 100, feedback 0.5 and a shutdown of 10 the repeats carry 50, 25 and 12;
        // the next would be 6 and is not sent. The test against 1 holds even if the shutdown value
        // is 0 or less.
        if (g < shutdown_ || g < 1 || last_note < 0 || last_note >= kNotes) return;
        // A repeat with no delay is moved one sample on, so the loop advances in time instead of
        // returning at the same clock.
        const uint32_t when = last_time == t0 ? t0 + 1 : last_time;
        // Sent on the module's own channel, not the echo's, so that it passes the channel test on
        // its return.
        if (VNPin* in = GetPin(PN_MIDI_IN))
            in->SendMIDI(static_cast<int32_t>(when), Packed(status, channel_, last_note, g));
    }

private:
    struct Echo {
        float* time = nullptr;
        int16_t velocity_percent = 100;
        int16_t transpose = kEchoOff;
        int16_t channel = 0;
        // velocity_percent / 100, refreshed in OnPlugStateChange; the two defaults agree.
        float factor = 1.0f;
    };

    float Current(int32_t pin)
    {
        VNPin* p = GetPin(pin);
        return p ? p->GetValue() : 0.0f;
    }

    void OnReset(float v)
    {
        // Only a step from 0 or below to above 0 goes on. The values 0, 5, 7, 0, 3 trigger at 5
        // and at 3.
        if (previous_reset_ > 0.0f || !(v > 0.0f)) {
            previous_reset_ = v;
            return;
        }
        // Marked high before anything is sent, so a nested call would not trigger again; the real
        // value is stored at the end.
        previous_reset_ = 1.0f;
        // Later releases of these notes find velocity 0 and send nothing.
        held_.fill(0);
        const int32_t now = SampleClock();
        for (int k = 0; k < kEchoes; ++k) {
            VNPin* out = GetPin(EchoPinOf(k, EP_OUTPUT));
            if (!out) continue;
            for (int32_t c = 0; c < kChannels; ++c) out->SendMIDI(now, kAllNotesOff + c);
        }
        previous_reset_ = v;
    }

    int32_t SleepAtOnce(int32_t, int32_t)
    {
        // Messages leave from the MIDI and pin handlers, so a processing call has no samples to
        // write.
        Sleep();
        return 0;
    }

    int16_t channel_ = 0;
    int16_t note_low_ = kNoRangeBound;
    int16_t note_high_ = kNoRangeBound;
    float* tempo_ = nullptr;
    std::array<Echo, kEchoes> echoes_{};
    float* feedback_ = nullptr;
    int16_t shutdown_ = 1;
    int16_t active_ = 0;
    float* reset_ = nullptr;

    std::array<int32_t, kNotes> held_{};  // velocity of each held note, 0 when not held
    float samples_per_minute_ = 0.0f;
    float samples_per_beat_unit_ = 0.0f;
    float previous_reset_ = 0.0f;
};

class GuiModule : public VNGUI_base {
public:
    using VNGUI_base::VNGUI_base;
};

const ModuleType kTypes[] = {{
    .name = "QJ_Midi_Trans_Note_Dly_x8",
    .unique_id = "Midi_Trans_Note_Dly_x8_QJ2005",
    .about = "MIDI Transposed Note Delay x8.\n"
             "- MIDI In: notes of Channel(1-16) between Note Range:Low and High (Off: no bound) are echoed; "
             "nothing passes through.\n"
             "- Tempo/BPM Reference: the tempo in volts (120 V = 120 BPM).\n"
             "- For each of the eight echoes: Time (Beats) in volts (1 V = one beat), Velocity% (0 to 200), "
             "Transpose (+/-48; OFF: the echo is not defined), Channel, and its own MIDI output.\n"
             "- Feedback (last defined note): the last defined echo comes back into the input with its "
             "velocity times this value, echoed again, until it falls below Feedback Shutdown(vel).\n"
             "- Active: OFF takes no new notes and stops the feedback; released notes still end their "
             "echoes.\n"
             "- Reset/Panic: a rise above 0 V forgets the held notes and sends All Notes Off on every "
             "output and channel.",
    .make_processing = &MakeProcessingPart<Module>,
    .make_gui = &MakeGuiPart<GuiModule>,
}};

}  // namespace

VN_SDK_MODULE_EXPORTS(kTypes)
