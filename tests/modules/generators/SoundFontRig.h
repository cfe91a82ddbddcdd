/*
 * Wraps a SoundFont module in an EngineHarness and renders it block by block for the tests. The
 * loaders turn a file or a byte vector into a shared bank and give null when that fails. Each
 * rig's constructor builds the module graph, sets the bank and preset pins and hands over the
 * bank; Start comes next, then any number of Run calls. Run cuts its length into host blocks,
 * places the input by a running sample clock and appends the rendered output to left and right.
 * The clock carries over between calls, so times count from the first Run.
 */
#pragma once
// A Soundfont Player in the real engine: host MIDI in, its two outputs to
// the host, the container's polyphony as given, and one bank shared by the
// tests of this folder (loaded once per process).
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/ug_vst_in.h"
#include "engine/ug_vst_out.h"
#include "modules/generators/SoundFontBank.h"
#include "modules/generators/ug_sample_player2.h"
#include "platform/mfc/CFile.h"
#include "platform/mfc/CMemFile.h"
#include "testkit/EngineHarness.h"

namespace sftest {

inline constexpr const char16_t* kTimGM6mb = u"/usr/share/sounds/sf2/TimGM6mb.sf2";
inline constexpr float kRate = 44100.0f;

inline std::shared_ptr<SoundFontBank> LoadBank(const CString& path)
{
    auto bank = std::make_shared<SoundFontBank>();
    CFile file;
    // Load is reached only once the file is open; a failed open and any status but OK both end in
    // null.
    if (!file.Open(path, CFile::modeRead) || bank->Load(file) != SoundFontBank::LoadStatus::OK) return nullptr;
    return bank;
}

// The memory file is given the vector's own data pointer, hence the non-const reference; the
// vector must not be resized or destroyed before Load returns.
inline std::shared_ptr<SoundFontBank> LoadBankBytes(std::vector<uint8_t>& bytes)
{
    auto bank = std::make_shared<SoundFontBank>();
    CMemFile file(bytes.data(), static_cast<unsigned>(bytes.size()));
    if (bank->Load(file) != SoundFontBank::LoadStatus::OK) return nullptr;
    return bank;
}

// The Debian bank's bytes, read once.
inline const std::vector<uint8_t>& TimBytes()
{
    // A local static is initialised once, so a failed open is remembered too: the vector stays
    // empty and later calls do not try again.
    static const std::vector<uint8_t> bytes = [] {
        std::vector<uint8_t> b;
        CFile file;
        if (file.Open(CString(kTimGM6mb), CFile::modeRead)) {
            b.resize(file.GetLength());
            file.Read(b.data(), static_cast<unsigned>(b.size()));
        }
        return b;
    }();
    return bytes;
}

// The Debian bank, loaded once and shared by the rigs of a test program,
// which run one after another: each rig chooses channel 0's preset through
// its pins when its engine starts.
inline std::shared_ptr<SoundFontBank> TimBank()
{
    static const std::shared_ptr<SoundFontBank> bank = [] {
        // TimBytes is const and LoadBankBytes takes a mutable vector, so a copy is needed. With no
        // bytes the bank is null, which a test can check before it builds a rig.
        std::vector<uint8_t> copy = TimBytes();
        return copy.empty() ? nullptr : LoadBankBytes(copy);
    }();
    return bank;
}

struct PlayerRig {
    static constexpr int kBlock = 64;

