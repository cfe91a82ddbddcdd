// Other makers' VST 2 plug-ins inside a patch, end to end: each plug-in of
// Debian's dpf-plugins-vst becomes a "VST Plugin" module of a project that
// carries the plug-in, is packed into the engine library and played by
// vnhost; it gives the samples vnhost gives hosting the plug-in directly.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/text/CString.h"
#include "platform/win/MessageBox.h"
#include "registry/LoadedVstPlugin.h"
#include "testkit/MessageCapture.h"
#include "testkit/ToolProcess.h"
#include "testkit/WavFile.h"

namespace {

using tooltest::ProcessResult;
using tooltest::ScratchDir;
using tooltest::Wav;

// The trailing slash keeps DpfPlugins to this one folder: /usr/lib/vst/x.so matches,
// /usr/lib/vst3/x.so does not.
constexpr const char* kDpf = "/usr/lib/vst/";
// Input uses this both as the rate and as the frame count, so the signal lasts one second. The
// synth check takes a quarter of it as the first note's frame, so it must stay equal to vnhost's
// default rate; the synth renders pass no --rate.
constexpr int kRate = 44100;

std::vector<std::string> DpfPlugins()
{
    // A failed query is no error here: with no matching line in the output the list stays empty,
    // and the test skips itself.
    const ProcessResult listing = tooltest::Run("/usr/bin/dpkg", {"-L", "dpf-plugins-vst"});
    std::vector<std::string> plugins;
    std::istringstream lines(listing.out);
    for (std::string line; std::getline(lines, line);) {
        const std::filesystem::path path(line);
        // The package listing names folders and other files too; the last check also drops entries
        // that are listed but gone from the disk.
        if (line.rfind(kDpf, 0) == 0 && path.extension() == ".so" && std::filesystem::is_regular_file(path))
            plugins.push_back(line);
    }
    return plugins;
}

// What the test needs of a plug-in, read by hosting it here: its counts and
// the exact values of its parameters as a fresh instance has them (a
// project applies them to the plug-in it loads).
struct PluginFacts {
    int inputs = 0;
    int outputs = 0;
    bool synth = false;
    std::vector<float> values;
};

PluginFacts Facts(const std::string& path)
{
    LoadedVstPlugin plugin(nullptr);
    PluginFacts f;
    // A plug-in that does not load gives the default facts; their zero outputs then stop the test
    // at its ASSERT_GT.
    if (plugin.Load(CString::FromUtf8(path)) != 0) return f;
    f.inputs = plugin.GetNumInputs();
    f.outputs = plugin.GetNumOutputs();
    f.synth = (plugin.Effect()->flags & effFlagsIsSynth) != 0;
    for (int i = 0; i < plugin.GetNumParams(); ++i) f.values.push_back(plugin.GetParameter(i));
    return f;
}

// Writes the project as JSON text. Both path and stored go in unescaped, so neither may contain a
// quote or a backslash.
std::string Description(const std::string& path, const std::string& stored, const PluginFacts& f)
{
    std::ostringstream d;
    d << R"({"settings": {"name": "Host", "id": "DpfH", "kind": ")" << (f.synth ? "synth" : "effect") << R"("},)"
      << R"("files": [{"path": ")" << path << R"(", "name": ")" << stored << R"("}],)"
      << R"("patch": {"modules": [{"type": "VST Plugin", "title": "P", "plugin": ")" << stored
      << R"("}], "wires": [["Host.MIDI In", "P.MIDI In"])";
    // Pins count from 1. The MIDI wire already stands first in the list, so each further wire can
    // begin with a comma: two inputs add Host.In 1 to P.Signal in#1 and Host.In 2 to P.Signal
    // in#2.
    for (int i = 1; i <= f.inputs; ++i) d << R"(, ["Host.In )" << i << R"(", "P.Signal in#)" << i << R"("])";
    for (int i = 1; i <= f.outputs; ++i) d << R"(, ["P.Signal Out#)" << i << R"(", "Host.Out )" << i << R"("])";
    d << "]}}";
    return d.str();
}

// Samples are interleaved by frame. The slow sine has its own frequency in each channel, so
// swapped or merged channels change the result; the peak stays within 0.4 + 0.1 = 0.5.
Wav Input(int channels)
{
    Wav w;
    w.channels = channels;
    w.rate = kRate;
    for (int i = 0; i < kRate; ++i)
        for (int c = 0; c < channels; ++c)
            w.samples.push_back(static_cast<float>(0.4 * std::sin(0.013 * (c + 1) * i) + 0.1 * std::sin(0.31 * i)));
    return w;
}

