// The file modules in the shipped plug-in, from project descriptions: a
// SoundFont bank and a WAV file the project carries play as the same files
// on disk do, and a recorder's take is whole when the host is done.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "testkit/SoundFile.h"
#include "testkit/ToolProcess.h"

namespace {

using tooltest::BuildPath;
using tooltest::ProcessResult;

// Drives the packing tools and the host tool as separate processes and judges them by exit codes,
// error text and the sound files they leave. A JSON description becomes an archive, the archive is
// packed into a plug-in, and the plug-in is rendered to a WAV file that is read back. Every step
// works on files in one scratch folder, so names within a test must differ where files are to be
// kept apart.
void WriteText(const std::string& path, const std::string& text)
{
    tooltest::WriteBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// GoogleTest makes a new fixture for each test, so the folder and the render counter start afresh.
class FileModulesTest : public ::testing::Test {
protected:
    // Description -> archive -> plug-in.
    std::string Plugin(const std::string& description, const std::string& name)
    {
        // The name is the stem of all three files; two plug-ins in one test need different names
        // or the second overwrites the first.
        const std::string json = dir / (name + ".json");
        WriteText(json, description);
        const std::string archive = dir / (name + ".vnproj");
        ProcessResult r = tooltest::Run(BuildPath("tools/vnproject/vnproject"), {json, archive});
        // Fatal assertions need a void function, so a failed step is only recorded here and the
        // path is returned all the same.
        EXPECT_EQ(r.exitCode, 0) << r.err;
        const std::string plugin = dir / (name + ".so");
        r = tooltest::Run(tooltest::Vnpack(), {archive, BuildPath("deliverables/vn_vst_unpacked.so"), plugin});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return plugin;
    }
    vn::testkit::SoundData Render(const std::string& plugin, std::vector<std::string> options)
    {
        // Counting up first gives out1.wav, out2.wav and so on, so a second render keeps the first
        // one's output.
        const std::string out = dir / ("out" + std::to_string(++renders) + ".wav");
        std::vector<std::string> args{"render", plugin, "--out", out};
        args.insert(args.end(), options.begin(), options.end());
        const ProcessResult r = tooltest::Run(tooltest::Vnhost(), args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        // A complaint about something that can't be done fails the test even when the host exits
        // with 0.
        EXPECT_EQ(r.err.find("Can't"), std::string::npos) << r.err;
        vn::testkit::SoundData data;
        EXPECT_TRUE(vn::testkit::ReadSoundFile(out, data));
        return data;
    }

    tooltest::ScratchDir dir;
    int renders = 0;
};

// A 16-voice Soundfont Player in its voice container; the bank named by
// its stored file name, carried by the project or not.
std::string PlayerDescription(const std::string& bank, bool carried)
{
    std::string files = carried ? R"(, "files": [")" + bank + R"("])" : "";
    // The carried name is a literal and must stay the base name of the bank path the caller
    // passes. On disk the pin holds the whole path and no file list is written.
    const std::string name = carried ? "TimGM6mb.sf2" : bank;
    return R"({
  "settings": {"name": "SF", "id": "VnSf", "kind": "synth", "stereoOutputs": true},
  "patch": {
    "modules": [
      {"type": "Container", "title": "Voice", "pins": {"Polyphony": 16},
       "modules": [{"type": "Soundfont Player", "ref": "Player",
                    "pins": {"File Name": ")" +
           name + R"(", "Polyphony": 16, "Polyphony Reserve": 3}}],
       "wires": [["Voice.MIDI", "Player.MIDI In"], ["Player.Left Out", "Voice.Left"],
                 ["Player.Right Out", "Voice.Right"]]}
    ],
    "wires": [["SF.MIDI In", "Voice.MIDI"], ["Voice.Left", "SF.Out 1"], ["Voice.Right", "SF.Out 2"]]
  })" + files +
           "\n}\n";
}

TEST_F(FileModulesTest, ASoundFontPlayerPlaysTheBankItsFileNameNamesCarriedOrOnDisk)
{
    const std::string bank = "/usr/share/sounds/sf2/TimGM6mb.sf2";
    const std::vector<std::string> notes = {"--note",     "60,0,0.5", "--note", "64,0.1,0.5", "--note",
                                            "67,0.2,0.5", "--length", "2",      "--rate",     "44100"};
    const vn::testkit::SoundData disk = Render(Plugin(PlayerDescription(bank, false), "disk"), notes);
    const vn::testkit::SoundData carried = Render(Plugin(PlayerDescription(bank, true), "carried"), notes);
    ASSERT_EQ(disk.channels, 2);
    // 2 seconds at 44100 Hz are 88200 frames.
    ASSERT_EQ(disk.Frames(), 88200u);
    float peak = 0.0f;
    for (float x : disk.samples) {
        ASSERT_TRUE(std::isfinite(x));
        peak = std::max(peak, std::fabs(x));
    }
    // Without this, two silent renders would pass the comparison below.
    EXPECT_GT(peak, 0.05f);
    EXPECT_EQ(carried.samples, disk.samples);
}

// A recorder on the plug-in's input, and a player of a WAV file the
// project carries, in one patch.
TEST_F(FileModulesTest, ARecordingOfTheHostsInputIsWholeWhenTheHostIsDoneAndACarriedFilePlays)
{
    // The description below names this file "in.wav" in the player's pin, while its file list
    // takes the full path; the two must change together.
    const std::string input = dir / "in.wav";
    ProcessResult r = tooltest::Run("/usr/bin/sox", {"-n", "-r", "48000", "-c", "1", "-b", "16", input, "synth", "1.5",
                                                     "sine", "100-3000", "vol", "0.8"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string take = dir / "take.wav";
    const std::string description = R"json({
  "settings": {"name": "Rec", "id": "VnRc", "stereoOutputs": true},
  "patch": {
    "modules": [
      {"type": "Wave Recorder", "ref": "Recorder", "pins": {"File Name": ")json" +
                                    take + R"json(", "Time Limit": 60}},
      {"type": "Wave Player", "ref": "Player", "pins": {"File Name": "in.wav"}}
    ],
    "wires": [["Rec.In 1", "Recorder.Left (Mono)"], ["Player.Left Out", "Rec.Out 1"],
              ["Player.Right Out", "Rec.Out 2"]]
  },
  "files": [")json" + input + R"json("]
})json";
    // The recorder's file is read only after the host process has ended, so anything not written
    // by then is missing from the comparison.
    const vn::testkit::SoundData out = Render(Plugin(description, "rec"), {"--in", input});
    vn::testkit::SoundData in, recorded;
    ASSERT_TRUE(vn::testkit::ReadSoundFile(input, in));
    ASSERT_TRUE(vn::testkit::ReadSoundFile(take, recorded));
    // 16-bit in, 16-bit out: the same samples.
    EXPECT_EQ(recorded.samples, in.samples);
    ASSERT_GE(out.Frames(), in.Frames());
    // The input is mono, so frame f is also sample f. The player's left output is expected at half
    // the file's level: a sample of 0.8 comes out as 0.4.
    for (size_t f = 0; f < in.Frames(); ++f) ASSERT_NEAR(out.At(f, 0), 0.5f * in.samples[f], 1e-9f) << f;
}

}  // namespace
