/*
 * Turns gate, pitch and velocity inputs into one SoundFont note at a time on a left and a right
 * output. An opening gate runs StartNote, which selects a zone, derives its tuning and has
 * PickRoutine install the loop that fits; the loop then steps walk_ until the sample ends. A
 * closing gate only clears gate_held_, which the walk is given on every step, so the note may
 * sound on. PickRoutine reads playing_, walk_ and the tuning values, so these must be current
 * before it is called.
 */
#include "modules/generators/ug_osc_sf.h"

#include <algorithm>
#include <cmath>

#include "engine/SampleClock.h"
#include "engine/UPlug.h"

namespace {

constexpr int kMaxKey = 127;
constexpr float kVelocityScale = 127.0f;

// Key of a pitch in signal units (0.5 = key 69), within 0..127.
int KeyOf(float pitch) noexcept
{
    // The added half rounds to the nearest key, 0.1 being 12 keys: 0.6 gives floor(12 + 69.5) =
    // 81.
    const float key = std::floor((pitch - 0.5f) * 120.0f + 69.5f);
    // Written as a negated test so that NaN also gives key 0.
    if (!(key > 0.0f)) return 0;
    return key < static_cast<float>(kMaxKey) ? static_cast<int>(key) : kMaxKey;
}

int VelocityOf(float velocity) noexcept
{
    // Fractions are cut off, not rounded: 0.5 gives 63.5 and so 63. Negative values and NaN give
    // 0, and full scale or more gives 127.
    const float v = velocity * kVelocityScale;
    if (!(v > 0.0f)) return 0;
    return v < kVelocityScale ? static_cast<int>(v) : kMaxKey;
}

}  // namespace

void ug_osc_sf::Open()
{
    ug_base::Open();
    TakeInterpolationTable(*this);
    AttachBank(*this, CString(legacy_name_));
    playing_ = false;
    PickRoutine();
    ScheduleCall(sample_clock, &ug_osc_sf::CheckGate);
}

void ug_osc_sf::Close()
{
    ug_base::Close();
    // The zone is let go before the bank is released, so that no pointer to it outlives the
    // release.
    zone_ = nullptr;
    playing_ = false;
    ReleaseBank();
}

// Runs once from the schedule after Open: with the gate closed, both outputs are reported static,
// as no note will do it.
void ug_osc_sf::CheckGate(ug_base* m)
{
    auto* self = static_cast<ug_osc_sf*>(m);
    if (self->InputValue(PN_GATE) <= 0.0f) {
        self->TransmitPinState(PN_LEFT, self->sample_clock, ST_STATIC);
        self->TransmitPinState(PN_RIGHT, self->sample_clock, ST_STATIC);
    }
}

float ug_osc_sf::InputValue(int pin) const noexcept
{
    const UPlug* plug = PlugAt(pin);
    return plug ? plug->GetSampleValue() : 0.0f;
}

int ug_osc_sf::EditedChannel() noexcept
{
    SoundFontPanel* panel = Panel(*this);
    return panel ? std::clamp(panel->EditedChannel(), 0, SoundFontBank::kChannels - 1) : 0;
}

// With a scale tuning of 100, key_scale_ is 10, so a pitch 0.1 above root_pitch_ gives exp2(1),
// twice the step. rate_ratio_ corrects for the sample's own rate: 22050 Hz played at 44100 Hz
// steps by half.
uint32_t ug_osc_sf::PitchToIncrement(float pitch) const noexcept
{
    return ToIncrement(std::exp2((pitch - root_pitch_) * key_scale_) * rate_ratio_);
}

