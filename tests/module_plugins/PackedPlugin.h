#pragma once
// A project description made into a plug-in, as a user makes one
// (vnproject, then vnpack into a copy of the engine library), and played
// offline with vnhost.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testkit/ToolProcess.h"
#include "testkit/WavFile.h"

namespace packed_plugin {

inline std::string Unpacked()
{
    return tooltest::BuildPath("deliverables/vn_vst_unpacked.so");
}

// Packs a project archive into NAME.so in `dir`.
inline std::string Pack(const tooltest::ScratchDir& dir, const std::string& archive, const std::string& name)
{
    const std::string plugin = dir / (name + ".so");
    const tooltest::ProcessResult r = tooltest::Run(tooltest::Vnpack(), {archive, Unpacked(), plugin});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return plugin;
}

// Writes the description, makes its archive and packs it.
inline std::string Describe(const tooltest::ScratchDir& dir, const std::string& description, const std::string& name)
{
    const std::string json = dir / (name + ".json"), archive = dir / (name + ".vnproj");
    tooltest::WriteBytes(json, std::vector<uint8_t>(description.begin(), description.end()));
    const tooltest::ProcessResult r = tooltest::Run(tooltest::BuildPath("tools/vnproject/vnproject"), {json, archive});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return Pack(dir, archive, name);
}

// vnhost render with the options; the written samples (interleaved).
inline tooltest::Wav Render(const tooltest::ScratchDir& dir, const std::string& plugin,
                            const std::vector<std::string>& options)
{
    static int renders = 0;
    const std::string out = dir / ("render" + std::to_string(++renders) + ".wav");
    std::vector<std::string> args{"render", plugin, "--out", out};
    args.insert(args.end(), options.begin(), options.end());
    const tooltest::ProcessResult r = tooltest::Run(tooltest::Vnhost(), args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    tooltest::Wav wav;
    EXPECT_TRUE(tooltest::ReadWav(out, wav)) << out;
    return wav;
}

}  // namespace packed_plugin
