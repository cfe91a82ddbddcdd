/*
 * Translates MIDI into calls on the container's voice list, and the events that come back into
 * virtual calls for the subclass. Only the first instance reads MIDI: HandleEvent filters by
 * channel and OnMidiMessage decodes. Bend and channel pressure are posted to every copy, while
 * notes go through the container. The copies share one bend table, which the first instance owns,
 * so it must be opened before they are.
 */
#include "engine/ug_notesource.h"

#include "engine/MidiHelpers.h"
#include "engine/SampleClock.h"
#include "engine/VnAudioMaster.h"
#include "engine/Voice.h"
#include "engine/ug_container.h"

namespace {
// Marks that no registered parameter is selected, so data entry meant for an NRPN cannot alter the
// bend range.
constexpr uint16_t kNoParameter = 0xFFFF;
}  // namespace

ug_notesource::ug_notesource()
{
    flags |= UGF_POLYPHONIC | UGF_NOTE_SOURCE | UGF_NEVER_SUSPEND | UGF_SORTS_EARLY;
    SetProcessFunction(&ug_notesource::CallSubProcess);
}

int32_t ug_notesource::VoiceMode() const noexcept
{
    // Packs two settings into one number: mono with priority 3 gives 3 * 256 + 4 = 772, while poly
    // passes polyphony_mode unchanged.
    return mono_mode ? mono_note_priority * 256 + 4 : polyphony_mode;
}

void ug_notesource::Open()
{
    if (!IsFirstInstance()) {
        // Borrowed, not owned: the pointer is valid only while the first instance stays open.
        bends_ = static_cast<ug_notesource*>(clone_source)->bends_;
        // Runs after the first instance, which posts its notes; taken from the
        // original, so that opening again does not lower it further.
        sort_order = clone_source->sort_order - 1;
    }
    SetProcessFunction(&ug_notesource::CallSubProcess);  // also after an earlier run slept
    ug_base::Open();
    if (IsFirstInstance()) {
        // Kept if it already exists, so opening again without closing preserves the bends and
        // ranges received so far.
        if (!own_bends_) own_bends_ = std::make_unique<BendTable>();
        bends_ = own_bends_.get();
    }
}

void ug_notesource::Close()
{
    ug_base::Close();
    // Frees the table for every copy, so none may read its bends_ after this.
    if (IsFirstInstance()) own_bends_.reset();
    bends_ = nullptr;
}

void ug_notesource::OnPlugStateChange(uint32_t /*time*/, Connector* from, int /*state*/) noexcept
{
    if (!IsFirstInstance() || !from || !from->to || from->to->index != PN_CHANNEL) return;
    if (midi_channel == last_channel) return;
    // Notes held on the old channel are released now, because their note-offs would no longer pass
    // the channel filter.
    if (ug_container* c = GetParentContainer())
        c->NoteOff(AudioMaster() ? AudioMaster()->sample_clock : sample_clock, -1, 64);
    OnMidiChannelChange();
    last_channel = midi_channel;
}

void ug_notesource::PostToAllCopies(uint32_t time, int type, int32_t p1)
{
    for (ug_base* m = this; m; m = m->next_clone) {
        // An event must not lie in a module's past: for time 100 and a copy already at 128, that
        // copy gets 128.
        const uint32_t t = ClockBefore(time, m->sample_clock) ? m->sample_clock : time;
        m->AddEvent(m->NewEvent(t, type, p1));
    }
}

void ug_notesource::HandleEvent(VarnolaEvent* e) noexcept
{
    switch (e->event_type) {
    case UET_NOTE_ON:
        // Note events carry the pitch in parm1, the key in parm2 and the velocity in parm3.
        NoteOn(e->parm2, static_cast<int>(e->parm3), e->parm1);
        break;
    case UET_NOTE_OFF:
        NoteOff(e->parm2, static_cast<int>(e->parm3));
        break;
    case UET_PITCH_BEND:
        PitchBend(static_cast<float>(e->parm1) / 8192.0f);
        break;
    case UET_AFTERTOUCH:
        Aftertouch(static_cast<float>(e->parm1) / 127.0f);
        break;
    case UET_NOTE_RETUNE:
        // The same conversion as for a new note: 69 * 16384 becomes 0.5, and each semitone adds
        // 1/120.
        Retune((static_cast<float>(e->parm1) / 16384.0f - 69.0f) / 120.0f + 0.5f);
        break;
    case UET_DEACTIVATE_VOICE:
        if (ug_container* c = GetParentContainer())
            c->DeactivateVoice(e->time_stamp, reinterpret_cast<Voice*>(e->parm3));
        break;
    case UET_SUSPEND:
        if (ug_container* c = GetParentContainer()) c->SuspendVoice(e->time_stamp, reinterpret_cast<Voice*>(e->parm3));
        break;
    case UET_EVENT_MIDI: {
        // Copies ignore raw MIDI; otherwise one key press would start a note per copy.
        if (!IsFirstInstance()) break;
        const uint8_t* bytes = e->Data();
        if (PassesMidiChannel(midi_channel, e->parm2, bytes)) OnMidiMessage(e->parm2, bytes);
        break;
    }
    default:
        ug_base::HandleEvent(e);
        break;
    }
}

