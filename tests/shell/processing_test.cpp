#include <gtest/gtest.h>

#include "tests/shell/PluginRig.h"

using namespace shell_test;

TEST(PluginProcessing, LevelScalesBothChannels)
{
    RecordingHost host;
    ScopedProject project(TestRecord());
    auto p = MakePlugin();
    ASSERT_TRUE(p);
    p->Start();
    std::vector<std::vector<float>> in(2, std::vector<float>(512)), out(2, std::vector<float>(512, 9.0f));
    for (int i = 0; i < 512; ++i) {
        in[0][i] = 0.001f * static_cast<float>(i);
        in[1][i] = -0.5f;
    }
    p->Process(in, out, 512);
    p->Process(in, out, 512);
    for (int i = 0; i < 512; ++i) {
        ASSERT_EQ(out[0][i], in[0][i] * 0.5f) << i;
        ASSERT_EQ(out[1][i], -0.25f) << i;
    }
}
