// vnproject end to end: descriptions become plug-ins (through vnpack and
// vnhost) that play as the projects built in code did, faulty descriptions
// are refused with their place and leave no output, the module list shows
// the registry, and embedded files reach the plug-in's data folder.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/vst2/Vst2.h"
#include "platform/vst2/VstBasicHost.h"
#include "platform/vst2/VstPluginLibrary.h"
#include "registry/InterfaceObject.h"
#include "registry/ModuleRegistry.h"
#include "registry/Module_Info.h"
#include "shell/Startup.h"
#include "testkit/LevelProject.h"
#include "testkit/ToolProcess.h"
#include "testkit/WavFile.h"

namespace {

using tooltest::BuildPath;
using tooltest::ProcessResult;
using tooltest::ReadWav;
using tooltest::ScratchDir;
using tooltest::Wav;

std::string Vnproject()
{
    return BuildPath("tools/vnproject/vnproject");
}
// Path of the engine library with no project in it. Pack hands it to vnpack as the source of the
// copy, so one build of the engine serves the tests that pack a project.
std::string Unpacked()
{
    return BuildPath("deliverables/vn_vst_unpacked.so");
}
// This path lies in the source tree, not in the build tree that BuildPath serves, so VN_SOURCE_DIR
// has to be defined when the test is compiled. The tests read this file and change copies of its
// text in the scratch folder.
std::string LevelDescription()
{
    return std::string(VN_SOURCE_DIR) + "/tests/data/projects/level.json";
}

// Runs one program with its arguments and hands back its exit code and what it wrote to both
// streams. It checks nothing itself, because several tests expect a failure.
ProcessResult Tool(const std::string& tool, const std::vector<std::string>& args)
{
    return tooltest::Run(tool, args);
}

// The characters go out as they are, without newline conversion. The line and column checks count
// on that, and so does the damage test, which writes bytes that need not form valid UTF-8.
void WriteText(const std::string& path, const std::string& text)
{
    tooltest::WriteBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

class VnprojectTest : public ::testing::Test {
protected:
    // The plug-in of a project archive: a copy of the engine library with
    // the archive packed in.
    std::string Pack(const std::string& archive, const std::string& name)
    {
        const std::string plugin = dir / (name + ".so");
        const ProcessResult r = Tool(tooltest::Vnpack(), {archive, Unpacked(), plugin});
        // This is an EXPECT because the ASSERT macros need a function that returns void. After a
        // failure the path still goes back to the caller, whose next steps then fail too.
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return plugin;
    }

    // Builds in two steps, from description to name.vnproj and from there to name.so, both in the
    // scratch folder. The name matters beyond the file: files the project carries appear in a
    // folder of that name beside the plug-in, such as Embed/ for Embed.so.
    std::string Describe(const std::string& description, const std::string& name)
    {
        const std::string archive = dir / (name + ".vnproj");
        const ProcessResult r = Tool(Vnproject(), {description, archive});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return Pack(archive, name);
    }

    // What vnhost reports, without its first line (the plug-in's path).
    std::string Info(const std::string& plugin)
    {
        const ProcessResult r = Tool(tooltest::Vnhost(), {"info", plugin});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        // The first line differs between two plug-ins with the same content, so it has to go
        // before reports can be compared. With no newline in the output, find gives npos, npos + 1
        // wraps to 0 and the whole text is kept.
        return r.out.substr(r.out.find('\n') + 1);
    }

    // The result of one vnhost render: the samples as read back from the WAV file, and the MIDI
    // output as the text that vnhost wrote.
    struct Rendered {
        Wav audio;
        std::string midi;
    };

    // Plays the plug-in over the input file in a vnhost process of its own and reads both results
    // back. WriteInput must have run first, or the path after --in is empty. The options follow
    // the fixed arguments, so a caller can add settings without repeating the file names.
    Rendered Render(const std::string& plugin, const std::vector<std::string>& options)
    {
        // The counter goes up here and is used again unchanged in the next line, so the two files
        // of a render share a number: out1.wav goes with midi1.txt. Keep this order. Fresh names
        // also mean that a result can't be mistaken for that of an earlier render.
        const std::string out = dir / ("out" + std::to_string(++renders) + ".wav");
        const std::string midi = dir / ("midi" + std::to_string(renders) + ".txt");
        std::vector<std::string> args{"render", plugin, "--in", input, "--out", out, "--midi-out", midi};
        args.insert(args.end(), options.begin(), options.end());
        const ProcessResult r = Tool(tooltest::Vnhost(), args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        Rendered result;
        EXPECT_TRUE(ReadWav(out, result.audio)) << out;
        result.midi = tooltest::ReadText(midi);
        return result;
    }

    // Writes 20000 stereo frames, about 0.45 s at 44100 Hz, which is long enough for the events
    // that the tests place at 0.1 and 0.2 s. The channels differ, a sine with peak 0.8 on the left
    // and a ramp from -0.92 to 0.92 on the right, so swapped channels would show.
    void WriteInput()
    {
        Wav w;
        w.channels = 2;
        w.rate = 44100;
        for (int i = 0; i < 20000; ++i) {
            // Samples are interleaved, left before right. The checks on rendered audio rely on the
            // same layout when they take even indices as the left channel.
            w.samples.push_back(0.8f * static_cast<float>(std::sin(0.011 * i)));
            w.samples.push_back(static_cast<float>((i % 93) - 46) / 50.0f);
        }
        input = dir / "in.wav";
        tooltest::WriteFloatWav(input, w);
    }

    // Joining with / gives text that can serve as an argument or be extended with +, while path()
    // gives the filesystem path. GoogleTest makes a new fixture object for each test, so files and
    // the render counter don't carry over from one test to the next.
    ScratchDir dir;
    std::string input;
    int renders = 0;
};

TEST_F(VnprojectTest, LevelDescriptionPlaysAsTheProjectBuiltInCode)
{
    const std::string archive = dir / "code.vnproj";
    // The reference archive comes from the project class itself and doesn't pass through
    // vnproject. From Pack onwards both ways are the same, so a difference in the results points
    // to the description or to how it was built.
    tooltest::WriteBytes(archive, LevelProject{}.Store());
    const std::string fromCode = Pack(archive, "FromCode");
    WriteInput();
    const std::string reference = Info(fromCode);
    // Checks the reference before anything is compared with it. Two empty or equally wrong reports
    // would otherwise count as a match.
    ASSERT_NE(reference.find("effectName: \"VN Level\""), std::string::npos) << reference;

    // Host-side settings, parameter changes at a time, programs, MIDI
    // through and block sizes that split everything.
    const std::vector<std::vector<std::string>> renderings = {
        {"--block", "300", "--param", "Level=0.3@0.1", "--note", "60,0.05,0.1"},
        {"--program", "2", "--block", "random:700"},
        {"--program", "3", "--param", "0=0.9@0.2"},
    };
    // The reference renders are made once, in the order of the settings, so expected[i] belongs to
    // renderings[i] in the loop below.
    std::vector<Rendered> expected;
    for (const auto& options : renderings) expected.push_back(Render(fromCode, options));

    // The level test project, and the level plug-in the build packed.
    const std::string plugins[] = {Describe(LevelDescription(), "FromDescription"),
                                   BuildPath("test_plugins/vn_level.so")};
    for (const std::string& plugin : plugins) {
        SCOPED_TRACE(plugin);
        // The whole report is compared as text, so any difference in what vnhost lists after the
        // path line fails here before a sample is played.
        EXPECT_EQ(Info(plugin), reference);
        for (size_t i = 0; i < renderings.size(); ++i) {
            SCOPED_TRACE(i);
            const Rendered got = Render(plugin, renderings[i]);
            EXPECT_EQ(got.midi, expected[i].midi);
            // The sizes are compared first and a mismatch ends the test, which gives a clearer
            // message than a failed comparison of two long vectors.
            ASSERT_EQ(got.audio.samples.size(), expected[i].audio.samples.size());
            // The samples must be equal exactly, with no tolerance, since both plug-ins run the
            // same engine on the same input. Written as a condition, a mismatch doesn't print the
            // sample vectors.
            EXPECT_TRUE(got.audio.samples == expected[i].audio.samples);
        }
    }
}

TEST_F(VnprojectTest, VoicesDescriptionPlaysNotesInItsPrograms)
{
    // tests/data/projects/voices.json: 16 voices in a container, a chain of
    // modules, two exported sliders with their own names and ranges, eight
    // programs. A voice's output is gate x volume x tone (in units of 10 V).
    const std::string plugin = Pack(BuildPath("test_projects/voices.vnproj"), "Voices");
    const std::string info = Info(plugin);
    // The two parameters show the exported ranges at work. Tone stands at 1 and displays 5.00, the
    // top of its range, and Volume stands at 0.2 and displays 2.00. The flags add up as 1 + 16 +
    // 32 + 256 = 305.
    for (const char* line :
         {"numPrograms: 8\n", "numOutputs: 1\n", "flags: 305 (HasEditor CanReplacing ProgramChunks IsSynth)\n",
          "parameter 0: name=\"Tone\" value=1 display=\"5.00\"",
          "parameter 1: name=\"Volume\" value=0.2 display=\"2.00\"", "program 2: \"Dark\"\n",
          "program 7: \"Silent\"\n"})
        EXPECT_NE(info.find(line), std::string::npos) << line << "\n" << info;
    // The factors are volume and tone with 10 V as 1. Program 0 has 2 V and 5 V, so one voice
    // gives 0.2 x 0.5 = 0.1 and two voices give 0.2. Program 7 expects silence throughout, even
    // while notes are held.
    const struct {
        const char* program;
        float voice;  // one voice's output
    } cases[] = {{"0", 0.2f * 0.5f}, {"1", 1.0f * 0.5f}, {"2", 0.5f * 0.1f}, {"7", 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        const std::string out = dir / (std::string("voices") + c.program + ".wav");
        // A note is given as key, start and length in seconds. Key 60 sounds from 0.1 to 0.3 s and
        // key 64 from 0.15 to 0.25 s, so one voice plays at 0.12 s, two at 0.2 s and none at 0.05
        // or 0.45 s. Render isn't used here because it passes an input file, and this project is
        // played from notes alone with a set length.
        const ProcessResult r =
            Tool(tooltest::Vnhost(), {"render", plugin, "--out", out, "--note", "60,0.1,0.2", "--note", "64,0.15,0.1",
                                      "--length", "0.5", "--program", c.program});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        Wav w;
        ASSERT_TRUE(ReadWav(out, w));
        // The frame number is cut to a whole number, which may land one frame early. That does no
        // harm, because the chosen times lie well inside stretches where the expected output is
        // constant.
        const auto at = [&](double seconds) { return w.At(static_cast<size_t>(seconds * w.rate), 0); };
        EXPECT_EQ(at(0.05), 0.0f);
        EXPECT_FLOAT_EQ(at(0.12), c.voice);
        EXPECT_FLOAT_EQ(at(0.2), 2.0f * c.voice);  // two voices at once
        EXPECT_EQ(at(0.45), 0.0f);
    }
}

TEST_F(VnprojectTest, SameDescriptionGivesTheSameArchive)
{
    // Handles come from the description, so a host's saved state fits every
    // build of it.
    const std::string a = dir / "a.vnproj", b = dir / "b.vnproj";
    // The two builds are separate processes, so anything in the archive that depended on the run,
    // such as an address or the time, could show up as a difference. The ASSERTs keep two missing
    // files from being compared as equal.
    ASSERT_EQ(Tool(Vnproject(), {LevelDescription(), a}).exitCode, 0);
    ASSERT_EQ(Tool(Vnproject(), {LevelDescription(), b}).exitCode, 0);
    EXPECT_EQ(tooltest::ReadBytes(a), tooltest::ReadBytes(b));
}

TEST_F(VnprojectTest, BuildingListsTheBoundaryPinsEachContainerGot)
{
    // "Duo Synth.Midi In" is a misspelt "MIDI In": it makes a second MIDI
    // input, which the list shows.
    WriteText(dir / "duo.json", R"({
  "settings": {"name": "Duo", "id": "TsDu"},
  "patch": {
    "title": "Duo Synth",
    "modules": [
      {"type": "Slider", "title": "Gain"},
      {"type": "Container", "title": "Voice",
       "modules": [{"type": "Level Adj", "ref": "Amp"}, {"type": "Container", "title": "Empty"}],
       "wires": [["Voice.In", "Amp.Input 1"], ["Amp.Output", "Voice.Out"]]}
    ],
    "wires": [
      ["Duo Synth.MIDI In", "Gain.MIDI In"], ["Duo Synth.Midi In", "Gain.MIDI In"],
      ["Duo Synth.In 1", "Voice.In"], ["Voice.Out", "Duo Synth.Out 1"]
    ]
  }
})");
    // The patch has a title of its own here, so its boundary pins are written "Duo Synth.…" and
    // not with the name "Duo" from the settings. In the expected list the pins stand in the order
    // in which the wires first name them, and a nested container is given by its path,
    // "Voice/Empty".
    const ProcessResult r = Tool(Vnproject(), {dir / "duo.json", dir / "duo.vnproj"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, R"(patch "Duo Synth": the plug-in's inputs and outputs
  pin "MIDI In": in MIDI
  pin "Midi In": in MIDI
  pin "In 1": in audio
  pin "Out 1": out audio
container "Voice"
  pin "In": in audio
  pin "Out": out audio
container "Voice/Empty"
  no boundary pins
)");
    EXPECT_EQ(r.err, "");
    // The build's own use: nothing but the same archive.
    const ProcessResult quiet = Tool(Vnproject(), {"--quiet", dir / "duo.json", dir / "quiet.vnproj"});
    ASSERT_EQ(quiet.exitCode, 0) << quiet.err;
    // Joining both streams checks in one step that neither has any text.
    EXPECT_EQ(quiet.out + quiet.err, "");
    EXPECT_EQ(tooltest::ReadBytes(dir / "quiet.vnproj"), tooltest::ReadBytes(dir / "duo.vnproj"));
}

// A small valid description; each error case replaces some of its lines.
const std::vector<std::string> kBase = {
    R"({)",
    R"(  "settings": {"name": "T", "id": "TsPr"},)",
    R"(  "patch": {)",
    R"(    "modules": [)",
    R"(      {"type": "Slider", "title": "Gain"},)",
    R"(      {"type": "Level Adj", "ref": "Stage"})",
    R"(    ],)",
    R"(    "wires": [)",
    R"(      ["T.In 1", "Stage.Input 1"],)",
    R"(      ["Gain.Signal Out", "Stage.Input 2"],)",
    R"(      ["Stage.Output", "T.Out 1"])",
    R"(    ])",
    R"(  })",
    R"(})",
};

TEST_F(VnprojectTest, FaultyDescriptionsNameTheirPlaceAndWriteNothing)
{
    // One fault: the lines to change in kBase and the message that must result. A replacement has
    // to stay on a single line, or the line numbers after it would no longer match.
    struct Case {
        std::map<int, std::string> lines;  // 1-based line -> replacement
        int line;                          // where the fault is reported
        // The first occurrence on the line gives the column, so the text must be long enough to
        // find the right place. For the repeated key it is "id": "TsPq", since "id" alone would
        // find the first, valid one.
        std::string at;                    // the column is where this text starts on that line ("": any)
        std::string message;
    };
    // The patch has no title in kBase and takes its name from the settings, which is why its pins
    // are written "T.In 1" and the messages speak of "T". Where a wire as a whole is at fault, the
    // place is its opening bracket; where one end is, the place is that end's text.
    const Case cases[] = {
        {{{5, R"(      {"type": "Slider" "title": "Gain"},)"}}, 5, "", "JSON syntax error"},
        {{{2, R"(  "settings": {"name": "T", "id": "TsPr", "colour": 1},)"}},
         2,
         R"("colour")",
         R"(unknown key "colour" in "settings")"},
        {{{2, R"(  "settings": {"name": "T", "id": "TsPro"},)"}}, 2, R"("TsPro")", "four ASCII characters"},
        {{{2, R"(  "settings": {"name": "T", "id": "TsPr", "id": "TsPq"},)"}},
         2,
         R"("id": "TsPq")",
         R"(the key "id" is given twice)"},
        {{{6, R"(      {"type": "Level Adjust", "ref": "Stage"})"}},
         6,
         R"("Level Adjust")",
         R"(unknown module type "Level Adjust")"},
        {{{6, R"(      {"type": "IO Mod", "ref": "Stage"})"}}, 6, R"("IO Mod")", "makes its IO module itself"},
        {{{6, R"(      {"type": "Level Adj", "ref": "Gain"})"}},
         6,
         R"("Gain")",
         R"(a module named "Gain" is already in "T" (line 5))"},
        {{{10, R"(      ["Gain.Signal Out", "Stage.Input 3"],)"}},
         10,
         R"("Stage.Input 3")",
         R"("Stage" has no pin "Input 3" (its pins: Input 1, Input 2, Output))"},
        {{{10, R"(      ["Gian.Signal Out", "Stage.Input 2"],)"}},
         10,
         R"("Gian.Signal Out")",
         R"(no module named "Gian" in "T")"},
        {{{10, R"(      ["Gain.Signal Out", "Stage.Output"],)"}},
         10,
         R"([)",
         R"(the wire joins two outputs: "Gain.Signal Out" and "Stage.Output")"},
        {{{10, R"(      ["Gain.Signal Out", "Gain.MIDI In"],)"}},
         10,
         R"([)",
         R"(the wire joins audio output "Gain.Signal Out" to MIDI input "Gain.MIDI In")"},
        // The slider's input and output "patchValue": the other end picks the output.
        {{{10, R"(      ["Gain.patchValue", "Stage.Input 2"],)"}},
         10,
         R"([)",
         R"(the wire joins float output "Gain.patchValue" to audio input "Stage.Input 2")"},
        {{{10, R"(      ["Gain.patchValue", "Gain.patchValue"],)"}},
         10,
         R"("Gain.patchValue")",
         R"(several pins of "Gain" are named "patchValue")"},
        {{{5, R"(      {"type": "Slider", "title": "Gain", "pins": {"Appearance": "Dial"}},)"}},
         5,
         R"("Dial")",
         R"(pin "Gain.Appearance" takes one of: None, Plain Slider, Vert Slider)"},
        {{{5, R"(      {"type": "Slider", "title": "Gain", "pins": {"Show Readout": "yes"}},)"}},
         5,
         R"("yes")",
         "takes true or false, not a string"},
        {{{5, R"(      {"type": "Slider", "title": "Gain", "pins": {"Size": 2}},)"}},
         5,
         R"("Size")",
         R"("Gain" has no pin "Size")"},
        {{{13, R"(  }, "programs": [{"name": "Loud", "values": {"Gain": 11}}])"}},
         13,
         "11",
         "Gain.patchValue is 0 to 10, not 11"},
        {{{13, R"(  }, "programs": [{"name": "A"}, {"name": "B"}])"}},
         13,
         R"({"name": "B"})",
         "several programs need patch memory"},
        {{{13, R"(  }, "parameters": [{"module": "Stage", "name": "Level"}])"}},
         13,
         R"("Stage")",
         R"("Stage" has no patch parameter)"},
        {{{13, R"(  }, "parameters": [{"module": "Gain", "name": "Level", "unit": "dB"}])"}},
         13,
         R"("unit")",
         R"(unknown key "unit" in a parameter)"},
        {{{13, R"(  }, "files": ["missing.wav"])"}},
         13,
         R"("missing.wav")",
         R"(cannot read the file "missing.wav": there is no such file)"},
        // Fields of the wrong type in a module or container being made:
        // refused, and nothing of it is left behind (the leak check of the
        // sanitizer tree fails the tool's exit status).
        {{{6, R"(      {"type": "Level Adj", "ref": {}})"}}, 6, "{}", R"("ref" is a text, not an object)"},
        {{{6, R"(      {"type": "Level Adj", "ref": "Stage", "title": []})"}},
         6,
         "[]",
         R"("title" is a text, not a list)"},
        {{{6, R"(      {"type": "Level Adj", "ref": "Stage", "disabled": 1})"}},
         6,
         "1",
         R"("disabled" is true or false, not a number)"},
        // A module's place on the panel.
        {{{6, R"(      {"type": "Level Adj", "ref": "Stage", "panel": [10, 20, 30]})"}},
         6,
         "[10, 20, 30]",
         R"("panel" is [X, Y, WIDTH, HEIGHT])"},
        {{{6, R"(      {"type": "Level Adj", "ref": "Stage", "panel": [10, 20, -30, 40]})"}},
         6,
         "-30",
         "a panel place's width is 0 to 16384, not -30"},
        {{{6, R"(      {"type": "Level Adj", "ref": "Stage", "panel": [10, 2.5, 30, 40]})"}},
         6,
         "2.5",
         "a panel place's Y is a whole number, not a number"},
        {{{6, R"(      {"type": "Container", "ref": "Stage", "title": 7, "modules": []})"}},
         6,
         "7",
         R"("title" is a text, not a number)"},
        {{{3, R"(  "patch": {"title": [],)"}}, 3, "[]", R"("title" is a text, not a list)"},
        {{{3, R"(  "patch": {"ref": null,)"}}, 3, "null", R"("ref" is a text, not null)"},
        // A boundary pin named differently inside and outside a container.
        {{{6, R"(      {"type": "Container", "title": "Stage", "modules": [{"type": "Level Adj", "ref": "X"}],)"},
          {7, R"(       "wires": [["Stage.Input 1", "X.Input 1"], ["X.Output", "Stage.Output"]]}], "wires": [)"},
          {8, R"(      ["Gain.Signal Out", "Stage.Input1"],)"}},
         8,
         R"([)",
         R"(boundary pin "Stage.Input1" is wired on the outside only)"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines = kBase;
        // Keys count from 1 and the vector from 0. A key of 0 would wrap round to a huge index, so
        // the keys must stay between 1 and the number of lines in kBase.
        for (const auto& [line, text] : c.lines) lines[static_cast<size_t>(line - 1)] = text;
        std::string text;
        for (const std::string& line : lines) text += line + "\n";
        // A failure then prints the complete description of the case, which tells the cases apart
        // without a name for each.
        SCOPED_TRACE(text);
        const std::string description = dir / "bad.json";
        const std::string out = dir / "bad.vnproj";
        WriteText(description, text);
        const ProcessResult r = Tool(Vnproject(), {description, out});
        // Exit code 1 means that the input was refused. Mistakes on the command line give 2, as
        // the command line test checks.
        EXPECT_EQ(r.exitCode, 1);
        // With an empty text to look for, the expected place ends after the line number, and the
        // column that the JSON parser reports is left open.
        std::string place = description + ":" + std::to_string(c.line) + ":";
        if (!c.at.empty()) {
            const std::string& line = lines[static_cast<size_t>(c.line - 1)];
            // Guards the table itself. If the text weren't on the line, npos + 1 would wrap to 0
            // and the test would expect column 0.
            ASSERT_NE(line.find(c.at), std::string::npos);
            // Columns count from 1. In the case with "TsPro" the text starts after 34 characters,
            // so the message must begin with the path followed by ":2:35:".
            place += std::to_string(line.find(c.at) + 1) + ":";
        }
        // A reverse search limited to position 0 gives 0 exactly when the text starts with the
        // given prefix, so nothing may come before the message.
        EXPECT_EQ(r.err.rfind("vnproject: " + place, 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("LeakSanitizer"), std::string::npos) << r.err;
        // The output name is shared by the cases and not cleared between them. That works because
        // none of them may create it; if one did, the cases after it would fail here as well.
        EXPECT_FALSE(std::filesystem::exists(out));
    }
    // A refused description leaves an older output as it was.
    const std::string out = dir / "kept.vnproj";
    // This uses bad.json as the last case of the loop left it, so it has to stay after the loop.
    WriteText(out, "older");
    EXPECT_EQ(Tool(Vnproject(), {dir / "bad.json", out}).exitCode, 1);
    EXPECT_EQ(tooltest::ReadText(out), "older");
}

TEST_F(VnprojectTest, DamagedDescriptionsFailCleanly)
{
    // Cut short anywhere, or with bytes changed, the description is
    // refused with a message, or (when it still reads) built whole.
    const std::string full = tooltest::ReadText(LevelDescription());
    const std::string description = dir / "damaged.json";
    const std::string out = dir / "damaged.vnproj";
    // An ASSERT inside the lambda ends that one call and not the test, so the remaining damaged
    // texts are still tried. The lambda must return nothing for the ASSERT to compile.
    auto check = [&](const std::string& text, const std::string& what) {
        SCOPED_TRACE(what);
        // An earlier text may have been built successfully, and a refused description leaves an
        // older output in place. Without the removal, that old file would look like output from a
        // failed run.
        std::filesystem::remove(out);
        WriteText(description, text);
        const ProcessResult r = Tool(Vnproject(), {description, out});
        ASSERT_TRUE(r.exitCode == 0 || r.exitCode == 1) << r.exitCode << " " << r.err;
        // Ties the file to the exit code in both directions: success without an output fails here,
        // and so does a refusal that leaves one.
        EXPECT_EQ(std::filesystem::exists(out), r.exitCode == 0);
        if (r.exitCode == 1) {
            EXPECT_EQ(r.err.rfind("vnproject: " + description + ":", 0), 0u) << r.err;
        }
    };
    // Tries the prefixes of 0, 29, 58 and so on bytes. The empty file is included and the full
    // text is not, since the size stays below the full size.
    for (size_t size = 0; size < full.size(); size += 29) check(full.substr(0, size), "cut at " + std::to_string(size));
    // The fixed seed repeats the same damage on each run with the same standard library, so a
    // round that fails can be run again. How the distributions turn random numbers into positions
    // may differ between standard libraries.
    std::mt19937 random(20250117);
    // Both bounds are inclusive, hence the - 1. The description must not be empty, or the upper
    // bound would wrap round.
    std::uniform_int_distribution<size_t> position(0, full.size() - 1);
    // Characters that carry meaning in JSON: brackets, separators, quotes, digits, letters of its
    // literals and the backslash. The last byte, 0xC3, starts a two-byte UTF-8 sequence and is
    // invalid without a fitting byte after it.
    const std::string bytes = "{}[],:\"0123456789.-eE tfn\\x\xC3";
    std::uniform_int_distribution<size_t> pick(0, bytes.size() - 1);
    for (int round = 0; round < 60; ++round) {
        std::string text = full;
        // Overwrites one byte and keeps the length. The new byte may equal the old one or fall
        // inside a text, so a round can also end in a successful build, which the check allows.
        text[position(random)] = bytes[pick(random)];
        check(text, "round " + std::to_string(round));
    }
}

TEST_F(VnprojectTest, ModulesListsEveryRegisteredTypeWithItsPins)
{
    const ProcessResult r = Tool(Vnproject(), {"--modules"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The blocks of the listing by type ID.
    std::map<std::string, std::string> blocks;
    std::istringstream in(r.out);
    std::string line, current;
    while (std::getline(in, line)) {
        // The prefix has 8 characters and the closing quote is one more, so the ID is what
        // remains: the 15 characters of module "Slider" leave 15 - 9 = 6. Lines before the first
        // such header belong to no block and are dropped.
        if (line.rfind("module \"", 0) == 0)
            current = line.substr(8, line.size() - 9);
        else if (!current.empty())
            blocks[current] += line + "\n";
    }
    // The expected list comes from the registry of this process, not from the tool's, so it has to
    // be filled before the entries are read.
    StartUpGlobals();
    // The tool registers what the plug-in does; this process may also hold
    // the test module types ("Test Osc" ...) that other tests register.
    std::vector<Module_Info*> types = ModuleRegistry::Instance().Entries();
    // This removes entries from a local vector, so the registry that other tests in the process
    // use keeps its types.
    std::erase_if(types, [](const Module_Info* type) { return type->GetId().ToUtf8().rfind("Test ", 0) == 0; });
    // Equal counts, together with the lookup of each registered ID below, also rule out types that
    // the tool lists but the registry doesn't have.
    ASSERT_EQ(blocks.size(), types.size());
    for (const Module_Info* type : types) {
        const std::string id = type->GetId().ToUtf8();
        SCOPED_TRACE(id);
        // Must come before the uses of blocks[id], because the index operator would insert an
        // empty block for a missing ID and hide the real cause.
        ASSERT_EQ(blocks.count(id), 1u);
        for (const auto* pins : {&type->GuiPins(), &type->DspPins()})
            for (const auto& [key, pin] : *pins)
                EXPECT_NE(blocks[id].find("  pin \"" + pin->Name().ToUtf8() + "\": "), std::string::npos);
        // Name and group only where the type has them: most have neither.
        EXPECT_EQ(blocks[id].find("  name: ") != std::string::npos, !type->GetName().IsEmpty());
        EXPECT_EQ(blocks[id].find("  group: ") != std::string::npos, !type->GetGroupName().IsEmpty());
    }
    // A pin line gives direction, type, default and choices.
    EXPECT_NE(blocks["Slider"].find("  pin \"Appearance\": in choice, default \"1\", choices \"None=-1,Plain Slider,"),
              std::string::npos)
        << blocks["Slider"];
    // The line break is part of the expected text, so nothing may follow the type on this line,
    // neither a default nor choices.
    EXPECT_NE(blocks["Slider"].find("  parameter \"patchValue\": float\n"), std::string::npos) << blocks["Slider"];
    EXPECT_NE(blocks["Level Adj"].find("  pin \"Output\": out audio"), std::string::npos) << blocks["Level Adj"];
}

TEST_F(VnprojectTest, HelpAndCommandLineErrors)
{
    const ProcessResult help = Tool(Vnproject(), {"--help"});
    EXPECT_EQ(help.exitCode, 0);
    for (const char* word : {"DESCRIPTION.json OUT", "--modules", "\"settings\"", "\"patch\"", "\"parameters\"",
                             "\"programs\"", "\"files\"", "\"wires\"", "\"pins\"", "own units"})
        EXPECT_NE(help.out.find(word), std::string::npos) << word;
    // What --modules prints, as the listing tests find it.
    for (const char* words : {"its ID, its name and group where\n      the type has them", "--modules FILE...",
                              "each FILE is a library\n      (.vnm, .vnp) or a description whose \"files\" carry"})
        EXPECT_NE(help.out.find(words), std::string::npos) << words;
    // Each message must open the error output and be followed by the usage text. In the case with
    // "-q" a valid description and an output name come before the bad option, so it also shows
    // that the whole command line is checked before anything is built.
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{}, "no description given"},
        {{LevelDescription()}, "no output file given"},
        {{LevelDescription(), dir / "a", dir / "b"}, "too many arguments"},
        {{"--frobnicate"}, "unknown option '--frobnicate'"},
        {{LevelDescription(), dir / "x.vnproj", "-q"}, "unknown option '-q'"},
        {{"--modules", "--quiet"}, "--quiet belongs to building a description"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const ProcessResult r = Tool(Vnproject(), c.args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.err.rfind(std::string("vnproject: ") + c.message, 0), 0u) << r.err;
        EXPECT_NE(r.err.find("usage:"), std::string::npos);
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "x.vnproj"));
    // Files that cannot be read or written.
    EXPECT_NE(Tool(Vnproject(), {dir / "none.json", dir / "o"}).err.find("cannot read " + dir / "none.json"),
              std::string::npos);
    // The parent folders of this output don't exist, so the write fails although the description
    // itself is valid.
    EXPECT_NE(Tool(Vnproject(), {LevelDescription(), dir / "no/folder/o"}).err.find("cannot write"), std::string::npos);
}

TEST_F(VnprojectTest, EmbeddedFilesReachThePlugInsDataFolder)
{
    // The files lie in a subfolder beside the description, which names them by relative paths.
    // They are looked up from the description's own folder.
    std::filesystem::create_directories(dir.path() / "assets");
    // The bytes include a zero and 255, so content that was cut at a zero or treated as text would
    // not compare equal.
    const std::vector<uint8_t> notes{'v', 'n', 0, 1, 2, 255};
    const std::vector<uint8_t> sample{'R', 'I', 'F', 'F'};
    tooltest::WriteBytes(dir / "assets/notes.bin", notes);
    tooltest::WriteBytes(dir / "assets/kick.wav", sample);
    std::string text = tooltest::ReadText(LevelDescription());
    const std::string last = "\n}";
    // The last line break followed by a closing brace is the end of the outermost object, so the
    // new key becomes its last member. The search must succeed, since replace throws when it is
    // given npos.
    text.replace(text.rfind(last), last.size(),
                 ",\n  \"files\": [\"assets/notes.bin\", {\"path\": \"assets/kick.wav\", \"name\": \"Kick.wav\"}]\n}");
    WriteText(dir / "embed.json", text);
    const std::string plugin = Describe(dir / "embed.json", "Embed");
    // The report isn't needed. Loading the plug-in in vnhost is what writes the data folder that
    // the next lines look at.
    Info(plugin);
    // Module libraries and other files are written out; samples stay in
    // memory.
    EXPECT_EQ(tooltest::ReadBytes(dir / "Embed/notes.bin"), notes);
    // Looks for the name that the description gives the sample and not for its name on disk, since
    // a carried file would be written under the given name.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "Embed" / "Kick.wav"));
}

}  // namespace

namespace {

// A level project whose left channel runs through "SDK Doubler" of the
// fixture module library that the project carries.
std::string DoublerDescription(const std::string& library)
{
    std::string text = tooltest::ReadText(LevelDescription());
    // Replaces the first exact match, including its spaces, so a change to the layout of
    // level.json can break it. A text that isn't found records a failure and leaves this lambda,
    // but the function goes on with the text unchanged.
    const auto replace = [&](const std::string& from, const std::string& to) {
        const auto at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
    };
    replace(R"({"type": "Slider", "title": "Level"},)",
            R"({"type": "Slider", "title": "Level"}, {"type": "SDK Doubler", "title": "Doubler"},)");
    // Puts the doubler between the left level stage and the first output. The right channel keeps
    // its wire and serves as the unchanged reference in the tests that use this description.
    replace(R"(["Left.Output", "VN Level.Out 1"])",
            R"(["Left.Output", "Doubler.In"], ["Doubler.Out", "VN Level.Out 1"])");
    const std::string last = "\n}";
    // The path goes into the JSON as it is, so it must not hold quotes or backslashes. The library
    // is carried as Multi.vnm whatever its file is called, and the tests look for the copy under
    // that name.
    text.replace(text.rfind(last), last.size(),
                 ",\n  \"files\": [{\"path\": \"" + library + "\", \"name\": \"Multi.vnm\"}]\n}");
    return text;
}

}  // namespace

TEST_F(VnprojectTest, ACarriedModuleLibraryIsWrittenRegisteredAndPlayed)
{
    const std::string library = BuildPath("tests/plugins/vn_sdk_multi.vnm");
    WriteText(dir / "doubler.json", DoublerDescription(library));
    const std::string plugin = Describe(dir / "doubler.json", "Doubler");
    WriteInput();
    const Rendered doubled = Render(plugin, {"--program", "1"});
    const std::string copy = dir / "Doubler/Multi.vnm";
    // The render above loaded the plug-in, which wrote the library into its data folder. The copy
    // must match the original byte for byte.
    EXPECT_EQ(tooltest::ReadBytes(copy), tooltest::ReadBytes(library));
    // Taken after the first load and before the second, so that the end of the test can tell
    // whether the second load wrote the file again.
    const auto written = std::filesystem::last_write_time(copy);

    // The same project without the doubler gives half of it on the left.
    const std::string level = Pack(BuildPath("test_projects/level.vnproj"), "Level");
    const Rendered plain = Render(level, {"--program", "1"});
    ASSERT_EQ(doubled.audio.samples.size(), plain.audio.samples.size());
    ASSERT_FALSE(plain.audio.samples.empty());
    // Rules out silence. With zeros in both renders the factor of two would hold without the
    // doubler having done anything.
    EXPECT_GT(*std::max_element(plain.audio.samples.begin(), plain.audio.samples.end()), 0.5f);
    for (size_t i = 0; i < plain.audio.samples.size(); ++i) {
        // Even indices are the left channel, which runs through the doubler. A plain frame of
        // (0.3, 0.2) must come back as (0.6, 0.2). Comparing at the same index also shows that the
        // doubler adds no delay.
        const float factor = i % 2 == 0 ? 2.0f : 1.0f;
        ASSERT_FLOAT_EQ(doubled.audio.samples[i], factor * plain.audio.samples[i]) << i;
    }

    // A later load finds a copy at least as new as the plug-in and leaves it.
    Render(plugin, {"--program", "1"});
    EXPECT_EQ(std::filesystem::last_write_time(copy), written);
}

TEST_F(VnprojectTest, ASecondInstanceInTheProcessWritesNothingAndStillPlaysTheLibrarysModule)
{
    WriteText(dir / "doubler.json", DoublerDescription(BuildPath("tests/plugins/vn_sdk_multi.vnm")));
    const std::string plugin = Describe(dir / "doubler.json", "Twice");
    const std::filesystem::path copy = dir.path() / "Twice" / "Multi.vnm";
    // The same number is given as the block size and as the length of the one call to Process, so
    // the call stays within what the plug-in was told to expect.
    constexpr int kFrames = 256;
    // Equal inputs: the doubled left channel is twice the right one.
    const auto left_over_right = [&](VstPluginLibrary& lib) {
        // The rate and the block size are set before processing is switched on, and it is switched
        // off again after the block. Each instance goes through this sequence once.
        lib.Dispatch(effSetSampleRate, 0, 0, nullptr, 44100.0f);
        lib.Dispatch(effSetBlockSize, 0, kFrames);
        lib.Dispatch(effMainsChanged, 0, 1);
        std::vector<float> in(kFrames), out_l(kFrames), out_r(kFrames);
        for (int i = 0; i < kFrames; ++i) in[static_cast<size_t>(i)] = 0.5f * std::sin(0.05f * static_cast<float>(i));
        // Both inputs point to the same buffer, so a difference between the outputs comes from the
        // plug-in's two paths and not from the signal.
        float* inputs[] = {in.data(), in.data()};
        float* outputs[] = {out_l.data(), out_r.data()};
        lib.Process(inputs, outputs, kFrames);
        lib.Dispatch(effMainsChanged, 0, 0);
        double l = 0, r = 0;
        for (int i = 0; i < kFrames; ++i) {
            // Adds up absolute values because the positive and negative halves of the sine would
            // otherwise cancel out.
            l += std::fabs(out_l[static_cast<size_t>(i)]);
            r += std::fabs(out_r[static_cast<size_t>(i)]);
        }
        // Silence on the right gives 0 and not a division by zero, and 0 then fails the comparison
        // with 2.
        return r > 0 ? l / r : 0.0;
    };
    // Declared before the libraries and so destroyed after them: the host they are loaded with
    // outlives both, even if an ASSERT ends the test early.
    VstBasicHost host;
    VstPluginLibrary first, second;
    ASSERT_EQ(first.Load(plugin, host), VstLoadStatus::Loaded) << first.ErrorText();
    first.Dispatch(effOpen);
    ASSERT_TRUE(std::filesystem::exists(copy));
    EXPECT_NEAR(left_over_right(first), 2.0, 1e-6);
    // With the file gone, its return would prove that the second instance wrote it. The first
    // instance stays loaded, so the library that was registered from this file is still in the
    // process.
    std::filesystem::remove(copy);

    ASSERT_EQ(second.Load(plugin, host), VstLoadStatus::Loaded) << second.ErrorText();
    second.Dispatch(effOpen);
    EXPECT_FALSE(std::filesystem::exists(copy));  // written and registered once per process
    // The file doesn't exist at this point, so the factor of two shows that the second instance
    // plays the module from the library registered for the first.
    EXPECT_NEAR(left_over_right(second), 2.0, 1e-6);
    // The first instance is unloaded last, so it stays loaded for the whole life of the second.
    second.Unload();
    first.Unload();
}

TEST_F(VnprojectTest, ModulesListsTheTypesOfTheLibrariesItIsGivenByTheirUniqueIds)
{
    const std::string multi = BuildPath("tests/plugins/vn_sdk_multi.vnm");
    const std::string legacy = BuildPath("tests/plugins/vn_sdk_legacy_probe.vnp");
    const std::string probe = BuildPath("tests/plugins/vn_sdk_probe.vnm");
    // A description carrying a copy of the library by a relative name, and
    // a file that is no library.
    std::filesystem::create_directories(dir.path() / "libs");
    const std::string copy = dir / "libs/m.vnm";
    std::filesystem::copy_file(multi, copy);
    WriteText(dir / "notes.txt", "not a library");
    std::string carrying = DoublerDescription("libs/m.vnm");
    // The "files" list is the last member of this description, so the last closing bracket in the
    // text ends that list and the new entry lands at its end.
    carrying.insert(carrying.rfind(']'), ", \"notes.txt\"");
    WriteText(dir / "carrying.json", carrying);

    // Types must appear in the order of the sources given. In the last case the same library is
    // given twice and its types are still listed once. In the case before, notes.txt adds no type
    // and causes no error.
    const struct {
        std::vector<std::string> sources;
        std::vector<std::pair<std::string, std::string>> types;  // ID and library file, in order
    } cases[] = {
        {{multi}, {{"SDK Doubler", multi}, {"SDK Halver", multi}}},
        {{legacy}, {{"SDK Legacy Probe", legacy}}},
        {{dir / "carrying.json"}, {{"SDK Doubler", copy}, {"SDK Halver", copy}}},
        {{probe, multi, multi}, {{"SDK Probe", probe}, {"SDK Doubler", multi}, {"SDK Halver", multi}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sources.front());
        std::vector<std::string> args{"--modules"};
        args.insert(args.end(), c.sources.begin(), c.sources.end());
        const ProcessResult r = Tool(Vnproject(), args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        std::vector<std::pair<std::string, std::string>> listed;
        std::istringstream in(r.out);
        for (std::string line; std::getline(in, line);) {
            // A header starts an entry with an empty library path, and a later library line fills
            // in the path of the latest entry. A type without such a line keeps the empty path and
            // fails the comparison.
            if (line.rfind("module \"", 0) == 0) listed.push_back({line.substr(8, line.size() - 9), ""});
            if (line.rfind("  library: ", 0) == 0 && !listed.empty()) listed.back().second = line.substr(11);
        }
        EXPECT_EQ(listed, c.types) << r.out;
    }
    // The name a library gives a type, beside the ID a project uses.
    const ProcessResult r = Tool(Vnproject(), {"--modules", multi});
    // SDK Halver is the ID and SDK Half the name the library shows for it. A project has to use
    // the ID, and the test of unknown types below relies on this pair.
    EXPECT_NE(r.out.find("module \"SDK Halver\"\n  name: SDK Half\n  about: Half its input\n"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("  pin \"In\": in audio\n  pin \"Out\": out audio\n"), std::string::npos) << r.out;
}

TEST_F(VnprojectTest, ModulesRefusesWhatGivesNoLibraryType)
{
    // The description is valid in itself but names a library that isn't in the scratch folder. Two
    // cases use it, one for the place at the start of the message and one for the reason.
    WriteText(dir / "lost.json", DoublerDescription("lost.vnm"));
    const struct {
        std::string source;
        std::string message;
    } cases[] = {
        {dir / "missing.vnm", "cannot read " + dir / "missing.vnm" + ": there is no such file"},
        {LevelDescription(), LevelDescription() + " carries no module library"},
        {BuildPath("tests/plugins/vn_sdk_bad_magic.vnm"), "gives no module type"},
        {dir / "lost.json", dir / "lost.json" + ":"},
        {dir / "lost.json", R"(cannot read the file "lost.vnm": there is no such file)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        const ProcessResult r = Tool(Vnproject(), {"--modules", c.source});
        // A source that gives no library type counts as refused input with exit code 1, not as a
        // mistake on the command line, which would give 2.
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find("vnproject: "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

TEST_F(VnprojectTest, AnUnknownTypeThatIsALibraryTypesNameIsToldItsId)
{
    const std::string library = BuildPath("tests/plugins/vn_sdk_multi.vnm");
    const struct {
        std::string type;
        std::string message;
    } cases[] = {
        {"SDK Half",
         R"(unknown module type "SDK Half": that is the name of the module library type "SDK Halver"; a project )"
         R"(names a library's types by their unique ID)"},
        {"SDK Tripler", "vnproject --modules DESCRIPTION those of the module libraries it carries"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        std::string text = DoublerDescription(library);
        // Changes the type of the module and keeps its title "Doubler". The wires name the module
        // by its title, so the unknown type is the one fault left in the description.
        text.replace(text.find("SDK Doubler"), std::string("SDK Doubler").size(), c.type);
        WriteText(dir / "named.json", text);
        const ProcessResult r = Tool(Vnproject(), {dir / "named.json", dir / "named.vnproj"});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

namespace {

// A mono project around "MP Gain" of the second-generation fixture library,
// which the project carries with its description and a factor file.
std::string MpGainDescription(const std::string& library, const std::string& factor_file)
{
    const std::string xml = std::string(VN_SOURCE_DIR) + "/tests/plugins/mp/mp_fixture.xml";
    // The raw text is closed three times to insert the library, its XML description and the factor
    // file, so these paths must not hold quotes or backslashes. The patch has no title, and its
    // pins are therefore named after "MP Play" from the settings.
    return R"({
  "settings": {"name": "MP Play", "id": "MpPl", "vendor": "Fixture Vendor"},
  "patch": {
    "modules": [
      {"type": "VN Patch Automator", "title": "Automator"},
      {"type": "MP Gain", "title": "Gain"}
    ],
    "wires": [
      ["MP Play.In 1", "Gain.In"], ["Gain.Out", "MP Play.Out 1"],
      ["MP Play.MIDI In", "Gain.MIDI In"], ["Gain.MIDI Out", "MP Play.MIDI Out"],
      ["MP Play.In 1", "MP Play.Out 2"]
    ]
  },
  "parameters": [{"module": "Gain", "name": "Gain"}],
  "programs": [{"name": "Low", "values": {"Gain": 0.5}}, {"name": "High", "values": {"Gain": 2}}],
  "files": [{"path": ")" +
           library + R"(", "name": "mp_fixture.vnm", "description": ")" + xml + R"("}, ")" + factor_file +
           R"("]
})";
}

// out[c] / in: the plug-in's two outputs against its input, sample by
// sample (the second output is the input itself).
std::vector<double> Ratios(const Wav& audio)
{
    std::vector<double> ratios;
    // Needs a complete pair of samples for each frame, and the next line skips frames whose input
    // is within 0.05 of zero, where a tiny error would give a wild ratio. A frame of (0.6, 0.2)
    // gives 3, and silence gives an empty list.
    for (size_t i = 0; i + 1 < audio.samples.size(); i += 2)
        if (std::fabs(audio.samples[i + 1]) > 0.05f) ratios.push_back(audio.samples[i] / audio.samples[i + 1]);
    return ratios;
}

}  // namespace

TEST_F(VnprojectTest, ASecondGenerationModulePlaysProgramsChunksMidiAndItsEmbeddedFile)
{
    const std::string factor = dir / "mp_factor.txt";
    // The factor is odd on purpose of the arithmetic: with 3 the programs give 1.5 and 6, while
    // gains of 0.5 and 2 would mean that the module didn't get its file.
    WriteText(factor, "3");
    WriteText(dir / "mp.json", MpGainDescription(BuildPath("tests/plugins/vn_mp_fixture.vnm"), factor));
    const std::string plugin = Describe(dir / "mp.json", "MpPlay");
    const std::string info = Info(plugin);
    EXPECT_NE(info.find("Gain"), std::string::npos) << info;
    WriteInput();

    // Out = In x the program's gain x the factor the module read from the
    // file the project carries.
    const auto gain_of = [](const Rendered& r) {
        const std::vector<double> ratios = Ratios(r.audio);
        // Makes sure that enough of the input was loud enough to judge. An almost silent render
        // would leave few ratios or none.
        EXPECT_GT(ratios.size(), 1000u);
        double lowest = 1e9, highest = -1e9;
        for (double q : ratios) lowest = std::min(lowest, q), highest = std::max(highest, q);
        // The gain must be the same from start to end, so the last ratio can stand for the whole
        // render.
        EXPECT_NEAR(lowest, highest, 1e-3);
        return ratios.empty() ? 0.0 : ratios.back();
    };
    // Without --program the first program plays, with 0.5 x 3 = 1.5. The note goes along for the
    // MIDI check at the end: it starts at 0.1 s, frame 4410, and ends at 0.3 s, frame 13230. Key
    // 60 is 3c in hexadecimal and comes back as 48, which is 72.
    const Rendered low = Render(plugin, {"--note", "60,0.1,0.2"});
    EXPECT_NEAR(gain_of(low), 0.5 * 3, 1e-4);
    const Rendered high = Render(plugin, {"--program", "1"});
    EXPECT_NEAR(gain_of(high), 2.0 * 3, 1e-4);
    // A host change of the parameter is kept in the chunk.
    const std::string chunk = dir / "mp.chunk";
    // The value is the host's for parameter 0 and not the gain itself, so the test measures the
    // gain it leads to. The check after it makes sure that this differs from 6, the gain of the
    // unchanged program.
    const Rendered tweaked = Render(plugin, {"--program", "1", "--param", "0=0.25", "--save-chunk", chunk});
    const double kept = gain_of(tweaked);
    EXPECT_GT(std::fabs(kept - 6.0), 0.1);
    // The same program is chosen again, so a chunk that was ignored would give 6 and not the gain
    // measured before.
    const Rendered restored = Render(plugin, {"--program", "1", "--load-chunk", chunk});
    EXPECT_NEAR(gain_of(restored), kept, 1e-4);

    // MIDI comes back an octave higher (the notes off the engine sends at
    // resume too), after the program change the module sends from its open.
    EXPECT_EQ(low.midi, "0 b0 7b 00\n3 c0 05 ff\n4410 90 48 64\n13230 80 48 00\n");
}

TEST_F(VnprojectTest, ABrokenSecondGenerationLibraryIsRefusedAndTheRestPlays)
{
    const std::string factor = dir / "mp_factor.txt";
    WriteText(factor, "3");
    WriteInput();
    const std::pair<const char*, const char*> cases[] = {
        {"vn_mp_no_export.vnm", "does not export MP_GetFactory"},
        {"vn_mp_no_dsp.vnm", "makes an instance without a processing interface"},
    };
    for (const auto& [library, why] : cases) {
        SCOPED_TRACE(library);
        // Apart from the library this is the description of the working test above, and vnproject
        // accepts it. The library is turned down when the plug-in loads it.
        WriteText(dir / "broken.json", MpGainDescription(BuildPath(std::string("tests/plugins/") + library), factor));
        // The library's name is part of the plug-in's name, so the cases don't share a plug-in
        // file or a data folder.
        const std::string plugin = Describe(dir / "broken.json", std::string("Broken") + library);
        const std::string out = dir / "broken.wav";
        // vnhost is run directly because Render doesn't hand back the error output, where the
        // reason for the refusal has to appear.
        const ProcessResult r = Tool(tooltest::Vnhost(), {"render", plugin, "--in", input, "--out", out});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.err.find(why), std::string::npos) << r.err;
        Wav audio;
        ASSERT_TRUE(ReadWav(out, audio));
        float second = 0, first = 0;
        for (size_t i = 0; i + 1 < audio.samples.size(); i += 2) {
            first = std::max(first, std::fabs(audio.samples[i]));
            second = std::max(second, std::fabs(audio.samples[i + 1]));
        }
        // The first output is fed by the module of the refused library alone and must be silent.
        // The second is wired straight from the input, whose sine peaks at 0.8, so its level shows
        // that the rest of the project still plays.
        EXPECT_EQ(first, 0.0f);
        EXPECT_GT(second, 0.5f);
    }
}

TEST_F(VnprojectTest, AModuleDescriptionThatCannotBeReadStopsTheProject)
{
    // This one is not well-formed XML, because the Module element is not closed before its parent
    // ends.
    WriteText(dir / "bad.xml", "<PluginList><Module id=\"x\"></PluginList>");
    // This one is well-formed, but it describes a type under the ID "Slider", which the engine
    // already has.
    WriteText(dir / "known.xml", "<Module id=\"Slider\"/>");
    const std::string library = BuildPath("tests/plugins/vn_mp_fixture.vnm");
    // The third file is not created at all. The names are relative and refer to the scratch
    // folder, where the description lies as well.
    for (const char* xml : {"bad.xml", "known.xml", "missing.xml"}) {
        SCOPED_TRACE(xml);
        WriteText(dir / "d.json", std::string(R"({"settings": {"name": "D", "id": "DDDD"}, "patch": {"modules": []},
  "files": [{"path": ")") + library + R"(", "description": ")" +
                                      xml + R"("}]})");
        const ProcessResult r = Tool(Vnproject(), {dir / "d.json", dir / "d.vnproj"});
        EXPECT_NE(r.exitCode, 0);
        // The message must name the XML file, which tells the user which of the files in the
        // description is at fault.
        EXPECT_NE(r.err.find(xml), std::string::npos) << r.err;
    }
}
