// vnhost end to end: our test plug-in, Debian's dpf-plugins-vst plug-ins,
// MIDI files and note lists, and the tool's error paths.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "testkit/DspMeasure.h"
#include "testkit/ToolProcess.h"
#include "testkit/WavFile.h"

namespace {

using tooltest::ProcessResult;
using tooltest::ReadWav;
using tooltest::ScratchDir;
using tooltest::TestPlugin;
using tooltest::Vnhost;
using tooltest::Wav;

// Runs vnhost as a child process and checks its exit code, its printed text and the WAV files it
// writes. Most tests write an input into a scratch folder, render it through a plug-in, read the
// result back and compare it with samples computed here. The small gain plug-in allows exact
// comparisons, while the packaged plug-ins are checked by level and by silence before the first
// note. Tests that need system files skip themselves when those are absent.
constexpr const char* kDpf = "/usr/lib/vst/";
constexpr int kRate = 44100;

std::string Dpf(const std::string& name)
{
    return std::string(kDpf) + name + "-vst.so";
}

// The VST 2 plug-ins of the package the project installs, as dpkg lists
// them: other makers' plug-ins in the same folder are none of our tests'.
std::vector<std::string> DpfPlugins()
{
    // dpkg -L prints one installed path a line, folders and documentation included, which is why
    // the loop filters. A package that is not installed yields an empty list.
    const ProcessResult listing = tooltest::Run("/usr/bin/dpkg", {"-L", "dpf-plugins-vst"});
    std::vector<std::string> plugins;
    std::istringstream lines(listing.out);
    for (std::string line; std::getline(lines, line);) {
        const std::filesystem::path path(line);
        // Searching backwards from position 0 can match only at the start of the line, so this is
        // a prefix test.
        if (line.rfind(kDpf, 0) == 0 && path.extension() == ".so" && std::filesystem::is_regular_file(path))
            plugins.push_back(line);
    }
    return plugins;
}

// These two are the plug-ins the tests name directly; both must exist, since each test that uses
// either one relies on this single check.
bool HaveDpf()
{
    return std::filesystem::exists(Dpf("Kars")) && std::filesystem::exists(Dpf("3BandEQ"));
}

// A stereo test signal with distinct channels: a deterministic ramp of
// values that are exact in float arithmetic with gains of 0.5, 1 and 2.
Wav TestSignal(size_t frames)
{
    Wav w;
    w.channels = 2;
    w.rate = kRate;
    for (size_t i = 0; i < frames; ++i) {
        // The index is made signed before the subtraction, because an unsigned one would wrap
        // below 100. The left channel runs from -100/256 to 99/256 and the right from -38/128 to
        // 38/128; dividing by powers of two keeps each value exact.
        w.samples.push_back(static_cast<float>(static_cast<int>(i % 200) - 100) / 256.0f);
        w.samples.push_back(static_cast<float>(static_cast<int>(i % 77) - 38) / 128.0f);
    }
    return w;
}

// Both channels carry the same tone with a peak of 0.5, which gives an RMS of about 0.354 over
// whole periods.
Wav Sine(size_t frames, double hz)
{
    Wav w;
    w.channels = 2;
    w.rate = kRate;
    for (size_t i = 0; i < frames; ++i) {
        const float v = static_cast<float>(0.5 * std::sin(2.0 * M_PI * hz * static_cast<double>(i) / kRate));
        w.samples.push_back(v);
        w.samples.push_back(v);
    }
    return w;
}

// The interleaved samples of frames [from, to).
std::span<const float> FrameRange(const Wav& w, size_t from, size_t to)
{
    // The end is clamped first and the start against it, so no range reaches past the data. With
    // 1000 frames, a request from 2000 onwards becomes [1000, 1000), which is empty.
    to = std::min(to, w.Frames());
    from = std::min(from, to);
    const auto channels = static_cast<size_t>(w.channels);
    // The span refers to the samples of w without copying them, so it must not outlive that
    // object.
    return std::span<const float>(w.samples).subspan(from * channels, (to - from) * channels);
}

// The default end of SIZE_MAX is clamped to the length, so leaving it out measures to the last
// frame.
double Rms(const Wav& w, size_t from = 0, size_t to = SIZE_MAX)
{
    return dsp_measure::Rms(FrameRange(w, from, to));
}

double Peak(const Wav& w, size_t from = 0, size_t to = SIZE_MAX)
{
    return dsp_measure::Peak(FrameRange(w, from, to));
}

// Host returns the raw result, for tests that expect a failure. Render is for runs that must
// succeed, and WriteInput supplies their audio. Each test has its own folder and counter.
class VnhostTest : public ::testing::Test {
protected:
    ProcessResult Host(std::vector<std::string> args) { return tooltest::Run(Vnhost(), args); }

