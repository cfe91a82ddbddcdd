// qj_host_bpm_plus: the host's tempo and transport through the headless
// host's time information, and through vnhost's transport in a packed
// plug-in.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "platform/vst2/VstTimeInfo.h"
#include "testkit/ModuleLibraries.h"
#include "tests/module_plugins/LibraryRig.h"
#include "tests/module_plugins/PackedPlugin.h"

namespace {

using namespace library_test;
using vn::testkit::ChannelRig;

enum Pin { PN_TEMPO, PN_PLAY };
constexpr int kBlock = 64;
const char16_t* const kId = u"HOST_BPM_PLAY_QJ2003a";

struct Host {
    // The host's tempo and transport are set before Start(), so the module's first call already
    // finds 120 BPM and a running transport. The tempo is recorded first, which makes it element 0
    // of a run and the play status element 1.
    Host() : rig(MakeModule(kId), 44100.0f, kBlock)
    {
        rig.Record(PN_TEMPO);
        rig.Record(PN_PLAY);
        tempo = WatchStates(rig, PN_TEMPO);
        play = WatchStates(rig, PN_PLAY);
        Time().tempo = 120.0;
        Time().flags = kVstTransportPlaying;
        rig.Start();
    }
    // This is a reference to the host's own structure, so a test changes what the module sees by
    // assigning to it between runs.
    VstTimeInfo& Time() { return rig.h.Host().time_info; }
    uint32_t Clock() { return rig.h.VstOut()->sample_clock; }
    ChannelRig rig;
    ug_test_probe* tempo;
    ug_test_probe* play;
};

TEST(HostBpm, TempoAndTransportChangesShowInTheFirstCallThatSeesThem)
{
    Host h;
    auto out = h.rig.Run(kBlock);
    EXPECT_EQ(out[0][0], 12.0f);  // 120 BPM as 120 V
    EXPECT_EQ(out[1][0], 1.0f);
    // The first call reports both outputs.
    EXPECT_EQ(TakeStates(*h.tempo), (std::vector<StateReport>{{0, ST_STATIC}}));
    EXPECT_EQ(TakeStates(*h.play), (std::vector<StateReport>{{0, ST_STATIC}}));
    // The module has to ask the host for the tempo by setting this bit in its request.
    EXPECT_EQ(h.rig.h.Host().last_time_filter & kVstTempoValid, kVstTempoValid);

    struct Step {
        double tempo;
        bool playing;
        float tempo_out, play_out;
        bool tempo_reported, play_reported;
    };
    // The steps build on each other, since a report is expected only where an output differs from
    // the step before. A tempo of 0 after 140 falls back to 120 BPM and is reported; the NaN that
    // follows later gives 120 BPM again and is not.
    const Step kSteps[] = {
        {120.0, true, 12.0f, 1.0f, false, false},  // nothing changed: nothing reported
        {140.0, true, 14.0f, 1.0f, true, false},
        {140.0, false, 14.0f, 0.0f, false, true},  // the transport stops
        {0.0, false, 12.0f, 0.0f, true, false},    // a host without a tempo: 120 BPM
        {0.0, true, 12.0f, 1.0f, false, true},     // and starts again
        {std::numeric_limits<double>::quiet_NaN(), true, 12.0f, 1.0f, false, false},
        {60.5, true, 6.05f, 1.0f, true, false},
    };
    for (const Step& s : kSteps) {
        SCOPED_TRACE(s.tempo);
        h.Time().tempo = s.tempo;
        h.Time().flags = s.playing ? kVstTransportPlaying : 0;
        // The clock is read before the run, because a report carries the time of the first sample
        // of the block that saw the change.
        const uint32_t at = h.Clock();
        out = h.rig.Run(kBlock);
        EXPECT_EQ(out[0][0], s.tempo_out);
        EXPECT_EQ(out[1][0], s.play_out);
        EXPECT_EQ(TakeStates(*h.tempo).size(), s.tempo_reported ? 1u : 0u);
        std::vector<StateReport> expected;
        if (s.play_reported) expected.push_back({at, ST_STATIC});
        EXPECT_EQ(TakeStates(*h.play), expected);
    }
    EXPECT_FALSE(h.rig.module->IsIdle());  // it polls on every call
}

TEST(HostBpm, WithoutTimeInformationTheOutputsHoldTheirValues)
{
    Host h;
    h.rig.Run(kBlock);
    // Taking the states empties the probe, so the final check sees only reports made after the
    // time information went away.
    TakeStates(*h.tempo);
    h.rig.h.Host().has_time_info = false;
    const auto out = h.rig.Run(4 * kBlock);
    for (int i = 0; i < 4 * kBlock; ++i) ASSERT_EQ(out[0][i], 12.0f) << i;
    EXPECT_TRUE(TakeStates(*h.tempo).empty());
}

TEST(HostBpm, VnhostsTransportGivesItsTempoAndPlays)
{
    tooltest::ScratchDir dir;
    const std::string library = vn::testkit::BuiltModuleLibrary("qj_host_bpm_plus.vnm").string();
    // The library's path is spliced between two raw strings and goes into the JSON as it is, so it
    // must not need escaping.
    const std::string description = R"({
      "settings": {"name": "Tempo", "id": "VnTp"},
      "patch": {
        "modules": [{"type": "HOST_BPM_PLAY_QJ2003a", "title": "Host"}],
        "wires": [["Host.Tempo/BPM Out", "Tempo.Out 1"], ["Host.Play Status", "Tempo.Out 2"]]
      },
      "files": [{"path": ")" + library +
                                    R"(", "name": "qj_host_bpm_plus.vnm"}]
    })";
    const std::string plugin = packed_plugin::Describe(dir, description, "Tempo");
    const tooltest::Wav wav = packed_plugin::Render(dir, plugin, {"--tempo", "140", "--frames", "2048"});
    ASSERT_EQ(wav.channels, 2);
    ASSERT_EQ(wav.samples.size(), 2u * 2048u);
    // The samples are interleaved: the even ones are the tempo from Out 1 and the odd ones the
    // play status from Out 2. 140 BPM appears as 14.0.
    for (size_t i = 0; i < wav.samples.size(); i += 2) {
        ASSERT_EQ(wav.samples[i], 14.0f) << i / 2;
        ASSERT_EQ(wav.samples[i + 1], 1.0f) << i / 2;
    }
}

}  // namespace
