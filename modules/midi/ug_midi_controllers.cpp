/*
 * Turns channel messages into gliding output signals. OnMidiData decodes a message and hands the
 * new target to SetOutput, which starts that output's ramp and makes ProcessOutputs the process
 * function; once the ramps allow it, ProcessOutputs switches to TrySleep. Controller values stay
 * in values_ between messages, so an MSB and an LSB that arrive separately combine into one
 * number.
 */
#include "modules/midi/ug_midi_controllers.h"

#include "engine/MidiHelpers.h"

namespace {

// Pitch bend: -8192 .. 8191 steps of 2^-13.
constexpr float kBendStep = 1.0f / 8192.0f;
constexpr int kBendCentre = 8192;

}  // namespace

int ug_midi_controllers::ControllerNumber(int i) const noexcept
{
    switch (i) {
    case 0:
        return type1_;
    case 1:
        return type2_;
    case 2:
        return type3_;
    default:
        return type4_;
    }
}

void ug_midi_controllers::Open()
{
    ug_midi_device::Open();
    // The rate is truncated before the division: 44100 Hz gives 44100 / 60 = 735 samples.
    const int glide = static_cast<int>(GetSampleRate()) / kGlideDivisor;
    for (size_t i = 0; i < outputs_.size(); ++i) {
        outputs_[i].Init(ramped_output::LINEAR, glide);
        // Output i binds to the i-th pin from PN_AFTERTOUCH, so reordering only one of the two
        // enums would send values to the wrong pin.
        outputs_[i].Bind(GetPlug(PN_AFTERTOUCH + static_cast<int>(i)));
    }
    values_.fill(0);
    // The initial zeros are written and announced before the module sleeps.
    SetProcessFunction(&ug_midi_controllers::ProcessOutputs);
}

void ug_midi_controllers::Resume() noexcept
{
    ug_base::Resume();
    for (ramped_output& o : outputs_) o.ResetStaticCount();
}

void ug_midi_controllers::SetOutput(int output, float value) noexcept
{
    ramped_output& o = outputs_[static_cast<size_t>(output)];
    o.Set(sample_clock, value);
    o.static_count = GetBlockSize();
    // ProcessOutputs may already have given way to TrySleep, so each new target has to select it
    // again.
    SetProcessFunction(&ug_midi_controllers::ProcessOutputs);
}

void ug_midi_controllers::ProcessOutputs(int offset, int count) noexcept
{
    bool may_sleep = true;
    // One flag is shared by all outputs: a single ramp that clears it keeps the module running.
    for (auto it = outputs_.rbegin(); it != outputs_.rend(); ++it) it->Process(offset, count, may_sleep);
    if (may_sleep) SetProcessFunction(&ug_base::TrySleep);
}

void ug_midi_controllers::OnMidiData(int count, const uint8_t* bytes) noexcept
{
    if (count < 2) return;
    const uint8_t status = bytes[0];
    const int d1 = bytes[1] & 0x7F;
    const int d2 = count > 2 ? bytes[2] & 0x7F : 0;
    switch (status & 0xF0) {
    case 0xB0: {
        if (count < 3) return;
        // The loop does not stop at a match, because several "Type" pins may select the same
        // controller and each has its own output.
        for (int i = 0; i < kControllers; ++i) {
            const int number = ControllerNumber(i);
            // "<none>" (-1) selects no controller: it must not match the LSB
            // partner -1 + 32 = 31.
            if (number < 0) continue;
            uint16_t& value = values_[static_cast<size_t>(i)];
            if (d1 == number) {
                SetControllerMsb(&value, d2);
                SetOutput(OUT_FIRST_CONTROLLER + i, ControllerValueToFloat(value));
            }
            // Number 1 takes controller 33 as its LSB. Without the limit, number 64 would wrongly
            // take 96.
            if (number <= kLastMsbWithLsb && d1 == number + kFirstLsbController) {
                SetControllerLsb(&value, d2);
                SetOutput(OUT_FIRST_CONTROLLER + i, ControllerValueToFloat(value));
            }
        }
        return;
    }
    case 0xD0:
        SetOutput(OUT_AFTERTOUCH, static_cast<float>(d1) / 127.0f);
        return;
    case 0xE0:
        if (count < 3) return;
        // Bytes d1 = 0, d2 = 64 give 64 * 128 - 8192 = 0, the centre; both at 127 give 8191 /
        // 8192, just under 1.
        SetOutput(OUT_BENDER, static_cast<float>(d2 * 128 + d1 - kBendCentre) * kBendStep);
        return;
    default:
        return;
    }
}