    // The host_block given here goes to the harness only; Run has its own parameter with the same
    // default and does not look at this one. Bank and program reach the pins as decimal text.
    PlayerRig(std::shared_ptr<SoundFontBank> bank, int polyphony = 16, int reserve = 0, int bank_number = 0,
              int program = 0, int host_block = kBlock)
        : h(kRate, host_block)
    {
        auto* in = h.AddVstIn(0);
        player = h.Add(new ug_sample_player2());
        auto* out = h.AddVstOut(2);
        h.Connect(in, ug_vst_in::PN_MIDI_OUT, player, ug_sample_player2::PN_MIDI_IN);
        h.Connect(player, ug_sample_player2::PN_LEFT_OUT, out, ug_vst_out::PN_FIRST_AUDIO);
        h.Connect(player, ug_sample_player2::PN_RIGHT_OUT, out, ug_vst_out::PN_FIRST_AUDIO + 1);
        h.Top().SetPolyphony(polyphony);
        h.Top().SetPolyphonyReserve(reserve);
        h.SetValue(player, ug_sample_player2::PN_BANK, CString::FromUtf8(std::to_string(bank_number)).view());
        h.SetValue(player, ug_sample_player2::PN_PATCH, CString::FromUtf8(std::to_string(program)).view());
        player->SetBank(std::move(bank));
    }
    void Start() { h.Start(); }

    // Runs `frames` samples in host blocks; MIDI messages at absolute
    // sample times. Appends to left/right.
    struct Timed {
        uint32_t time;
        std::vector<uint8_t> bytes;
    };
    // Renders exactly `frames` samples, the last block being shorter if need be. With the clock at
    // 0, 100 frames run as blocks of 64 and 36, and a message at time 70 enters the second block
    // at offset 6. Messages before the clock or at or after its end are skipped, not kept for a
    // later call.
    void Run(int frames, std::vector<Timed> midi = {}, int host_block = kBlock)
    {
        AudioChannels none, out(2);
        int done = 0;
        while (done < frames) {
            const int n = std::min(host_block, frames - done);
            std::vector<HostMidiMessage> in;
            // The whole list is scanned for each block, so it may be unsorted across blocks;
            // within a block the messages keep their list order.
            for (const Timed& m : midi)
                if (m.time >= clock && m.time < clock + static_cast<uint32_t>(n))
                    in.push_back({static_cast<int>(m.time - clock), m.bytes});
            for (auto& c : out) c.assign(static_cast<size_t>(n), 0.0f);
            h.ProcessBlock(none, out, n, in);
            left.insert(left.end(), out[0].begin(), out[0].end());
            right.insert(right.end(), out[1].begin(), out[1].end());
            clock += static_cast<uint32_t>(n);
            done += n;
        }
    }
    // Counts the voices whose note source currently has a zone. The cast is unchecked and relies
    // on every note_source being a ug_sample_player2.
    int ActiveVoices() const
    {
        int n = 0;
        for (int i = 0; i < const_cast<EngineHarness&>(h).Top().VoiceCount(); ++i) {
            const auto* p =
                static_cast<const ug_sample_player2*>(const_cast<EngineHarness&>(h).Top().GetVoice(i)->note_source);
            if (p && p->Zone()) ++n;
        }
        return n;
    }
    // The index must be below VoiceCount, and the result can be null, as ActiveVoices allows for.
    const ug_sample_player2* Voice(int i) const
    {
        return static_cast<const ug_sample_player2*>(const_cast<EngineHarness&>(h).Top().GetVoice(i)->note_source);
    }

    // The channel is ORed into the low four bits of the status byte, so it must be 0 to 15:
    // channel 9 gives 0x99. In MIDI a velocity of 0 means note off.
    static std::vector<uint8_t> On(int key, int velocity, int channel = 0)
    {
        return {static_cast<uint8_t>(0x90 | channel), static_cast<uint8_t>(key), static_cast<uint8_t>(velocity)};
    }
    static std::vector<uint8_t> Off(int key, int channel = 0)
    {
        return {static_cast<uint8_t>(0x80 | channel), static_cast<uint8_t>(key), 64};
    }
    static std::vector<uint8_t> Program(int program, int channel = 0)
    {
        return {static_cast<uint8_t>(0xC0 | channel), static_cast<uint8_t>(program)};
    }

