#pragma once
#include "engine/ug_module.h"

// Sound-card ports that do no audio work in the plug-in: they exist so that
// projects holding them load and run. "Sound In" produces no signal, "Sound
// Out" consumes its inputs without output. Twelve channels named "1" to "12".
namespace soundcard_detail {

inline constexpr int kChannels = 12;
inline constexpr const char16_t* kChannelNames[kChannels] = {u"1", u"2", u"3", u"4",  u"5",  u"6",
                                                             u"7", u"8", u"9", u"10", u"11", u"12"};

template <class M>
constexpr auto ChannelPins(PinDirection direction, uint32_t flags)
{
    std::array<ModulePin<M>, kChannels> pins{};
    for (int i = 0; i < kChannels; ++i)
        pins[static_cast<size_t>(i)] = {
            i, {.name = kChannelNames[i], .direction = direction, .datatype = DT_FSAMPLE, .flags = flags}};
    return pins;
}

}  // namespace soundcard_detail

// Bases of the audio input and output modules (the sound-card ports, the WAV
// players and recorders); no pins of their own.
class ug_soundcard_in_base : public ug_base {};
class ug_soundcard_out_base : public ug_base {};

class ug_soundcard_in : public ug_module<ug_soundcard_in, ug_soundcard_in_base> {
public:
    static constexpr int PN_COUNT = soundcard_detail::kChannels;
    static constexpr const char* kClassName = "ug_soundcard_in";
    static constexpr auto Pins() { return soundcard_detail::ChannelPins<ug_soundcard_in>(DR_OUT, 0); }
};

class ug_soundcard_out : public ug_module<ug_soundcard_out, ug_soundcard_out_base> {
public:
    static constexpr int PN_COUNT = soundcard_detail::kChannels;
    static constexpr const char* kClassName = "ug_soundcard_out";
    static constexpr auto Pins() { return soundcard_detail::ChannelPins<ug_soundcard_out>(DR_IN, IO_LINEAR_INPUT); }

    ug_soundcard_out() { flags |= UGF_BARRIER; }
};

static_assert(PinTableIsValid(ug_soundcard_in::Pins(), ug_soundcard_in::PN_COUNT));
static_assert(PinTableIsValid(ug_soundcard_out::Pins(), ug_soundcard_out::PN_COUNT));
