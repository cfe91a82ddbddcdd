// qj_note_mem_unison: note memory, hold and unison for one MIDI channel, in
// front of a MIDI-to-voltage converter. Mono mode plays one note at a time
// and returns to a remembered one (lowest, highest or most recent) when the
// sounding note is released, with a choice of velocity and optional hold;
// poly mode passes notes and can hold a chord until the next one starts.
// Every note leaves as up to 16 unison copies, spread in time and, with the
// new voicing, over channels 1 to 16; "Volume Adjust" says how much to lower
// the level for the stacked copies. Everything else passes unchanged.
#include <array>
#include <cstdint>

#include "vn_sdk/ModuleLibrary.h"
#include "vn_sdk/PinList.h"
#include "vn_sdk/SignalGuards.h"
#include "vn_sdk/VNGUI_base.h"
#include "vn_sdk/VNModule_base.h"

using namespace vn::sdk;

namespace {

// Remembers the notes of one MIDI channel in per-note tables and sends each played note as several
// copies. OnMidiData passes on what does not concern it and hands notes to a mono or a poly pair
// of handlers, which update the tables and send through SendNote. The copy count is stored at
// note-on, so the matching note-off reaches as many copies even if the setting has changed. Pin
// changes end notes that a new setting no longer allows, or work out the level for the stacked
// copies, which WriteVolume writes for one block before the module sleeps.
constexpr int kNotes = 128;
constexpr int kChannels = 16;
constexpr int32_t kMaxUnison = 16;
constexpr uint8_t kNone = 255;       // table entry: no note
constexpr int32_t kNoNote = 255;     // current note: none
constexpr int32_t kNoVelocity = -1;  // current velocity: none
constexpr uint32_t kNoStart = ~0u;   // start-time table: no note-on
constexpr int32_t kNoteOff = 0x80;
constexpr int32_t kNoteOn = 0x90;
constexpr int32_t kAllNotesOff = 0x7BB0;  // controller 123, value 0, on channel 0
// The spread input is milliseconds / 10; this many samples per second times
// it gives samples.
constexpr float kSpreadScale = 0.01f;

// The enumerators here and below follow the order of the item texts in kPins, since the pin
// variables are compared with them directly.
enum MemoryMode : int16_t { kLowest, kHighest, kLastNote, kMemoryOff };
enum VelocityMode : int16_t { kOriginalNote, kLastNoteOn, kLastNoteOff, kConstant };
enum VolumeMode : int16_t { kPeak, kEnergy, kVolumeOff };
enum Voicing : int16_t { kNewVoicing, kOriginalVoicing };

class Module : public VNModule_base {
public:
    enum Pin {
        PN_MIDI_IN,
        PN_MIDI_OUT,
        PN_MEMORY_MODE,
        PN_VELOCITY_MODE,
        PN_MONO_MODE,
        PN_CHANNEL,
        PN_NOTE_HOLD,
        PN_UNISON,
        PN_VOLUME_MODE,
        PN_VOLUME,
        PN_MONO_MODE_OUT,
        PN_ARP_STATUS,
        PN_VOICING,
        PN_RESET,
        PN_SPREAD,
    };
    static constexpr PinSpec kPins[] = {
        {"MIDI In", DR_IN, DT_MIDI},
        {"MIDI Out>", DR_OUT, DT_MIDI},
        {"Memory Mode (Mono)", DR_IN, DT_ENUM, "0", "Lowest,Highest,Last Note,Off"},
        {"Velocity Mode (Mono)", DR_IN, DT_ENUM, "0", "Original Note,Last Note On, Last Note Off, Constant"},
        {"Mono Mode", DR_IN, DT_ENUM, "0", "On=1,Off=0"},
        {"Channel(1-16)", DR_IN, DT_ENUM, "0", "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16"},
        {"Note Hold", DR_IN, DT_ENUM, "0", "OFF,ON"},
        {"Voices in Unison", DR_IN, DT_ENUM, "1", "1=1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16"},
        {"Volume Adjust Mode", DR_IN, DT_ENUM, "0", "Peak,Energy,Off"},
        {"Volume Adjust", DR_OUT, DT_FSAMPLE},
        {"Mono Mode:Midi_to_CV>", DR_OUT, DT_ENUM, "1", "On=1,Off=0"},
        {">Arp_Status", DR_IN, DT_ENUM, "0", "Arp_Off,Arp_On"},
        {"VN Voicing System", DR_IN, DT_ENUM, "0", "New(Restricted),Original(Old)"},
        {"Reset/Panic", DR_IN, DT_FSAMPLE, "0", "10,0,10,0"},
        {"Unison Note Spread (ms)", DR_IN, DT_FSAMPLE, "0", "250,0,250,0"},
    };

