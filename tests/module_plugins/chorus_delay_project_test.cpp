// The demo project chorus_delay (tests/data/projects): the default synth
// through the chorus driver, the two-voice chorus and the damped delay of
// the module libraries it carries. Packed into a copy of the engine
// library it plays the same samples in vnhost as in this process, and a
// second instance here writes none of its libraries again.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/vst2/AEffect.h"
#include "platform/vst2/Opcodes.h"
#include "platform/vst2/VstBasicHost.h"
#include "platform/vst2/VstEventList.h"
#include "platform/vst2/VstPluginLibrary.h"
#include "testkit/ModuleLibraries.h"
#include "testkit/TestProjects.h"
#include "tests/module_plugins/PackedPlugin.h"

namespace {

constexpr int kRate = 44100;
constexpr int kBlock = 256;
constexpr int kFrames = 3 * kRate / 2;
const char* const kLibraries[] = {"qj_chorus_driver.vnm", "qj_2v_chorus.vnm", "qj_delay_damp.vnm"};

// A chord held for half a second, as frames.
struct Note {
    int key, on, off;
};
const Note kNotes[] = {{57, 0, kRate / 2}, {60, 0, kRate / 2}, {64, 2205, kRate / 2}};

std::vector<std::string> NoteOptions()
{
    std::vector<std::string> options;
    for (const Note& n : kNotes) {
        options.push_back("--note");
        options.push_back(std::to_string(n.key) + "," + std::to_string(static_cast<double>(n.on) / kRate) + "," +
                          std::to_string(static_cast<double>(n.off - n.on) / kRate));
    }
    return options;
}

// The plug-in run in this process as vnhost runs it: the same blocks, the
// notes at their frames; interleaved output.
std::vector<float> RenderHere(const VstPluginLibrary& lib, VstBasicHost& host)
{
    lib.Dispatch(effOpen);
    lib.Dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(kRate));
    lib.Dispatch(effSetBlockSize, 0, kBlock);
    lib.Dispatch(effMainsChanged, 0, 1);
    lib.Dispatch(effStartProcess);
    const AEffect* e = lib.Effect();
    std::vector<std::vector<float>> in(static_cast<size_t>(e->numInputs), std::vector<float>(kBlock, 0.0f));
    std::vector<std::vector<float>> out(static_cast<size_t>(e->numOutputs), std::vector<float>(kBlock, 0.0f));
    std::vector<float*> ip, op;
    for (auto& b : in) ip.push_back(b.data());
    for (auto& b : out) op.push_back(b.data());
    std::multimap<int, std::vector<uint8_t>> midi;
    for (const Note& n : kNotes) {
        midi.insert({n.on, {0x90, static_cast<uint8_t>(n.key), 100}});
        midi.insert({n.off, {0x80, static_cast<uint8_t>(n.key), 0}});
    }
    VstEventList events(64);
    std::vector<float> interleaved;
    for (int pos = 0; pos < kFrames; pos += kBlock) {
        const int n = std::min(kBlock, kFrames - pos);
        events.Clear();
        for (auto it = midi.lower_bound(pos); it != midi.end() && it->first < pos + n; ++it)
            events.AddMidi(it->first - pos, it->second.data(), it->second.size());
        host.SetPosition(pos);
        lib.ProcessEvents(events.Events());
        lib.Process(ip.data(), op.data(), n);
        for (int i = 0; i < n; ++i)
            for (auto& channel : out) interleaved.push_back(channel[static_cast<size_t>(i)]);
    }
    lib.Dispatch(effStopProcess);
    lib.Dispatch(effMainsChanged, 0, 0);
    return interleaved;
}

double Rms(const std::vector<float>& x, size_t channel, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t i = from; i < to; ++i) sum += static_cast<double>(x[2 * i + channel]) * x[2 * i + channel];
    return std::sqrt(sum / static_cast<double>(to - from));
}

TEST(ChorusDelayProject, PlaysTheSameInVnhostAndInThisProcessAndASecondInstanceWritesNothing)
{
    tooltest::ScratchDir dir;
    const std::string plugin =
        packed_plugin::Pack(dir, vn::testkit::TestProjectFile("chorus_delay").string(), "ChorusSynth");
    const tooltest::Wav played = packed_plugin::Render(dir, plugin, [] {
        std::vector<std::string> o{"--frames", std::to_string(kFrames), "--block", std::to_string(kBlock)};
        for (const std::string& n : NoteOptions()) o.push_back(n);
        return o;
    }());
    ASSERT_EQ(played.channels, 2);
    ASSERT_EQ(played.samples.size(), 2u * kFrames);

    // vnhost's instance wrote the libraries beside the plug-in.
    const std::filesystem::path data = dir.path() / "ChorusSynth";
    for (const char* file : kLibraries)
        EXPECT_EQ(tooltest::ReadBytes((data / file).string()),
                  tooltest::ReadBytes(vn::testkit::BuiltModuleLibrary(file).string()))
            << file;

    // In this process, the first instance writes them again; the second,
    // made while the first plays on, writes nothing.
    std::filesystem::remove_all(data);
    VstBasicHost host1, host2;
    VstPluginLibrary first, second;
    ASSERT_EQ(first.Load(plugin, host1), VstLoadStatus::Loaded) << first.ErrorText();
    const std::vector<float> here = RenderHere(first, host1);
    std::map<std::string, std::filesystem::file_time_type> written;
    for (const char* file : kLibraries) {
        ASSERT_TRUE(std::filesystem::exists(data / file)) << file;
        written[file] = std::filesystem::last_write_time(data / file);
    }
    ASSERT_EQ(second.Load(plugin, host2), VstLoadStatus::Loaded) << second.ErrorText();
    const std::vector<float> again = RenderHere(second, host2);
    for (const char* file : kLibraries) EXPECT_EQ(std::filesystem::last_write_time(data / file), written[file]) << file;

    ASSERT_EQ(here.size(), played.samples.size());
    for (size_t i = 0; i < here.size(); ++i) ASSERT_EQ(here[i], played.samples[i]) << "frame " << i / 2;
    EXPECT_EQ(again, here);

    // The chorus and the delay are heard: the voices differ, and the
    // delay's repeats go on after the chord's release has faded.
    const size_t half = kRate / 2;
    EXPECT_GT(Rms(here, 0, 0, half), 0.01);
    EXPECT_GT(Rms(here, 1, 0, half), 0.01);
    double difference = 0.0;
    for (size_t i = 0; i < half; ++i) difference += std::fabs(here[2 * i] - here[2 * i + 1]);
    EXPECT_GT(difference / half, 0.001);
    EXPECT_GT(Rms(here, 0, kFrames - kRate / 4, kFrames), 10.0 * Rms(here, 1, kFrames - kRate / 4, kFrames));
}

}  // namespace
