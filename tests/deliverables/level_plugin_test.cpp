// The level project packed into a plug-in of its own, through the test
// host vnhost: what a host sees, exact processing, parameters at a time,
// programs and the state block.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "testkit/ToolProcess.h"
#include "testkit/WavFile.h"
#include "tests/modules/midi/SmfBytes.h"

using namespace tooltest;

namespace {

std::string Plugin()
{
    return BuildPath("test_plugins/vn_level.so");
}

Wav TestSignal(int rate, int frames)
{
    Wav w;
    w.channels = 2;
    w.rate = rate;
    for (int i = 0; i < frames; ++i) {
        w.samples.push_back(0.9f * static_cast<float>(std::sin(0.013 * i)));
        w.samples.push_back(static_cast<float>((i % 101) - 50) / 64.0f);
    }
    return w;
}

class LevelPluginHost : public ::testing::Test {
protected:
    ProcessResult Host(std::vector<std::string> args) { return tooltest::Run(Vnhost(), args); }
    // Renders the signal and answers the output.
    Wav Render(const Wav& in, std::vector<std::string> extra)
    {
        WriteFloatWav(dir / "in.wav", in);
        std::vector<std::string> args{"render", Plugin(), "--in", dir / "in.wav", "--out", dir / "out.wav"};
        args.insert(args.end(), extra.begin(), extra.end());
        last = Host(args);
        EXPECT_EQ(last.exitCode, 0) << last.err;
        Wav out;
        EXPECT_TRUE(ReadWav(dir / "out.wav", out));
        return out;
    }
    ScratchDir dir;
    ProcessResult last;
};

// The output is the input times `before` up to change_at, then glides for
// the level's glide time (sample rate / 32) and is the input times `after`.
void ExpectLevels(const Wav& in, const Wav& out, size_t change_at, float before, float after, const std::string& what)
{
    ASSERT_EQ(out.channels, 2) << what;
    ASSERT_EQ(out.Frames(), in.Frames()) << what;
    const size_t glide_end = change_at + static_cast<size_t>(in.rate / 32);
    for (size_t f = 0; f < in.Frames(); ++f)
        for (int c = 0; c < 2; ++c) {
            if (f < change_at || f >= glide_end) {
                ASSERT_EQ(out.At(f, c), in.At(f, c) * (f < change_at ? before : after))
                    << what << " frame " << f << " channel " << c;
                continue;
            }
            const float a = in.At(f, c) * before, b = in.At(f, c) * after;
            ASSERT_GE(out.At(f, c), std::min(a, b) - 1e-6f) << what << " frame " << f << " channel " << c;
            ASSERT_LE(out.At(f, c), std::max(a, b) + 1e-6f) << what << " frame " << f << " channel " << c;
        }
}

}  // namespace