    using VNModule_base::VNModule_base;

    bool GetPinProperties(int32_t index, VNPinProperties* p) override
    {
        // Must keep the order of the Pin enum and kPins; the two MIDI pins have no variable.
        void* const variables[] = {nullptr,         nullptr,      &memory_mode_, &velocity_mode_, &mono_mode_,
                                   &channel_,       &note_hold_,  &unison_,      &volume_mode_,   &volume_out_,
                                   &mono_mode_out_, &arp_status_, &voicing_,     &reset_,         &spread_};
        return DescribePin(kPins, variables, index, p);
    }

    void Open() override
    {
        VNModule_base::Open();
        pressed_count_ = 0;
        ClearTables();
        block_size_ = BlockSize();
        // Each instance its own: instances may run at different rates.
        samples_per_spread_unit_ = SampleRate() * kSpreadScale;
        current_velocity_ = kNoVelocity;
        current_note_ = kNoNote;
        arp_status_ = 0;
        mono_mode_ = 0;
        was_mono_ = false;
        was_holding_ = false;
        previous_reset_ = 0.0f;
        out_ = GetPin(PN_MIDI_OUT);
        in_ = GetPin(PN_MIDI_IN);
        spread_in_ = GetPin(PN_SPREAD);
        SetSubProcess<&Module::WriteVolume>();
    }

    void OnMidiData(int32_t time_stamp, int32_t msg, int16_t) override
    {
        const auto t0 = static_cast<uint32_t>(time_stamp);
        const int32_t status = msg & 0xF0;
        const int32_t c = msg & 0x0F;
        // Everything above note-on (controllers, pitch bend, system messages) and every other
        // channel passes untouched.
        if (status > kNoteOn || c != Channel()) {
            Send(t0, msg);
            // The mask ignores the controller's value byte and the channel, which has just been
            // compared. The message itself goes out first, then the tracked notes are released.
            if (c == Channel() && (msg & 0xFFF0) == kAllNotesOff) ReleaseEverything(t0, c);
            return;
        }
        const int32_t note = (msg >> 8) & 0x7F;
        const int32_t velocity = (msg >> 16) & 0x7F;
        const bool note_on = status == kNoteOn && velocity > 0;
        // Only a status below 0x80 can still arrive here, which is not a channel message; it
        // passes as it is.
        if (status != kNoteOff && status != kNoteOn) {
            Send(t0, msg);
            return;
        }
        // An active arpeggiator forces the poly handlers even while Mono Mode is on.
        const bool mono = mono_mode_ == 1 && arp_status_ == 0;
        if (mono && note_on)
            MonoNoteOn(t0, c, note, velocity, msg);
        else if (mono)
            MonoNoteOff(t0, c, note, velocity, msg);
        else if (note_on)
            PolyNoteOn(t0, c, note, msg);
        else
            PolyNoteOff(t0, c, note, msg);
    }