    EngineHarness h;
    ug_sample_player2* player = nullptr;
    // Nothing clears these between runs, so index t holds the sample at absolute time t.
    std::vector<float> left, right;
    uint32_t clock = 0;
};

// Peak magnitude over the half-open span from `from` to `to`, cut at the end of x; an empty span
// gives 0.
inline float MaxAbs(const std::vector<float>& x, size_t from, size_t to)
{
    float m = 0.0f;
    for (size_t i = from; i < std::min(to, x.size()); ++i) m = std::max(m, std::fabs(x[i]));
    return m;
}

}  // namespace sftest

#include "modules/generators/ug_osc_sf.h"

namespace sftest {

// A Soundfont Oscillator whose Gate, Pitch and Velocity stream from host
// inputs 0, 1 and 2 (signal units), or hold the given values when not
// streamed; its outputs go to the host.
struct OscRig {
    OscRig(std::shared_ptr<SoundFontBank> bank, bool stream_inputs, int bank_number = 0, int program = 0,
           int host_block = 64)
        : h(kRate, host_block), streams(stream_inputs)
    {
        auto* in = h.AddVstIn(stream_inputs ? 3 : 0);
        osc = h.Add(new ug_osc_sf());
        auto* out = h.AddVstOut(2);
        if (stream_inputs) {
            h.Connect(in, ug_vst_in::PN_FIRST_AUDIO, osc, ug_osc_sf::PN_GATE);
            h.Connect(in, ug_vst_in::PN_FIRST_AUDIO + 1, osc, ug_osc_sf::PN_PITCH);
            h.Connect(in, ug_vst_in::PN_FIRST_AUDIO + 2, osc, ug_osc_sf::PN_VELOCITY);
        }
        h.Connect(osc, ug_osc_sf::PN_LEFT, out, ug_vst_out::PN_FIRST_AUDIO);
        h.Connect(osc, ug_osc_sf::PN_RIGHT, out, ug_vst_out::PN_FIRST_AUDIO + 1);
        h.SetValue(osc, ug_osc_sf::PN_BANK, CString::FromUtf8(std::to_string(bank_number)).view());
        h.SetValue(osc, ug_osc_sf::PN_PATCH, CString::FromUtf8(std::to_string(program)).view());
        osc->SetBank(std::move(bank));
    }
    // Static values, in volts (before Start, without streamed inputs).
    void Set(int pin, double volts) { h.SetValue(osc, pin, CString::FromUtf8(std::to_string(volts)).view()); }
    void Start() { h.Start(); }

    // Runs with gate, pitch and velocity given per absolute sample (signal units).
    using Signal = std::function<float(uint32_t)>;
    // Without streamed inputs the three signals are ignored. With them, an empty function stands
    // for a constant: gate 0, pitch 0.5, velocity 0.8.
    void Run(int frames, const Signal& gate = {}, const Signal& pitch = {}, const Signal& velocity = {},
             int host_block = 64)
    {
        int done = 0;
        while (done < frames) {
            const int n = std::min(host_block, frames - done);
            AudioChannels in(streams ? 3 : 0, std::vector<float>(static_cast<size_t>(n)));
            // Testing `streams` first keeps the loop from indexing `in`, which has no channels
            // when nothing is streamed.
            for (int i = 0; streams && i < n; ++i) {
                const uint32_t t = clock + static_cast<uint32_t>(i);
                in[0][static_cast<size_t>(i)] = gate ? gate(t) : 0.0f;
                in[1][static_cast<size_t>(i)] = pitch ? pitch(t) : 0.5f;
                in[2][static_cast<size_t>(i)] = velocity ? velocity(t) : 0.8f;
            }
            AudioChannels out(2, std::vector<float>(static_cast<size_t>(n)));
            h.ProcessBlock(in, out, n);
            left.insert(left.end(), out[0].begin(), out[0].end());
            right.insert(right.end(), out[1].begin(), out[1].end());
            clock += static_cast<uint32_t>(n);
            done += n;
        }
    }

    EngineHarness h;
    ug_osc_sf* osc = nullptr;
    bool streams;
    std::vector<float> left, right;
    uint32_t clock = 0;
};

}  // namespace sftest