TEST_F(LevelPluginHost, InfoShowsTheLevelProject)
{
    const ProcessResult r = Host({"info", Plugin()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (const char* line :
         {"entry: VSTPluginMain", "uniqueID: 1450069110 'VnLv'", "numInputs: 2", "numOutputs: 2", "numParams: 1",
          "numPrograms: 4", "flags: 49 (HasEditor CanReplacing ProgramChunks)", "effectName: \"VN Level\"",
          "canDo receiveVstMidiEvent: 1", "canDo sendVstMidiEvent: 1",
          "parameter 0: name=\"Level\" value=0.5 display=\"5.00\"", "program 0: \"Half\"", "program 3: \"Mute\""})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
}

TEST_F(LevelPluginHost, RenderIsExactAtSeveralBlockSizesAndRates)
{
    struct Case {
        int rate;
        std::vector<std::string> block;
    };
    const Case cases[] = {{44100, {"--block", "512"}},
                          {48000, {"--block", "64,1,1000"}},
                          {96000, {"--block", "random:700", "--seed", "7"}},
                          {22050, {"--block", "4096"}}};
    for (const Case& c : cases) {
        const Wav in = TestSignal(c.rate, 12000);
        const Wav out = Render(in, c.block);
        EXPECT_EQ(out.rate, c.rate);
        ExpectLevels(in, out, in.Frames(), 0.5f, 0.5f, std::to_string(c.rate) + " " + c.block[1]);
    }
}

TEST_F(LevelPluginHost, ParameterBeforeAndDuringRenderingAndProgramSelection)
{
    const Wav in = TestSignal(44100, 44100);
    ExpectLevels(in, Render(in, {"--param", "Level=0.25"}), 0, 0.25f, 0.25f, "before");
    // 0.5 s at 44100 Hz is frame 22050: the block that starts there glides
    // to the new level.
    ExpectLevels(in, Render(in, {"--param", "0=0.1@0.5", "--block", "300"}), 22050, 0.5f, 0.1f, "during");
    ExpectLevels(in, Render(in, {"--program", "1"}), 0, 1.0f, 1.0f, "program 1");
    ExpectLevels(in, Render(in, {"--program", "3"}), 0, 0.0f, 0.0f, "program 3");
}

TEST_F(LevelPluginHost, MidiInComesOutAtItsFrames)
{
    // Blocks of 300 frames: the notes fall inside blocks, not on their starts.
    const Wav in = TestSignal(44100, 44100);
    Render(in, {"--note", "60,0.1,0.2,90", "--note", "64,0.25,0.1,100,3", "--block", "300", "--midi-out",
                dir / "midi.txt"});
    // Every resume starts with All Notes Off.
    EXPECT_EQ(ReadText(dir / "midi.txt"),
              "0 b0 7b 00\n4410 90 3c 5a\n11025 92 40 64\n13230 80 3c 00\n15435 82 40 00\n");
}

TEST_F(LevelPluginHost, EveryNoteOfAFullBlockIsRecordedInOrder)
{
    // 8192 note-ons at one instant, each told apart by its key, velocity and
    // channel: more than the host hands over and the plug-in takes in one
    // block, so the later ones wait for the next blocks, behind the others.
    constexpr int kNotes = 8192;
    constexpr uint32_t kStartTicks = 48;  // 0.25 s at 96 ticks a beat, 120 BPM
    smf_test::Bytes track;
    std::vector<std::string> expected;
    for (int i = 0; i < kNotes; ++i) {
        const auto status = static_cast<uint8_t>(0x90 | (i / 1024));
        const auto key = static_cast<uint8_t>(i % 128);
        const auto velocity = static_cast<uint8_t>(1 + (i / 128) % 8);
        smf_test::Append(track, smf_test::Vlq(i == 0 ? kStartTicks : 0));
        smf_test::Append(track, {status, key, velocity});
        char line[16];
        std::snprintf(line, sizeof line, "%02x %02x %02x", status, key, velocity);
        expected.emplace_back(line);
    }
    smf_test::Append(track, {0x00, 0xFF, 0x2F, 0x00});
    WriteBytes(dir / "notes.mid", smf_test::File({smf_test::Header(0, 1, 96), smf_test::Chunk("MTrk", track)}));

    Render(TestSignal(44100, 22050), {"--midi", dir / "notes.mid", "--midi-out", dir / "midi.txt"});
    // Every resume starts with All Notes Off; then every note, in order, from
    // 0.25 s on.
    std::istringstream lines(ReadText(dir / "midi.txt"));
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_EQ(line, "0 b0 7b 00");
    int64_t last_frame = 0;
    for (int i = 0; i < kNotes; ++i) {
        ASSERT_TRUE(std::getline(lines, line)) << "only " << i << " of " << kNotes << " notes";
        const size_t space = line.find(' ');
        ASSERT_NE(space, std::string::npos) << line;
        ASSERT_EQ(line.substr(space + 1), expected[static_cast<size_t>(i)]) << "note " << i;
        const int64_t frame = std::stoll(line.substr(0, space));
        ASSERT_GE(frame, std::max<int64_t>(last_frame, 11025)) << "note " << i;
        last_frame = frame;
    }
    EXPECT_FALSE(std::getline(lines, line)) << line;
}

TEST_F(LevelPluginHost, ChunkRoundTripAndDamagedChunk)
{
    const Wav in = TestSignal(44100, 4000);
    for (bool preset : {false, true}) {
        std::vector<std::string> p = preset ? std::vector<std::string>{"--preset-chunk"} : std::vector<std::string>{};
        std::vector<std::string> save = p;
        save.insert(save.end(), {"--param", "Level=0.75", "--save-chunk", dir / "state.bin"});
        Render(in, save);
        std::vector<std::string> load = p;
        load.insert(load.end(), {"--load-chunk", dir / "state.bin"});
        ExpectLevels(in, Render(in, load), 0, 0.75f, 0.75f, preset ? "program chunk" : "bank chunk");
    }
    std::vector<uint8_t> bytes = ReadBytes(dir / "state.bin");
    bytes.resize(bytes.size() / 2);
    WriteBytes(dir / "damaged.bin", bytes);
    // vnhost stops with the plug-in's reason and renders nothing.
    WriteFloatWav(dir / "in.wav", in);
    std::filesystem::remove(dir / "out.wav");
    last = Host({"render", Plugin(), "--in", dir / "in.wav", "--out", dir / "out.wav", "--preset-chunk", "--load-chunk",
                 dir / "damaged.bin"});
    EXPECT_EQ(last.exitCode, 1);
    EXPECT_NE(last.err.find("The patch data is damaged or incomplete. Nothing of it was loaded."), std::string::npos)
        << last.err;
    EXPECT_NE(last.err.find("the plug-in refused the chunk from"), std::string::npos) << last.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "out.wav"));
}