    void OnPlugStateChange(VNPin* pin) override
    {
        switch (pin->index) {
        case PN_MONO_MODE:
            // On the change from poly to mono only the latest note may sound on. The others get a
            // note-off but stay in memory_, so a later mono release can return to them while their
            // keys are down.
            if (mono_mode_ == 1 && !was_mono_) {
                for (int n = 0; n < kNotes; ++n)
                    if (memory_[n] != kNone && n != current_note_)
                        SendNote(Now(), unison_table_[n], Channel(), NoteMessage(kNoteOff, n, 0));
            }
            was_mono_ = mono_mode_ == 1;
            UpdateVolume();
            break;
        case PN_UNISON:
        case PN_VOLUME_MODE:
            UpdateVolume();
            break;
        case PN_NOTE_HOLD:
            // Acts only when hold goes from on to off, hence the remembered previous setting.
            if (note_hold_ == 0 && was_holding_) ReleaseHeld();
            was_holding_ = note_hold_ != 0;
            break;
        case PN_RESET:
            OnReset(pin->GetValue());
            break;
        default:
            break;
        }
    }

private:
    int32_t Channel() const { return channel_ & 0x0F; }
    uint32_t Now() { return static_cast<uint32_t>(SampleClock()); }
    // 1 to 16 whatever a project stored.
    int32_t Unison() const { return unison_ < 1 ? 1 : unison_ > kMaxUnison ? kMaxUnison : unison_; }
    static int32_t NoteMessage(int32_t status, int32_t note, int32_t velocity)
    {
        // The channel bits stay empty unless the caller puts them in status; SendNote fills them
        // in for each copy.
        return status | (note & 0x7F) << 8 | (velocity & 0x7F) << 16;
    }

    void Send(uint32_t time, int32_t msg)
    {
        if (out_) out_->SendMIDI(static_cast<int32_t>(time), msg);
    }

    // n copies of the message, `spread` samples apart; with the new voicing
    // copy i goes to channel i + 1, with the original one all to c.
    void SendNote(uint32_t t0, int32_t copies, int32_t c, int32_t msg)
    {
        // Read once, so all copies are evenly spaced. At 44100 Hz a 20 ms setting arrives as 2.0
        // and gives 2.0 * 441 = 882 samples: three copies leave at t0, t0 + 882 and t0 + 1764,
        // with the new voicing on channels 1, 2 and 3.
        const uint32_t spread = SpreadSamples();
        // The channel is added below, so its bits must be clear first.
        msg &= ~0x0F;
        for (int32_t i = 0; i < copies; ++i)
            Send(t0 + static_cast<uint32_t>(i) * spread, msg + (voicing_ == kOriginalVoicing ? c : (i & 0x0F)));
    }

    // A negative spread, or not a number, is none.
    uint32_t SpreadSamples()
    {
        const float ms10 = spread_in_ ? spread_in_->GetValue() : 0.0f;
        const float samples = IndexRange(ms10 * samples_per_spread_unit_);
        return samples > 0.0f ? static_cast<uint32_t>(samples) : 0u;
    }

    void MonoNoteOn(uint32_t t0, int32_t c, int32_t note, int32_t velocity, int32_t msg)
    {
        // Saved before it is overwritten, because the old note has to be ended after the new one
        // has started.
        const int32_t previous = current_note_;
        current_note_ = note;
        memory_[note] = pressed_[note] = static_cast<uint8_t>(note);
        unison_table_[note] = static_cast<uint8_t>(Unison());
        start_[note] = t0;
        // In constant mode the first note sets the velocity for all that follow until nothing is
        // left to return to: 100 then 60 leaves as 100 and 100.
        if (velocity_mode_ == kConstant && current_velocity_ >= 0) {
            velocity_table_[note] = static_cast<uint8_t>(current_velocity_);
            msg = (msg & 0xFFFF) | (current_velocity_ & 0x7F) << 16;
        } else {
            current_velocity_ = velocity;
            velocity_table_[note] = static_cast<uint8_t>(velocity);
        }
        // With hold on, the note is still sounding, even if its key was up, so striking it again
        // refreshes the tables but sends nothing.
        if (previous == note && note_hold_ == 1) return;
        SendNote(t0, Unison(), c, msg);
        // The new note sounds before the old one ends.
        if (previous != kNoNote && previous != note)
            SendNote(t0, unison_table_[previous], c, (msg & 0xFF0000) | (previous << 8) | kNoteOff);
    }