void ug_osc_sf::StartNote(float pitch, float velocity) noexcept
{
    if (!bank_) return;
    Wake();
    const int key = KeyOf(pitch);
    const ZoneChoice choice = SelectZone(0, key, VelocityOf(velocity));
    // zone_ is dereferenced only after PLAYABLE; any other outcome leaves the module silent.
    if (choice != ZoneChoice::PLAYABLE) {
        if (choice == ZoneChoice::ROM) SetRomWarning(*this);
        playing_ = false;
        PickRoutine();
        return;
    }
    ClearRomWarning(*this);
    const Jzone& z = *zone_;
    const ZoneSample& s = z.sample;
    key_scale_ = static_cast<float>(z.GetGenerator(GEN_SCALE_TUNING)) * 0.1f;
    const int root =
        z.GetGenerator(GEN_OVERRIDING_ROOT_KEY) >= 0 ? z.GetGenerator(GEN_OVERRIDING_ROOT_KEY) : s.recorded_key;
    const float tune = static_cast<float>(z.GetGenerator(GEN_FINE_TUNE) + s.pitch_correction) / 100.0f +
                       static_cast<float>(z.GetGenerator(GEN_COARSE_TUNE));
    // The key cancels out, leaving 0.5 + (root - 69 - tune) / 120. Root 60 without tuning gives
    // 0.425, so pitch 0.5 plays 9 semitones up at a scale tuning of 100.
    root_pitch_ = static_cast<float>(key - 69) / 120.0f + 0.5f - (tune + static_cast<float>(key - root)) / 120.0f;
    rate_ratio_ = static_cast<float>(s.sample_rate) / GetSampleRate();
    playing_ = true;
    PickRoutine();
    TransmitPinState(PN_LEFT, sample_clock, ST_RUN);
    TransmitPinState(PN_RIGHT, sample_clock, ST_RUN);
    // Set after PickRoutine, which may have put in the increment of the pin's current value; the
    // note starts from the pitch passed in, which GateWrapper takes at the very sample of the gate
    // edge.
    walk_.increment = PitchToIncrement(pitch);
}

// Leaves the installed routine alone, so callers must follow with PickRoutine or the old loop
// would run on without a zone.
void ug_osc_sf::StopNote(uint32_t time) noexcept
{
    TransmitPinState(PN_LEFT, time, ST_STOP);
    TransmitPinState(PN_RIGHT, time, ST_STOP);
    playing_ = false;
    zone_ = nullptr;
}

void ug_osc_sf::EndOfSample(uint32_t time) noexcept
{
    StopNote(time);
    PickRoutine();
    // Restarts the count that Silent runs down before the module may sleep.
    ResetStaticCount();
}

void ug_osc_sf::PickRoutine() noexcept
{
    const UPlug* pitch = PlugAt(PN_PITCH);
    const bool streaming_pitch = pitch && pitch->stream_state == ST_RUN;
    if (!playing_) {
        inner_ = static_cast<ProcessFunc>(&ug_osc_sf::Silent);
    } else if (streaming_pitch) {
        inner_ = walk_.stereo ? static_cast<ProcessFunc>(&ug_osc_sf::Play<true, true>)
                              : static_cast<ProcessFunc>(&ug_osc_sf::Play<false, true>);
    } else {
        // A static pitch needs its increment only once; a later change of the pin comes back here
        // through OnPlugStateChange.
        walk_.increment = PitchToIncrement(InputValue(PN_PITCH));
        inner_ = walk_.stereo ? static_cast<ProcessFunc>(&ug_osc_sf::Play<true, false>)
                              : static_cast<ProcessFunc>(&ug_osc_sf::Play<false, false>);
    }
    // A streaming gate needs the wrapper around inner_. Otherwise process_function equals inner_,
    // which Silent takes as leave to sleep.
    const UPlug* gate = PlugAt(PN_GATE);
    if (gate && gate->stream_state == ST_RUN)
        SetProcessFunction(&ug_osc_sf::GateWrapper);
    else
        process_function = inner_;
}

void ug_osc_sf::OnPlugStateChange(uint32_t time, Connector* from, int state) noexcept
{
    const int pin = from && from->to ? from->to->index : -1;
    switch (pin) {
    case PN_GATE:
        if (state == ST_RUN) {
            SetProcessFunction(&ug_osc_sf::GateWrapper);
        } else {
            const float gate = InputValue(PN_GATE);
            // A positive static gate starts the note afresh even if one is already held.
            gate_held_ = gate > 0.0f;
            if (gate_held_) StartNote(InputValue(PN_PITCH), InputValue(PN_VELOCITY));
            PickRoutine();
        }
        return;
    case PN_PITCH:
        PickRoutine();
        return;
    case PN_BANK:
        ClearRomWarning(*this);
        if (bank_) bank_->SetChannelBank(EditedChannel(), bank_number_);
        RequestGuiRefresh();
        break;
    case PN_PATCH:
        MidiProgramChange(EditedChannel(), patch_number_);
        break;
    default:
        return;
    }
    // A new bank or patch restarts a playing note with what it chooses now.
    if (playing_) {
        StopNote(time);
        StartNote(InputValue(PN_PITCH), InputValue(PN_VELOCITY));
        // Needed even after StartNote, which returns without choosing a routine when there is no
        // bank.
        PickRoutine();
    }
}

