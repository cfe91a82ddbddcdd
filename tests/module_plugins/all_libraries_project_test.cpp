// The project that carries all 21 module libraries (tests/data/projects/
// all_libraries.json), packed into a copy of the engine library as a user
// packs one and played in vnhost: no message, its parameters listed, sound
// from the whole chain, and a saved chunk restored renders the same samples.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "testkit/ModuleLibraries.h"
#include "testkit/TestProjects.h"
#include "tests/module_plugins/PackedPlugin.h"

namespace {

constexpr int kRate = 44100;
constexpr int kFrames = 3 * kRate / 2;

std::vector<std::string> Notes()
{
    return {"--frames", std::to_string(kFrames), "--block", "256", "--note", "57,0,0.5", "--note", "64,0.1,0.4"};
}

tooltest::ProcessResult Vnhost(std::vector<std::string> args)
{
    return tooltest::Run(tooltest::Vnhost(), args);
}

TEST(AllLibrariesProject, PlaysInVnhostWithoutAMessageAndItsChunkRestoresTheSameSamples)
{
    tooltest::ScratchDir dir;
    const std::string plugin =
        packed_plugin::Pack(dir, vn::testkit::TestProjectFile("all_libraries").string(), "AllLibraries");

    const tooltest::ProcessResult info = Vnhost({"info", plugin});
    ASSERT_EQ(info.exitCode, 0) << info.err;
    EXPECT_EQ(info.err, "");
    for (const char* line : {"effectName: \"VN All Libraries\"", "name=\"Cutoff\"", "name=\"Release\"",
                             "name=\"Level\"", "program 0: \"Everything Bright\"", "program 1: \"Everything Dark\""})
        EXPECT_NE(info.out.find(line), std::string::npos) << line;

    // Every library the project carries is written beside the plug-in.
    const std::vector<std::filesystem::path> libraries = vn::testkit::BuiltModuleLibraries();
    EXPECT_EQ(libraries.size(), 21u);
    for (const std::filesystem::path& library : libraries)
        EXPECT_TRUE(std::filesystem::exists(dir.path() / "AllLibraries" / library.filename())) << library;

    const std::string first = dir / "first.wav", second = dir / "second.wav", chunk = dir / "bank.bin";
    std::vector<std::string> save = {"render", plugin, "--out", first, "--save-chunk", chunk};
    std::vector<std::string> load = {"render", plugin, "--out", second, "--load-chunk", chunk};
    for (const std::string& option : Notes()) {
        save.push_back(option);
        load.push_back(option);
    }
    const tooltest::ProcessResult saved = Vnhost(save);
    ASSERT_EQ(saved.exitCode, 0) << saved.err;
    EXPECT_EQ(saved.err, "");
    const tooltest::ProcessResult loaded = Vnhost(load);
    ASSERT_EQ(loaded.exitCode, 0) << loaded.err;
    EXPECT_EQ(loaded.err, "");

    tooltest::Wav a, b;
    ASSERT_TRUE(tooltest::ReadWav(first, a));
    ASSERT_TRUE(tooltest::ReadWav(second, b));
    ASSERT_EQ(a.channels, 2);
    ASSERT_EQ(a.samples.size(), 2u * kFrames);
    EXPECT_EQ(a.samples, b.samples);
    // The notes come through the MIDI chain and the sound through the
    // audio chain, finite.
    double energy = 0.0;
    for (float x : a.samples) {
        ASSERT_TRUE(std::isfinite(x));
        energy += static_cast<double>(x) * x;
    }
    EXPECT_GT(std::sqrt(energy / static_cast<double>(a.samples.size())), 0.01);
}

}  // namespace