    void MonoNoteOff(uint32_t t0, int32_t c, int32_t note, int32_t velocity, int32_t msg)
    {
        // Forgotten before the search below, so that the released note cannot be chosen as the one
        // to return to.
        pressed_[note] = memory_[note] = kNone;
        start_[note] = kNoStart;
        // A key that is not the sounding one already got its note-off when a newer note replaced
        // it; only the tables change.
        if (note != current_note_) return;
        const int32_t r = NoteToReturnTo(t0);
        if (r != kNoNote) {
            current_note_ = r;
            // Take note 60 struck at 100, then 64 at 70 and released at 30. Returning to 60 uses
            // 100 for Original Note and 30 for Last Note Off; the other modes keep the current
            // velocity, 70 for Last Note On and 100 for Constant.
            if (velocity_mode_ == kOriginalNote) current_velocity_ = velocity_table_[r];
            if (velocity_mode_ == kLastNoteOff) current_velocity_ = velocity;
            // The returning note starts anew, so it takes the present copy count and its later
            // note-off will use the same.
            unison_table_[r] = static_cast<uint8_t>(Unison());
            SendNote(t0, unison_table_[r], c, NoteMessage(kNoteOn, r, current_velocity_));
            if (note != r) {
                SendNote(t0, unison_table_[note], c, NoteMessage(kNoteOff, note, current_velocity_));
                start_[note] = kNoStart;
            }
        } else {
            // With hold on the note sounds on and stays current, so that the next note-on or
            // ReleaseHeld can end it.
            if (note_hold_ == 0) {
                // A release may have come as a note-on with velocity 0. These two modes turn it
                // into a real note-off with the same note and velocity; the others send it as
                // received.
                const bool as_note_off = memory_mode_ == kHighest || memory_mode_ == kLastNote;
                SendNote(t0, unison_table_[note], c, as_note_off ? (msg & ~0xF0) | kNoteOff : msg);
                current_note_ = kNoNote;
            }
            // Lets the next note set a fresh velocity in constant mode.
            current_velocity_ = kNoVelocity;
        }
    }

    int32_t NoteToReturnTo(uint32_t t0) const
    {
        switch (memory_mode_) {
        case kLowest:
            for (int n = 0; n < kNotes; ++n)
                if (memory_[n] != kNone) return n;
            return kNoNote;
        case kHighest:
            for (int n = kNotes - 1; n >= 0; --n)
                if (memory_[n] != kNone) return n;
            return kNoNote;
        case kLastNote: {
            int32_t found = kNoNote;
            uint32_t nearest = 0;
            for (int n = 0; n < kNotes; ++n) {
                if (memory_[n] == kNone || start_[n] == kNoStart) continue;
                // Unsigned subtraction stays right when the clock wraps: t0 = 100 and a start at
                // 4294967200 give an age of 196.
                const uint32_t age = t0 - start_[n];
                // The smallest age is the most recent note; at equal ages the lower note number
                // wins.
                if (found == kNoNote || age < nearest) {
                    found = n;
                    nearest = age;
                }
            }
            return found;
        }
        default:
            return kNoNote;
        }
    }

    void PolyNoteOn(uint32_t t0, int32_t c, int32_t note, int32_t msg)
    {
        pressed_[note] = static_cast<uint8_t>(note);
        // The count must rise for every note-on, so the increment stands before the hold test.
        // Only a note struck with no other key down starts a new chord.
        if (pressed_count_++ == 0 && note_hold_ == 1) {
            // The first note of a new chord ends the held one.
            for (int n = 0; n < kNotes; ++n) {
                if (memory_[n] == kNone) continue;
                SendNote(t0, unison_table_[n], c, NoteMessage(kNoteOff, n, 0));
                start_[n] = kNoStart;
            }
            // Cleared before the new note is entered, so a note repeated from the old chord is
            // ended first and then started again.
            memory_.fill(kNone);
        }
        start_[note] = t0;
        // Kept in poly mode too, because a switch to mono leaves this note sounding.
        current_note_ = note;
        memory_[note] = static_cast<uint8_t>(note);
        unison_table_[note] = static_cast<uint8_t>(Unison());
        SendNote(t0, unison_table_[note], c, msg);
    }

