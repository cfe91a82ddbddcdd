#pragma once
// A Wave Player in the real engine, its Gate and Pitch Shift streamed from
// host inputs 0 and 1 (signal units) and its outputs recorded; the file
// worker is drained after every host block, so that a test sees what a
// worker that keeps up gives. Also: files made with sox, read back with
// libsndfile, and the message boxes the engine sent.
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/FileWorker.h"
#include "engine/interThreadQueUser.h"
#include "engine/my_input_stream.h"
#include "engine/ug_vst_in.h"
#include "engine/ug_vst_out.h"
#include "modules/files/ug_wave_in.h"
#include "testkit/EngineHarness.h"
#include "testkit/SoundFile.h"
#include "testkit/ToolProcess.h"

namespace wavetest {

inline std::u16string U16(const std::string& s)
{
    return CString::FromUtf8(s).str();
}

// sox ARGS...: false (with its complaint) when it fails.
inline bool Sox(const std::vector<std::string>& args, std::string* error = nullptr)
{
    const tooltest::ProcessResult r = tooltest::Run("/usr/bin/sox", args);
    if (r.exitCode != 0 && error) *error = r.err;
    return r.exitCode == 0;
}

inline float Peak(const std::vector<float>& x, size_t from = 0)
{
    float m = 0.0f;
    for (size_t i = from; i < x.size(); ++i) m = std::max(m, std::fabs(x[i]));
    return m;
}

// Every "mbox" text the engine queued for the GUI side, in order.
inline std::vector<std::u16string> TakeMessages(EngineHarness& h)
{
    struct Reader : interThreadQueUser {
        void OnQueMessage(int32_t, int32_t id, my_input_stream& s) override
        {
            if (id != static_cast<int32_t>('m' << 24 | 'b' << 16 | 'o' << 8 | 'x')) return;
            std::u16string text;
            s.ReadWString(text);
            texts.push_back(text);
        }
        std::vector<std::u16string> texts;
    } reader;
    h.Host().GetDspToGuiQueue().DispatchMessages(reader);
    return reader.texts;
}

struct PlayerRig {
    using Signal = std::function<float(uint32_t)>;

    explicit PlayerRig(const std::string& file, float rate = 48000.0f, int host_block = 4096)
        : h(rate, host_block), block(host_block)
    {
        auto* in = h.AddVstIn(2);
        player = h.Add(new ug_wave_player());
        auto* out = h.AddVstOut(2);
        h.Connect(in, ug_vst_in::PN_FIRST_AUDIO, player, ug_wave_in_base::PN_GATE);
        h.Connect(in, ug_vst_in::PN_FIRST_AUDIO + 1, player, ug_wave_in_base::PN_PITCH_SHIFT);
        h.Connect(player, ug_wave_in_base::PN_LEFT_OUT, out, ug_vst_out::PN_FIRST_AUDIO);
        h.Connect(player, ug_wave_in_base::PN_RIGHT_OUT, out, ug_vst_out::PN_FIRST_AUDIO + 1);
        h.SetValue(player, ug_wave_in_base::PN_FILE_NAME, U16(file));
    }
    void Start() { h.Start(); }

    // Gate high from `rise` on (and low again from `fall`), Pitch Shift
    // 5 V unless given.
    void Run(int frames, const Signal& gate, const Signal& pitch = {})
    {
        int done = 0;
        while (done < frames) {
            const int n = std::min(block, frames - done);
            AudioChannels in(2, std::vector<float>(static_cast<size_t>(n)));
            for (int i = 0; i < n; ++i) {
                const uint32_t t = clock + static_cast<uint32_t>(i);
                in[0][static_cast<size_t>(i)] = gate(t);
                in[1][static_cast<size_t>(i)] = pitch ? pitch(t) : 0.5f;
            }
            AudioChannels out(2, std::vector<float>(static_cast<size_t>(n)));
            h.ProcessBlock(in, out, n);
            left.insert(left.end(), out[0].begin(), out[0].end());
            right.insert(right.end(), out[1].begin(), out[1].end());
            clock += static_cast<uint32_t>(n);
            done += n;
            if (drain) h.Master().GetFileWorker()->Drain();
        }
    }
    static Signal RiseAt(uint32_t rise, uint32_t fall = 0xFFFFFFFFu)
    {
        return [=](uint32_t t) { return t >= rise && t < fall ? 1.0f : 0.0f; };
    }

    EngineHarness h;
    ug_wave_player* player = nullptr;
    int block;
    bool drain = true;  // after every block: a worker that keeps up
    std::vector<float> left, right;
    uint32_t clock = 0;
};

}  // namespace wavetest
