// The WAV reader on any bytes: its format, a source with a small cached
// start read through the stream, and the Wave Player playing the bytes as a
// file the project carries: a message, or samples that stay finite.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/FileWorker.h"
#include "engine/ug_vst_in.h"
#include "engine/ug_vst_out.h"
#include "modules/files/WaveSource.h"
#include "modules/files/WaveStream.h"
#include "modules/files/ug_wave_in.h"
#include "platform/mfc/CMemFile.h"
#include "testkit/EngineHarness.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vn::fuzz::QuietMessages();
    std::vector<uint8_t> bytes(data, data + size);

    // The stream, serviced on this thread: every frame from the cached
    // start on must come back in order.
    WaveStatus status = WaveStatus::OK;
    auto file = std::make_unique<CMemFile>(bytes.data(), static_cast<unsigned>(bytes.size()));
    if (std::unique_ptr<WaveSource> source = WaveSource::FromFile(std::move(file), status, 16)) {
        WaveStream stream(nullptr, 64);
        const uint64_t from = source->CachedRunEnd(0);
        stream.Seek(source.get(), from);
        std::vector<float> frames(64 * 2);
        for (int round = 0; round < 64 && stream.Position() < source->Frames(); ++round) {
            stream.ServiceFiles();
            stream.Take(frames.data(), 50);
        }
    }

    EngineHarness h(44100.0f, 256);
    // The file work runs on this thread between blocks: a worker thread per
    // input would spend the run waiting for the scheduler.
    h.Master().SetFileWorker(std::make_shared<FileWorker>(FileWorker::Servicing::InDrain));
    h.Host().embedded_files[u"fuzz.wav"] = bytes;
    auto* in = h.AddVstIn(2);
    auto* player = h.Add(new ug_wave_player());
    auto* out = h.AddVstOut(2);
    h.Connect(in, ug_vst_in::PN_FIRST_AUDIO, player, ug_wave_in_base::PN_GATE);
    h.Connect(in, ug_vst_in::PN_FIRST_AUDIO + 1, player, ug_wave_in_base::PN_PITCH_SHIFT);
    h.Connect(player, ug_wave_in_base::PN_LEFT_OUT, out, ug_vst_out::PN_FIRST_AUDIO);
    h.Connect(player, ug_wave_in_base::PN_RIGHT_OUT, out, ug_vst_out::PN_FIRST_AUDIO + 1);
    h.SetValue(player, ug_wave_in_base::PN_FILE_NAME, u"fuzz.wav");
    h.Start();
    AudioChannels input(2, std::vector<float>(256)), o(2, std::vector<float>(256));
    const size_t lag = size % 4;
    for (int block = 0; block < 16; ++block) {
        for (int i = 0; i < 256; ++i) {
            input[0][static_cast<size_t>(i)] = (i / 64 + block) % 3 == 0 ? 1.0f : 0.0f;       // gate
            input[1][static_cast<size_t>(i)] = 0.3f + 0.05f * static_cast<float>(block % 8);  // pitch
        }
        h.ProcessBlock(input, o, 256);
        // Some inputs leave the read-ahead behind now and then, as a busy
        // worker thread would.
        if (lag == 0 || block % (lag + 1) != 0) h.Master().GetFileWorker()->Drain();
        for (const auto& channel : o)
            for (float x : channel)
                if (!std::isfinite(x)) __builtin_trap();
    }
    return 0;
}