class VstPluginProject : public ::testing::Test {
protected:
    ProcessResult Tool(const std::string& tool, const std::vector<std::string>& args)
    {
        const ProcessResult r = tooltest::Run(tool, args);
        // A failed tool marks the test as failed but does not stop it, so the later steps still
        // run and report their own errors.
        EXPECT_EQ(r.exitCode, 0) << tool << ": " << r.err;
        return r;
    }
    Wav Render(const std::string& plugin, std::vector<std::string> options)
    {
        // The counter gives every render its own file, so the hosted render cannot pick up the
        // output of the direct one.
        const std::string out = dir / ("out" + std::to_string(++renders) + ".wav");
        std::vector<std::string> args{"render", plugin, "--out", out, "--block", "64"};
        args.insert(args.end(), options.begin(), options.end());
        Tool(tooltest::Vnhost(), args);
        Wav w;
        EXPECT_TRUE(tooltest::ReadWav(out, w)) << out;
        return w;
    }

    ScratchDir dir;
    int renders = 0;
};

TEST_F(VstPluginProject, EveryDpfPluginPlaysInsideAPatchAsItPlaysAlone)
{
    const std::vector<std::string> plugins = DpfPlugins();
    if (plugins.empty()) GTEST_SKIP() << "dpf-plugins-vst is not installed";
    vn::testkit::MessageCapture boxes;
    for (const std::string& path : plugins) {
        SCOPED_TRACE(path);
        const std::string name = std::filesystem::path(path).filename().string();
        const PluginFacts facts = Facts(path);
        // An ASSERT leaves the whole test, so the plug-ins after a failing one are not tried.
        ASSERT_GT(facts.outputs, 0);
        const std::string description = dir / (name + ".json");
        tooltest::WriteBytes(description, [&] {
            const std::string text = Description(path, name, facts);
            return std::vector<uint8_t>(text.begin(), text.end());
        }());
        const std::string archive = dir / (name + ".vnproj");
        // The data folder checked below has this name without its last three characters, ".so".
        const std::string packed = dir / ("Host_" + name);
        Tool(tooltest::BuildPath("tools/vnproject/vnproject"), {description, archive});
        Tool(tooltest::Vnpack(), {archive, tooltest::BuildPath("deliverables/vn_vst_unpacked.so"), packed});

        // The plug-in alone, given the values its module applies.
        std::vector<std::string> options;
        if (facts.synth) {
            // The first note starts at 0.25 s, which leaves 11025 silent frames at 44100 Hz for
            // the check at the end.
            options = {"--note", "60,0.25,0.3", "--note", "67,0.5,0.2,80", "--length", "1"};
        } else {
            const std::string input = dir / "in.wav";
            // An effect without inputs still gets a one-channel file, because the file also sets
            // the length and rate of the render.
            tooltest::WriteFloatWav(input, Input(std::max(facts.inputs, 1)));
            options = {"--in", input};
        }
        std::vector<std::string> alone = options;
        for (size_t i = 0; i < facts.values.size(); ++i) {
            char value[64];
            // Nine significant digits are enough to bring a float back exactly; fewer could alter
            // a parameter and break the exact comparison.
            std::snprintf(value, sizeof value, "%zu=%.9g", i, static_cast<double>(facts.values[i]));
            alone.insert(alone.end(), {"--param", value});
        }
        const Wav direct = Render(path, alone);
        const Wav hosted = Render(packed, options);
        ASSERT_EQ(hosted.channels, facts.outputs);
        ASSERT_EQ(hosted.Frames(), direct.Frames());
        // Compared without tolerance: both renders use the same input, block size and parameter
        // values, so a single differing bit of sound counts as a failure.
        EXPECT_EQ(hosted.samples, direct.samples);
        // The project carried the plug-in into the packed plug-in's data folder.
        EXPECT_TRUE(std::filesystem::exists(dir.path() / ("Host_" + name.substr(0, name.size() - 3)) / name));
        if (facts.synth) {
            // Silent until the first note, sounding right after it.
            double before = 0.0, after = 0.0;
            for (size_t s = 0; s < hosted.Frames(); ++s) {
                // Only the first output is measured. Frames 0 to 11024 go into before, the rest
                // into after.
                const double v = std::fabs(hosted.At(s, 0));
                (s < kRate / 4 ? before : after) = std::max(s < kRate / 4 ? before : after, v);
            }
            EXPECT_EQ(before, 0.0);
            EXPECT_GT(after, 0.01);
        }
    }
}

}  // namespace