    void PolyNoteOff(uint32_t t0, int32_t c, int32_t note, int32_t msg)
    {
        pressed_[note] = kNone;
        start_[note] = kNoStart;
        // Stops at 0 for releases without a counted note-on, such as keys let go after a reset.
        if (pressed_count_ > 0) --pressed_count_;
        if (note_hold_ == 1) return;  // it sounds on until the next chord
        memory_[note] = kNone;
        // A note not struck since the tables were cleared has a copy count of 0, so nothing is
        // sent for it.
        SendNote(t0, unison_table_[note], c, (msg & ~0xF0) | kNoteOff);
    }

    // All Notes Off on the module's channel: 128 note-offs come back
    // through the module's own input and end what it started.
    void ReleaseEverything(uint32_t t0, int32_t c)
    {
        // Going through the input lets the ordinary note-off handlers bring the tables and the key
        // count up to date.
        if (!in_) return;
        for (int n = 0; n < kNotes; ++n) in_->SendMIDI(static_cast<int32_t>(t0), NoteMessage(kNoteOff + c, n, 0));
    }

    void ReleaseHeld()
    {
        const uint32_t now = Now();
        // Counted afresh from the keys, because the mono handlers do not maintain this number.
        pressed_count_ = 0;
        for (int n = 0; n < kNotes; ++n)
            if (pressed_[n] != kNone) ++pressed_count_;
        for (int n = 0; n < kNotes; ++n) {
            // Held means remembered while its key is up; keys still down go on sounding.
            if (memory_[n] == kNone || pressed_[n] != kNone) continue;
            SendNote(now, unison_table_[n], Channel(), NoteMessage(kNoteOff, n, 0));
            memory_[n] = kNone;
            start_[n] = kNoStart;
        }
        // A note held in mono mode left memory_ when its key was released, so the loop above
        // cannot find it and it is ended here.
        if (current_note_ != kNoNote && pressed_[current_note_] == kNone) {
            SendNote(now, unison_table_[current_note_], Channel(), NoteMessage(kNoteOff, current_note_, 0));
            current_note_ = kNoNote;
        }
    }

    void UpdateVolume()
    {
        // Reports mono only when a single copy leaves per note; with two or more copies the output
        // is 0 even in mono mode.
        mono_mode_out_ = Unison() == 1 && mono_mode_ == 1 ? 1 : 0;
        if (VNPin* pin = GetPin(PN_MONO_MODE_OUT)) pin->TransmitStatusChange(SampleClock(), ST_STATIC);
        const auto n = static_cast<float>(Unison());
        const float x = 1.0f - 1.0f / n;
        // For 4 copies Peak gives 0.25, and Energy gives 1 - 0.75 * 0.75 = 0.4375. One copy gives
        // 1 in every mode.
        volume_ = volume_mode_ == kPeak ? 1.0f / n : volume_mode_ == kEnergy ? 1.0f - x * x : 1.0f;
        // Makes WriteVolume fill a whole block with the new value before it sleeps.
        countdown_ = block_size_;
        if (VNPin* pin = GetPin(PN_VOLUME)) pin->TransmitStatusChange(SampleClock(), ST_STATIC);
    }

    void OnReset(float v)
    {
        // Only a rise from 0 or below triggers. A value that stays positive is just stored, and so
        // is NaN.
        if (previous_reset_ > 0.0f || !(v > 0.0f)) {
            previous_reset_ = v;
            return;
        }
        previous_reset_ = 1.0f;
        pressed_count_ = 0;
        ClearTables();
        current_velocity_ = kNoVelocity;
        current_note_ = kNoNote;
        const uint32_t now = Now();
        // Goes to all 16 channels, since the new voicing spreads the copies beyond the module's
        // own one.
        for (int32_t ch = 0; ch < kChannels; ++ch) Send(now, kAllNotesOff + ch);
        previous_reset_ = v;
    }