    // Renders and reads the output back; fails the test when vnhost fails.
    Wav Render(const std::string& plugin, std::vector<std::string> options)
    {
        // A new number for every render keeps outputs of one test from replacing each other, as in
        // the loops over block sizes.
        const std::string out = dir / ("out" + std::to_string(++renders) + ".wav");
        std::vector<std::string> args{"render", plugin, "--out", out};
        args.insert(args.end(), options.begin(), options.end());
        const ProcessResult r = Host(args);
        // A function that returns a value can't use fatal assertions, so after a failure the
        // caller may get an empty Wav. Tests that index the output by frame therefore assert its
        // length first.
        EXPECT_EQ(r.exitCode, 0) << r.err;
        Wav w;
        EXPECT_TRUE(ReadWav(out, w)) << out;
        return w;
    }

    // Calling this twice with the default name in one test replaces the first input.
    std::string WriteInput(const Wav& w, const std::string& name = "in.wav")
    {
        const std::string path = dir / name;
        tooltest::WriteFloatWav(path, w);
        return path;
    }

    ScratchDir dir;
    int renders = 0;
};

// One fixed small size, one larger, a random mode and a list of uneven sizes, so that the same
// event falls at different places within a block.
const char* const kBlockModes[] = {"64", "512", "random:700", "1,17,300,64"};

TEST_F(VnhostTest, HelpDocumentsTheCommands)
{
    const ProcessResult r = Host({"--help"});
    EXPECT_EQ(r.exitCode, 0);
    // The help is looked for on standard output, not on the error stream.
    for (const char* word : {"info", "render", "--out", "--midi", "--note", "--in", "--rate", "--block", "--length",
                             "--program", "--param", "--load-chunk", "--save-chunk"})
        EXPECT_NE(r.out.find(word), std::string::npos) << word;
}

TEST_F(VnhostTest, InfoOfTheTestPlugin)
{
    const ProcessResult r = Host({"info", TestPlugin("vn_test_gain")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The closing newline in the expected text pins the end of a value: "numParams: 1" alone would
    // also match 10. The id is the four characters as one big-endian number, 0x566E5467 =
    // 1450071143, and the flags are 8 + 16 + 32 = 56.
    for (const char* line :
         {"entry: VSTPluginMain\n", "magic: VstP\n", "uniqueID: 1450071143 'VnTg'\n", "numInputs: 2\n",
          "numOutputs: 2\n", "numParams: 1\n", "numPrograms: 3\n", "flags: 56 (CanMono CanReplacing ProgramChunks)\n",
          "effectName: \"Test Gain\"\n", "vendor: \"Quorvel\"\n", "product: \"vn test gain\"\n",
          "parameter 0: name=\"Gain\" value=0.5 display=\"0.00\" label=\"dB\"\n", "program 0: \"Unity\"\n",
          "program 1: \"Quiet\"\n", "program 2: \"Mute\"\n", "canDo receiveVstMidiEvent: -1\n",
          "output 0: label=\"Gain Left\" shortLabel=\"L\" flags=3 arrangement=1\n",
          "output 1: label=\"Gain Right\" shortLabel=\"R\" flags=1 arrangement=1\n"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\nin:\n" << r.out;
}

TEST_F(VnhostTest, GainIsAppliedSampleExactly)
{
    const Wav in = TestSignal(5000);
    const std::string input = WriteInput(in);
    // The parameter goes from 0.5 (gain 1) to 0.25 (gain 0.5) at frame 1234
    // (1234 / 44100 s), whatever the block sizes.
    const double at = 1234.0 / kRate;
    // Frame 1234 is no block boundary for the fixed sizes: with 64 it is frame 18 of the twentieth
    // block (1234 - 19 * 64), with 512 frame 210 of the third. A change applied only at block
    // starts would fail here.
    for (const char* blocks : kBlockModes) {
        SCOPED_TRACE(blocks);
        // std::to_string keeps six decimals, so the time is passed as 0.027982, which is 1234.006
        // frames. The rounding error is far below one frame.
        const Wav out = Render(TestPlugin("vn_test_gain"),
                               {"--in", input, "--block", blocks, "--param", "Gain=0.25@" + std::to_string(at)});
        ASSERT_EQ(out.Frames(), in.Frames());
        ASSERT_EQ(out.channels, 2);
        // Mismatches are counted and reported once, since a shifted change could otherwise print
        // thousands of failures.
        size_t wrong = 0;
        for (size_t f = 0; f < in.Frames(); ++f)
            for (int c = 0; c < 2; ++c) {
                const float gain = f < 1234 ? 1.0f : 0.5f;
                if (out.At(f, c) != in.At(f, c) * gain) ++wrong;
            }
        EXPECT_EQ(wrong, 0u);
    }
}

TEST_F(VnhostTest, ProgramsOfTheTestPlugin)
{
    const Wav in = TestSignal(1000);
    const std::string input = WriteInput(in);
    const struct {
        const char* program;
        float gain;
    } cases[] = {{"0", 1.0f}, {"1", 0.5f}, {"2", 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        const Wav out = Render(TestPlugin("vn_test_gain"), {"--in", input, "--program", c.program});
        ASSERT_EQ(out.Frames(), in.Frames());
        // With gain 0, negative samples give an expected -0.0, which compares equal to 0.0.
        for (size_t i = 0; i < in.samples.size(); ++i) ASSERT_EQ(out.samples[i], in.samples[i] * c.gain) << i;
    }
    // Programs count from 0 and the plug-in has three, so 3 is the first number out of range.
    const ProcessResult r = Host({"render", TestPlugin("vn_test_gain"), "--out", dir / "x.wav", "--program", "3"});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.err.find("program 3 does not exist"), std::string::npos) << r.err;
}

TEST_F(VnhostTest, MonoRecordingFeedsBothInputsAtItsOwnRate)
{
    const std::string recording = "/usr/share/sounds/alsa/Front_Center.wav";
    if (!std::filesystem::exists(recording)) GTEST_SKIP() << "alsa-utils sounds are not installed";
    Wav in;
    ASSERT_TRUE(ReadWav(recording, in));
    ASSERT_EQ(in.channels, 1);
    // No rate is given, so the output must take the recording's. Program 1 halves the signal,
    // which tells a processed output from a plain copy.
    const Wav out = Render(TestPlugin("vn_test_gain"), {"--in", recording, "--program", "1", "--block", "random:999"});
    EXPECT_EQ(out.rate, in.rate);
    ASSERT_EQ(out.Frames(), in.Frames());
    ASSERT_EQ(out.channels, 2);
    for (size_t f = 0; f < in.Frames(); ++f) {
        ASSERT_EQ(out.At(f, 0), in.At(f, 0) * 0.5f) << f;
        // The right output is compared with the input's only channel.
        ASSERT_EQ(out.At(f, 1), in.At(f, 0) * 0.5f) << f;
    }
    // The recording's rate has to differ from 44100 for this request to need resampling.
    const ProcessResult r =
        Host({"render", TestPlugin("vn_test_gain"), "--out", dir / "x.wav", "--in", recording, "--rate", "44100"});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.err.find("does not resample"), std::string::npos) << r.err;
}

TEST_F(VnhostTest, ChunkIsSavedAndRestored)
{
    const Wav in = TestSignal(800);
    const std::string input = WriteInput(in);
    for (const bool preset : {false, true}) {
        SCOPED_TRACE(preset ? "program chunk" : "bank chunk");
        const std::string chunk = dir / (preset ? "program.chunk" : "bank.chunk");
        // The program is chosen and its parameter then moved off its preset value, so the chunk
        // holds a state that no program has by itself.
        std::vector<std::string> save{"--in", input, "--program", "1", "--param", "0=0.125", "--save-chunk", chunk};
        std::vector<std::string> load{"--in", input, "--load-chunk", chunk};
        if (preset) {
            save.push_back("--preset-chunk");
            load.push_back("--preset-chunk");
            // A program chunk carries one program, so the load run selects the program it is meant
            // for. The bank chunk is loaded without this and must bring back the current program
            // itself.
            load.insert(load.end(), {"--program", "1"});
        }
        // Only the chunk written by this run matters, so the audio is dropped.
        Render(TestPlugin("vn_test_gain"), save);
        ASSERT_TRUE(std::filesystem::exists(chunk));
        // The restored state: program 1 with value 0.125, gain 0.25.
        const Wav out = Render(TestPlugin("vn_test_gain"), load);
        // The gain is twice the parameter value: 0.125 gives 0.25. The presets give 1, 0.5 and 0,
        // so none of them could pass for the restored state.
        for (size_t i = 0; i < in.samples.size(); ++i) ASSERT_EQ(out.samples[i], in.samples[i] * 0.25f) << i;
    }
    // A damaged chunk is refused by the plug-in: vnhost fails and renders
    // nothing with the program the chunk did not replace.
    std::vector<uint8_t> bytes = tooltest::ReadBytes(dir / "bank.chunk");
    // This cuts the bank chunk left by the first pass of the loop. It must be longer than three
    // bytes, as the unsigned size would wrap otherwise.
    bytes.resize(bytes.size() - 3);
    tooltest::WriteBytes(dir / "cut.chunk", bytes);
    const std::string refused = dir / "refused.wav";
    const ProcessResult r = Host(
        {"render", TestPlugin("vn_test_gain"), "--out", refused, "--in", input, "--load-chunk", dir / "cut.chunk"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("the plug-in refused the chunk from " + std::string(dir / "cut.chunk")), std::string::npos)
        << r.err;
    EXPECT_FALSE(std::filesystem::exists(refused));
}

TEST_F(VnhostTest, ErrorsAreClearAndFail)
{
    const std::string gain = TestPlugin("vn_test_gain");
    const std::string out = dir / "e.wav";
    // The track header announces 256 bytes and a single one follows.
    tooltest::WriteBytes(dir / "cut.mid",
                         {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'M', 'T', 'r', 'k', 0, 0, 1, 0, 0});
    // Serves both as a library that can't be loaded and as an audio input that can't be read.
    tooltest::WriteBytes(dir / "text.so", {'h', 'e', 'l', 'l', 'o'});
    // One tick a quarter note at the slowest tempo: a delta of 2^28 - 1 ticks
    // is about 4.5 million seconds.
    tooltest::WriteBytes(
        dir / "slow.mid",
        {'M', 'T',  'h',  'd',  0,    0,    0,    6,    0,    0,    0,    1,    0,    1,  'M', 'T',  'r',  'k', 0, 0, 0,
         18,  0x00, 0xFF, 0x51, 0x03, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0x90, 60, 64,  0x00, 0x80, 60,  0});
    // The second chunk's type contains control bytes, among them 0x1B, which starts a terminal
    // escape sequence. It announces 256 bytes and has one, so the message about it must quote the
    // type.
    tooltest::WriteBytes(dir / "binary.mid",
                         {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 0x01, 0x1B, '[', '2', 0, 0, 1, 0, 'J'});
    tooltest::WriteBytes(dir / "junk.chunk", {1, 2, 3, 4, 5, 6, 7, 8});
    // Each message is a part of the expected error text. Several values sit just outside a limit:
    // a rate of 999 against 1000, a length of 86401 against 86400. The large frame count, 2^36, is
    // over 1.5 million seconds at 44100 Hz.
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{}, "no command"},
        {{"play", gain}, "unknown command 'play'"},
        {{"info"}, "no plug-in given"},
        {{"info", dir / "missing.so"}, "cannot load the library"},
        {{"info", dir / "text.so"}, "cannot load the library"},
        {{"info", TestPlugin("vn_test_noentry")}, "has no VST 2 entry point"},
        {{"info", TestPlugin("vn_test_badmagic")}, "is not a VST 2 plug-in"},
        {{"render", gain}, "render needs --out"},
        {{"render", gain, "--out", out, "--block", "0"}, "bad --block"},
        {{"render", gain, "--out", out, "--block", "64,x"}, "bad --block"},
        {{"render", gain, "--out", out, "--note", "200,0,1"}, "bad --note"},
        {{"render", gain, "--out", out, "--param", "0=1.5"}, "bad --param"},
        {{"render", gain, "--out", out, "--param", "7=0.5"}, "parameter 7 does not exist"},
        {{"render", gain, "--out", out, "--param", "Volume=0.5"}, "no parameter named 'Volume'"},
        {{"render", gain, "--out", out, "--rate", "1,5"}, "bad --rate"},
        {{"render", gain, "--out", out, "--rate", "999"}, "bad --rate '999' (1000 to 1536000)"},
        {{"render", gain, "--out", out, "--seed", "-1"}, "bad --seed '-1'"},
        {{"render", gain, "--out", out, "--length", "86401"}, "bad --length '86401' (seconds, up to 86400)"},
        {{"render", gain, "--out", out, "--frames", "x"}, "bad --frames 'x'"},
        {{"render", gain, "--out", out, "--program", "-2"}, "bad --program '-2'"},
        {{"render", gain, "--out", out, "--tempo", "0"}, "bad --tempo '0'"},
        {{"render", gain, "--out", out, "--midi", dir / "none.mid"}, "cannot open MIDI file"},
        {{"render", gain, "--out", out, "--midi", dir / "cut.mid"}, "cut"},
        {{"render", gain, "--out", out, "--in", dir / "text.so"}, "cannot read audio input"},
        {{"render", gain, "--out", out, "--load-chunk", dir / "none.chunk"}, "cannot open chunk file"},
        {{"render", gain, "--out", out, "--frobnicate"}, "unknown option '--frobnicate'"},
        {{"render", gain, "--out", dir / "no/such/folder/x.wav"}, "cannot write"},
        // Every source of the length has the limit of --length.
        {{"render", gain, "--out", out, "--frames", "68719476736"}, "the limit is 86400 seconds (as for --length)"},
        {{"render", gain, "--out", out, "--note", "60,90000,1"}, "the limit is 86400 seconds (as for --length)"},
        {{"render", gain, "--out", out, "--midi", dir / "slow.mid"}, "the limit is 86400 seconds (as for --length)"},
        // Files written after rendering are found unwritable before it.
        {{"render", gain, "--out", out, "--midi-out", dir / "no/such/midi.txt"},
         "cannot write " + std::string(dir / "no/such/midi.txt") + ": No such file or directory"},
        {{"render", gain, "--out", out, "--save-chunk", dir / "no/such/x.chunk"},
         "cannot write " + std::string(dir / "no/such/x.chunk") + ": No such file or directory"},
        {{"render", tooltest::BuildPath("vn_vst.so"), "--out", out, "--load-chunk", dir / "junk.chunk"},
         "the plug-in refused the chunk from " + std::string(dir / "junk.chunk")},
        // A damaged file's bytes are shown escaped.
        {{"render", gain, "--out", out, "--midi", dir / "binary.mid"}, "chunk '\\x01\\x1B[2' is cut"},
    };
    for (const auto& c : cases) {
        std::string joined;
        for (const std::string& a : c.args) joined += a + " ";
        // The joined arguments name the failing case in the report; for the first case they are
        // empty.
        SCOPED_TRACE(joined);
        const ProcessResult r = Host(c.args);
        // A negative code fails too, so this asks for more than a non-zero result.
        EXPECT_GT(r.exitCode, 0);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    // Nothing was rendered for a file that could not have been written.
    EXPECT_FALSE(std::filesystem::exists(out));
}

TEST_F(VnhostTest, FloatWavFilesReadWithoutWarnings)
{
    const std::string out = dir / "float.wav";
    const ProcessResult r = Host({"render", tooltest::BuildPath("vn_vst.so"), "--out", out, "--length", "0.25"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // sox serves as an independent reader of the header. Its stat effect reports on the error
    // stream, so both the warnings and the length are looked for there.
    const ProcessResult sox = tooltest::Run("/usr/bin/sox", {out, "-n", "stat"});
    EXPECT_EQ(sox.exitCode, 0) << sox.err;
    EXPECT_EQ(sox.err.find("WARN"), std::string::npos) << sox.err;
    EXPECT_NE(sox.err.find("Length (seconds):      0.250000"), std::string::npos) << sox.err;
    Wav wav;
    ASSERT_TRUE(ReadWav(out, wav));
    EXPECT_EQ(wav.channels, 2);
    EXPECT_EQ(wav.rate, kRate);
    // 0.25 s at the default rate of 44100 Hz are 11025 frames.
    EXPECT_EQ(wav.Frames(), static_cast<size_t>(kRate / 4));
}

TEST_F(VnhostTest, InfoOfThirdPartyPlugins)
{
    if (!HaveDpf()) GTEST_SKIP() << "dpf-plugins-vst is not installed";
    const std::vector<std::string> plugins = DpfPlugins();
    // An empty list would let the loop below pass without checking a single plug-in.
    EXPECT_FALSE(plugins.empty());
    for (const std::string& path : plugins) {
        SCOPED_TRACE(path);
        const ProcessResult r = Host({"info", path});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.out.find("magic: VstP\n"), std::string::npos);
        EXPECT_NE(r.out.find("effectName: \""), std::string::npos);
    }
    const ProcessResult eq = Host({"info", Dpf("3BandEQ")});
    // The equaliser test below sets this parameter by its name.
    EXPECT_NE(eq.out.find("parameter 1: name=\"Mid\""), std::string::npos) << eq.out;
    EXPECT_NE(eq.out.find("label=\"dB\""), std::string::npos);
    const ProcessResult kars = Host({"info", Dpf("Kars")});
    EXPECT_NE(kars.out.find("IsSynth"), std::string::npos) << kars.out;
    EXPECT_NE(kars.out.find("numInputs: 0\n"), std::string::npos);
}

TEST_F(VnhostTest, ThirdPartyEffectChangesTheSignal)
{
    if (!HaveDpf()) GTEST_SKIP() << "dpf-plugins-vst is not installed";
    // A 1 kHz tone through the equaliser with its mid band turned fully down.
    const Wav in = Sine(kRate / 2, 1000.0);
    const std::string input = WriteInput(in);
    std::vector<Wav> outs;
    for (const char* blocks : kBlockModes) {
        SCOPED_TRACE(blocks);
        const Wav out = Render(Dpf("3BandEQ"), {"--in", input, "--block", blocks, "--param", "Mid=0"});
        ASSERT_EQ(out.Frames(), in.Frames());
        // The first 4410 frames, a tenth of a second, are left out so that the filter's settling
        // doesn't count. The tone must lose more than half its RMS, so from about 0.354 it must
        // fall below 0.177.
        EXPECT_LT(Rms(out, kRate / 10), 0.5 * Rms(in, kRate / 10));
        outs.push_back(out);
    }
    // Untouched, the equaliser passes the tone at its level.
    const Wav flat = Render(Dpf("3BandEQ"), {"--in", input});
    // The tolerance is 5 percent of the input's level. This shows that the loss above comes from
    // the parameter and not from the plug-in at its default settings.
    EXPECT_NEAR(Rms(flat, kRate / 10), Rms(in, kRate / 10), 0.05 * Rms(in, kRate / 10));
}

TEST_F(VnhostTest, ThirdPartySynthPlaysNotes)
{
    if (!HaveDpf()) GTEST_SKIP() << "dpf-plugins-vst is not installed";
    for (const char* blocks : kBlockModes) {
        SCOPED_TRACE(blocks);
        // The first note sounds from 0.25 to 0.55 s and the second from 0.5 to 0.8 s, so one of
        // them is held throughout the window of the RMS check.
        const Wav out = Render(
            Dpf("Kars"), {"--block", blocks, "--length", "1", "--note", "60,0.25,0.3", "--note", "67,0.5,0.3,80"});
        ASSERT_EQ(out.Frames(), static_cast<size_t>(kRate));
        EXPECT_EQ(Peak(out, 0, kRate / 4), 0.0);  // silent before the first note
        // The attack gets 2000 frames, about 45 ms, to become audible, so a note that starts much
        // too late fails.
        EXPECT_GT(Peak(out, kRate / 4, kRate / 4 + 2000), 0.01);
        EXPECT_GT(Rms(out, kRate / 4, kRate * 3 / 4), 0.001);
    }
}

// A format-1 file: a tempo track that changes from 120 to 60 bpm at tick
// 96, and a note track with a note on at tick 144 (0.5 s + 0.5 s = 1 s)
// written with running status.
std::vector<uint8_t> TempoChangeFile()
{
    // The delta 0x81 0x10 is 1 * 128 + 16 = 144 ticks. The first 96 last 0.5 s, the other 48 last
    // 0.5 s at the slower tempo, and the note offs come 48 ticks later, at 1.5 s. The track
    // lengths 18 and 19 must match the bytes that follow. MalformedMidiFilesAreRefused changes
    // this data by fixed offsets, so an edit here must be carried over there.
    return {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 2, 0, 96, 'M', 'T', 'r', 'k', 0, 0, 0, 18, 0x00, 0xFF, 0x51, 0x03,
            0x07, 0xA1, 0x20,                          // 500000 us per quarter
            0x60, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40,  // tick 96: 1000000 us
            0x00, 0xFF, 0x2F, 0x00, 'M', 'T', 'r', 'k', 0, 0, 0, 19, 0x81, 0x10, 0x90, 0x3C, 0x64,  // tick
                                                                                                    // 144:
                                                                                                    // note on
                                                                                                    // 60
            0x00, 0x43, 0x64,        // running status: note on 67
            0x30, 0x80, 0x3C, 0x00,  // tick 192: note off 60
            0x00, 0x43, 0x00, 0x00, 0xFF, 0x2F, 0x00};
}

TEST_F(VnhostTest, ThirdPartySynthPlaysAMidiFile)
{
    if (!HaveDpf()) GTEST_SKIP() << "dpf-plugins-vst is not installed";
    tooltest::WriteBytes(dir / "song.mid", TempoChangeFile());
    const Wav out = Render(Dpf("Kars"), {"--midi", dir / "song.mid", "--block", "random:500"});
    // Length: the last event (1.5 s) and one second.
    EXPECT_EQ(out.Frames(), static_cast<size_t>(kRate * 5 / 2));
    // The range ends one frame short of the note's second, leaving room for an event time that is
    // rounded down by a frame.
    EXPECT_EQ(Peak(out, 0, kRate - 1), 0.0);
    EXPECT_GT(Peak(out, kRate, kRate + 2000), 0.01);
}

TEST_F(VnhostTest, MalformedMidiFilesAreRefused)
{
    std::vector<uint8_t> good = TempoChangeFile();
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"not an SMF", {'R', 'I', 'F', 'F', 0, 0, 0, 0}});
    // The file has 67 bytes. The cuts fall after the first chunk's type, one byte before the end
    // of the 14-byte header, inside the first track's length field, one byte before the end of the
    // second track's header (47), and before the very last byte (66).
    for (size_t cut : {size_t{4}, size_t{13}, size_t{20}, good.size() - 20, good.size() - 1})
        cases.push_back({"truncated", std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(cut))});
    std::vector<uint8_t> noStatus = good;
    // Index 67 - 17 = 50 is the 0x90 that follows the two-byte delta time.
    noStatus[good.size() - 17] = 0x3C;  // the note track opens with a data byte: no running status yet
    cases.push_back({"data byte without status", noStatus});
    std::vector<uint8_t> longVlq = good;
    // A set top bit means another byte follows, and a MIDI file allows four bytes at most. Bytes
    // 22 to 25 all have it set, so the number is still open after the fourth.
    longVlq[22] = 0xFF;  // first delta time of the tempo track never ends
    longVlq[23] = 0xFF;
    longVlq[24] = 0xFF;
    longVlq[25] = 0xFF;
    cases.push_back({"endless delta time", longVlq});
    std::vector<uint8_t> badDivision = good;
    // Bytes 12 and 13 are the ticks per quarter note, by which tick times are divided.
    badDivision[12] = 0;
    badDivision[13] = 0;
    cases.push_back({"zero division", badDivision});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case overwrites the same file, so the check below can look for one fixed name in
        // the message.
        tooltest::WriteBytes(dir / "bad.mid", c.bytes);
        const ProcessResult r =
            Host({"render", TestPlugin("vn_test_gain"), "--out", dir / "x.wav", "--midi", dir / "bad.mid"});
        EXPECT_GT(r.exitCode, 0);
        EXPECT_NE(r.err.find("bad.mid: "), std::string::npos) << r.err;
    }
}

}  // namespace