void ug_notesource::OnMidiMessage(int length, const uint8_t* bytes) noexcept
{
    ug_container* list = GetParentContainer();
    if (!list || length < 1) return;
    const uint8_t status = bytes[0];
    if (status < 0x80) return;  // a message starts with its status byte
    const int channel = status & 0x0F;
    // Reads a data byte as 7 bits and gives 0 past the end of the message.
    auto data = [&](int i) { return i < length ? bytes[i] & 0x7F : 0; };
    const uint32_t time = sample_clock;
    switch (status & 0xF0) {
    case 0x90:
        if (length < 3) return;
        if (data(2) != 0) {
            list->NoteOn(time, data(1), data(2), VoiceMode(), -1);
            return;
        }
        // A note-on with velocity 0 is a note-off in MIDI, so it goes on to KeyUp with a release
        // velocity of 0.
        [[fallthrough]];
    case 0x80:
        if (length < 3) return;
        list->KeyUp(time, data(1), static_cast<float>(data(2)) / 127.0f, mono_mode != 0, mono_note_priority);
        return;
    case 0xB0: {
        if (length < 3) return;
        const int value = data(2);
        switch (data(1)) {
        case CC_BANK:
            // Channel index 9 is MIDI channel 10, the General MIDI drum channel, where bank 0 is
            // mapped to 128.
            BankSelect(channel, channel == 9 && value == 0 ? 128 : value);
            break;
        case CC_DATA_MSB:
        case CC_DATA_LSB:
            // Only RPN 0, the pitch-bend range, is handled.
            if (registered_parameter != 0) break;
            if (data(1) == CC_DATA_MSB)
                SetDataEntryMsb(&data_entry, value);
            else
                SetDataEntryLsb(&data_entry, value);
            // The high data byte counts whole semitones: a data entry of 256 gives a range of 2.
            if (bends_) (*bends_)[static_cast<size_t>(channel)].range = static_cast<float>(data_entry) / 128.0f;
            break;
        case CC_SUSTAIN:
        case CC_HOLD:
            // A pedal value of 64 or more counts as down, 63 or less as up.
            list->SetSustain(time, value >= 64);
            break;
        case CC_NRPN_LSB:
        case CC_NRPN_MSB:
            registered_parameter = kNoParameter;
            break;
        // Selecting a registered parameter leaves "none": the bits above the
        // 14-bit number are cleared, so RPN 0 can follow an NRPN.
        case CC_RPN_LSB:
            SetControllerLsb(&registered_parameter, value);
            break;
        case CC_RPN_MSB:
            SetControllerMsb(&registered_parameter, value);
            break;
        case CC_ALL_SOUND_OFF:
        case CC_ALL_NOTES_OFF:
            list->NoteOff(time, -1, 64);
            break;
        default:
            break;
        }
        return;
    }
    case 0xC0:
        if (length < 2) return;
        // Called directly on each copy instead of posted, so the program changes before later
        // events are handled.
        for (ug_base* m = this; m; m = m->next_clone) m->MidiProgramChange(channel, data(1));
        return;
    case 0xD0:
        if (length < 2) return;
        PostToAllCopies(time, UET_AFTERTOUCH, data(1));
        return;
    case 0xE0: {
        if (length < 3) return;
        // Centres the 14-bit value: bytes 0 and 64 give 0, 127 and 127 give 8191, 0 and 0 give
        // -8192.
        const int value = data(1) + 128 * data(2) - 8192;
        // The table serves notes that start later; the posted event moves the voices that already
        // exist.
        if (bends_) (*bends_)[static_cast<size_t>(channel)].bend = static_cast<float>(value) / 8192.0f;
        PostToAllCopies(time, UET_PITCH_BEND, value);
        return;
    }
    case 0xF0:
        // Accepts universal SysEx whose sub-ID is 8, MIDI tuning; byte 2, the device ID, is not
        // checked, so a message for any device is used.
        if (status == 0xF0 && length >= 4 && (bytes[1] == 0x7F || bytes[1] == 0x7E) && bytes[3] == 8)
            list->ProcessTuningSysex(time, bytes, length);
        return;
    default:
        return;
    }
}