    void ClearTables()
    {
        pressed_.fill(kNone);
        memory_.fill(kNone);
        velocity_table_.fill(0);
        // With a count of 0, a release that arrives after clearing sends no copies.
        unison_table_.fill(0);
        start_.fill(kNoStart);
    }

    int32_t WriteVolume(int32_t offset, int32_t frames)
    {
        countdown_ -= frames;
        if (countdown_ <= 0) Sleep();  // this block is still written
        for (int32_t i = offset; i < offset + frames; ++i) volume_out_[i] = volume_;
        return 0;
    }

    // Pin variables.
    int16_t memory_mode_ = kLowest;
    int16_t velocity_mode_ = kOriginalNote;
    int16_t mono_mode_ = 0;
    int16_t channel_ = 0;
    int16_t note_hold_ = 0;
    int16_t unison_ = 1;
    int16_t volume_mode_ = kPeak;
    float* volume_out_ = nullptr;
    int16_t mono_mode_out_ = 1;
    int16_t arp_status_ = 0;
    int16_t voicing_ = kNewVoicing;
    float* reset_ = nullptr;
    float* spread_ = nullptr;

    // Per note.
    std::array<uint8_t, kNotes> pressed_{};
    // Notes that mono mode can return to, or that poly mode has to end later. Under poly hold an
    // entry outlives its key, while pressed_ follows the key itself.
    std::array<uint8_t, kNotes> memory_{};
    // Written by mono note-ons only and read when returning with the original velocity.
    std::array<uint8_t, kNotes> velocity_table_{};
    std::array<uint8_t, kNotes> unison_table_{};
    // Note-on times on the sample clock, compared only by their distance from the present.
    std::array<uint32_t, kNotes> start_{};

    int32_t current_note_ = kNoNote;
    int32_t current_velocity_ = kNoVelocity;
    int32_t pressed_count_ = 0;
    float volume_ = 1.0f;
    int32_t countdown_ = 0;
    int32_t block_size_ = 0;
    float previous_reset_ = 0.0f;
    float samples_per_spread_unit_ = 0.0f;
    // The previous mono and hold settings, from which OnPlugStateChange detects a switch.
    bool was_mono_ = false;
    bool was_holding_ = false;
    VNPin* out_ = nullptr;
    VNPin* in_ = nullptr;
    VNPin* spread_in_ = nullptr;
};

class GuiModule : public VNGUI_base {
public:
    using VNGUI_base::VNGUI_base;
};

const ModuleType kTypes[] = {{
    .name = "QJ_Note_Mem_Hold_Unison2",
    .unique_id = "NOTE_MEM_UNISON_PLUS_QJ2005",
    .about = "Note Memory, Hold and Unison. Put it in the MIDI chain before a Midi to CV on one channel.\n"
             "- Mono Mode On: one note at a time; when it is released the module returns to a remembered "
             "note (Memory Mode: Lowest, Highest, Last Note, Off) with the velocity of Velocity Mode.\n"
             "- Mono Mode Off: notes pass; Note Hold keeps a chord until the next one starts.\n"
             "- Voices in Unison: each note leaves this many times, Unison Note Spread (ms) apart; the New "
             "voicing sends copy n on channel n (set the Midi to CV's channels to match), the Original one "
             "all on the module's channel.\n"
             "- Volume Adjust: the level to use for the stacked copies (Peak or Energy), wire it to a VCA.\n"
             "- Mono Mode:Midi_to_CV>: to the mono-mode input of the Midi to CV; >Arp_Status: from an "
             "arpeggiator (on: poly behaviour).\n"
             "- Reset/Panic: a rise above 0 V forgets every note and sends All Notes Off.",
    .make_processing = &MakeProcessingPart<Module>,
    .make_gui = &MakeGuiPart<GuiModule>,
}};

}  // namespace

VN_SDK_MODULE_EXPORTS(kTypes)
