// The plug-in playing a project whose patch closes a loop of wires: through
// "Feedback Delay" it starts without a word and plays the comb response of
// one engine block of delay; the same loop without it stops the start with
// the message that names the modules on the loop.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "document/CContainer.h"
#include "document/CPlugIO4.h"
#include "document/CUG.h"
#include "document/DocumentRecord.h"
#include "testkit/MessageCapture.h"
#include "testkit/ProjectBuilder.h"
#include "tests/shell/PluginRig.h"

using namespace shell_test;
using vn::testkit::PinNamed;
using vn::testkit::ProjectBuilder;

namespace {

// "Patch": audio in -> "Level Adj" Mix (second input at the default 8 V) ->
// audio out, and Mix's output back into its first input through "Feedback
// Delay" or through a second "Level Adj".
std::vector<uint8_t> LoopDocument(bool through_delay)
{
    ProjectBuilder b;
    CContainer* patch = b.AddContainer(b.Root(), CString(u"Patch"));
    CUG* io = patch->EnsureIOModule();
    CUG* mix = b.AddModule(patch, CString(u"Level Adj"), CString(u"Mix"));
    CUG* back =
        b.AddModule(patch, through_delay ? CString(u"Feedback Delay") : CString(u"Level Adj"), CString(u"Back"));
    EXPECT_TRUE(io && mix && back);
    b.Connect(patch, io->FindLastSparePlug(), PinNamed(mix, CString(u"Input 1")));
    b.Connect(patch, PinNamed(mix, CString(u"Output")), io->FindLastSparePlug());
    b.Connect(patch, PinNamed(mix, CString(u"Output")),
              PinNamed(back, CString(through_delay ? u"Audio In" : u"Input 1")));
    b.Connect(patch, PinNamed(back, CString(through_delay ? u"Audio Out" : u"Output")),
              PinNamed(mix, CString(u"Input 1")));
    DocumentSettings settings;
    settings.uniqueId = CString(u"FbDl");
    return b.StoreDocument(settings);
}

TEST(FeedbackDelayProject, ALoopThroughFeedbackDelayStartsAndPlaysTheCombResponse)
{
    RecordingHost host;
    ScopedProject project(LoopDocument(true));
    auto p = MakePlugin();
    ASSERT_TRUE(p);
    vn::testkit::MessageCapture boxes;
    constexpr int kBlock = 64;
    p->Start(44100.0f, kBlock);
    EXPECT_EQ(boxes.Count(), 0u);
    ASSERT_NE(p->Object().GetApp().GetAudioMaster(), nullptr);
    // An impulse: y[n] = 0.8 (x[n] + y[n - 64]), echoes 64 samples apart.
    std::vector<std::vector<float>> in{std::vector<float>(kBlock)}, out{std::vector<float>(kBlock)};
    double level = 0.8;
    for (int block = 0; block < 8; ++block) {
        in[0].assign(kBlock, 0.0f);
        if (block == 0) in[0][10] = 1.0f;
        p->Process(in, out, kBlock);
        for (int i = 0; i < kBlock; ++i) {
            const double expected = i == 10 ? level : 0.0;
            ASSERT_NEAR(out[0][static_cast<size_t>(i)], expected, 1e-6) << "block " << block << " at " << i;
        }
        level *= 0.8;
    }
}

TEST(FeedbackDelayProject, TheSameLoopWithoutItIsRefusedWithTheModulesNamed)
{
    RecordingHost host;
    ScopedProject project(LoopDocument(false));
    auto p = MakePlugin();
    ASSERT_TRUE(p);
    vn::testkit::MessageCapture boxes;
    p->Start(44100.0f, 64);
    ASSERT_EQ(boxes.Count(), 1u);
    const std::u16string& text = boxes.Last().text;
    EXPECT_EQ(text.rfind(u"This patch contains a FEEDBACK path", 0), 0u) << CString(text).ToUtf8();
    EXPECT_NE(text.find(u"Patch.Mix"), std::u16string::npos) << CString(text).ToUtf8();
    EXPECT_NE(text.find(u"Patch.Back"), std::u16string::npos) << CString(text).ToUtf8();
    EXPECT_EQ(p->Object().GetApp().GetAudioMaster(), nullptr);
}

}  // namespace