void ug_osc_sf::MidiProgramChange(int channel, int program) noexcept
{
    ClearRomWarning(*this);
    if (bank_) bank_->SetChannelPreset(channel, program);
    RequestGuiRefresh();
}

void ug_osc_sf::HandleUiNotify(int code, int value) noexcept
{
    switch (code) {
    case 1:
        if (SoundFontPanel* panel = Panel(*this); panel && bank_) {
            const SoundFontPanel::ChannelChoice c = panel->GetChannelChoice(0);
            bank_->SetChannelBank(0, c.bank);
            bank_->SetChannelPreset(0, c.program);
        }
        RequestGuiRefresh();
        break;
    case 9:
        // The panel loaded another bank: the note stops; the bank it holds
        // now is taken when the engine starts again.
        StopNote(sample_clock);
        PickRoutine();
        break;
    default:
        ug_base::HandleUiNotify(code, value);
        break;
    }
}

void ug_osc_sf::Silent(int offset, int count) noexcept
{
    std::fill_n(left_ + offset, count, 0.0f);
    std::fill_n(right_ + offset, count, 0.0f);
    if (process_function != inner_) return;  // the gate wrapper keeps watching
    static_count -= count;
    if (static_count < 0) SetProcessFunction(&ug_base::TrySleep);
}

template <bool Stereo, bool StreamingPitch>
void ug_osc_sf::Play(int offset, int count) noexcept
{
    const uint32_t start = sample_clock;
    float* left = left_ + offset;
    float* right = right_ + offset;
    const float* pitch = pitch_ + offset;
    for (int i = 0; i < count; ++i) {
        if constexpr (StreamingPitch) walk_.increment = PitchToIncrement(pitch[i]);
        // When the walk ends, the rest of the run is zeroed here, because Silent takes over only
        // from the next call. The stop is stamped with the exact sample, start + i.
        if (!walk_.Advance(gate_held_)) {
            std::fill(left + i, left + count, 0.0f);
            std::fill(right + i, right + count, 0.0f);
            EndOfSample(start + static_cast<uint32_t>(i));
            return;
        }
        const float main = Main();
        if constexpr (Stereo) {
            right[i] = main;
            left[i] = Partner();
        } else {
            left[i] = main;
            right[i] = main;
        }
    }
}

// Splits the block at gate edges. With the gate closed and rising at sample 3 of 8, the inner
// routine runs for 3 samples, StartNote runs, and the routine it chose runs for the other 5.
// sample_clock is moved to the start of each piece so that events sent from within carry the right
// time, and is put back at the end.
void ug_osc_sf::GateWrapper(int offset, int count) noexcept
{
    const uint32_t start = sample_clock;
    int i = 0;
    while (i < count) {
        int j = i;
        while (j < count && (gate_[offset + j] > 0.0f) == gate_held_) ++j;
        if (j > i) {
            sample_clock = start + static_cast<uint32_t>(i);
            CallInner(offset + i, j - i);
        }
        if (j >= count) break;
        gate_held_ = !gate_held_;
        sample_clock = start + static_cast<uint32_t>(j);
        if (gate_held_) StartNote(pitch_[offset + j], velocity_[offset + j]);
        i = j;
    }
    sample_clock = start;
}

template void ug_osc_sf::Play<false, false>(int, int) noexcept;
template void ug_osc_sf::Play<false, true>(int, int) noexcept;
template void ug_osc_sf::Play<true, false>(int, int) noexcept;
template void ug_osc_sf::Play<true, true>(int, int) noexcept;
