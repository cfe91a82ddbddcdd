// A panel slider in a played project: its stored position becomes the one
// patch parameter the host sees, host changes glide its output, and the
// position survives the project archive.
#include <gtest/gtest.h>

#include "document/CContainer.h"
#include "document/CPlugIO4.h"
#include "document/CUG.h"
#include "document/DocumentRecord.h"
#include "engine/ug_base.h"
#include "modules/utility/ug_slider.h"
#include "parameters/CPatchManager.h"
#include "parameters/PatchParameter_base.h"
#include "registry/IPlug.h"
#include "testkit/EngineHarness.h"
#include "testkit/ProjectBuilder.h"
#include "tests/shell/PluginRig.h"

using namespace shell_test;
using vn::testkit::PinNamed;
using vn::testkit::ProjectBuilder;

namespace {

constexpr int32_t kBlock = 64;

// "Patch" with patch memory: audio in -> "Level Adj" whose second input is
// the slider "Volume" -> audio out. The slider stands at `volts`.
struct SliderDocument {
    explicit SliderDocument(float volts)
    {
        patch = b.AddContainer(b.Root(), CString(u"Patch"));
        CUG* io = patch->EnsureIOModule();
        CUG* automator = b.AddModule(patch, CString(u"VN Patch Automator"), CString(u"Automator"));
        if (patch->GetOwnPatchManager() == nullptr) patch->SetPatchManager(new CPatchManager(patch));
        slider = b.AddModule(patch, CString(u"Slider"), CString(u"Volume"));
        CUG* level = b.AddModule(patch, CString(u"Level Adj"), CString(u"Level"));
        EXPECT_TRUE(io && automator && slider && level);
        b.Connect(patch, io->FindLastSparePlug(), PinNamed(automator, CString(u"MIDI In")));
        b.Connect(patch, io->FindLastSparePlug(), PinNamed(level, CString(u"Input 1")));
        b.Connect(patch, PinNamed(slider, CString(u"Signal Out")), PinNamed(level, CString(u"Input 2")));
        b.Connect(patch, PinNamed(level, CString(u"Output")), io->FindLastSparePlug());
        CPatchManager* patches = patch->GetOwnPatchManager();
        // The slider's is the one parameter the host sees.
        const std::vector<PatchParameter_base*> exported =
            patches ? patches->ExportedParameters() : std::vector<PatchParameter_base*>{};
        EXPECT_EQ(exported.size(), 1u);
        if (exported.size() == 1) {
            parameter = exported[0];
            EXPECT_EQ(parameter, patches->FindParameter(slider, 0));
            parameter->SetNormalized(volts / 10.0f);
        }
    }

    std::vector<uint8_t> Store() const
    {
        DocumentSettings settings;
        settings.uniqueId = CString(u"SlPr");
        settings.programCount = 4;
        return b.StoreDocument(settings);
    }

    ProjectBuilder b;
    CContainer* patch = nullptr;
    CUG* slider = nullptr;
    PatchParameter_base* parameter = nullptr;
};

std::vector<float> RunBlocks(Plugin& p, int blocks)
{
    std::vector<std::vector<float>> in{std::vector<float>(kBlock, 1.0f)}, out{std::vector<float>(kBlock)};
    std::vector<float> all;
    for (int i = 0; i < blocks; ++i) {
        p.Process(in, out, kBlock);
        all.insert(all.end(), out[0].begin(), out[0].end());
    }
    return all;
}

}  // namespace

TEST(SliderProject, PositionIsTheOneExportedParameterAndGlidesWhenTheHostMovesIt)
{
    RecordingHost host;
    SliderDocument doc(5.0f);
    ASSERT_NE(doc.parameter, nullptr);
    EXPECT_FALSE(doc.parameter->IsPrivate());
    EXPECT_EQ(doc.parameter->GetModule(), doc.slider);
    const std::vector<uint8_t> bytes = doc.Store();
    ScopedProject project(bytes);
    auto p = MakePlugin();
    ASSERT_TRUE(p);
    ASSERT_EQ(p->e->numParams, 1);
    // Named by its pin; nothing on the processing side renames it.
    EXPECT_EQ(p->Text(effGetParamName, 0), "patchValue");
    EXPECT_FLOAT_EQ(p->GetParameter(0), 0.5f);
    p->Start(44100.0f, kBlock);

    // The stored position is there from the first sample.
    std::vector<float> out = RunBlocks(*p, 2);
    for (size_t i = 0; i < out.size(); ++i) ASSERT_FLOAT_EQ(out[i], 0.5f) << i;

    // The host moves it: once the change has crossed to the audio side, a
    // glide of 1378 samples to the new level.
    p->SetParameter(0, 1.0f);
    out = RunBlocks(*p, (1378 + kQueueServiceFrames) / kBlock + 4);
    size_t start = 0;
    while (start < out.size() && out[start] == 0.5f) ++start;
    ASSERT_LE(start, static_cast<size_t>(kQueueServiceFrames));
    EXPECT_GT(out[start], 0.5f);
    EXPECT_LT(out[start], 0.51f);
    EXPECT_LT(out[start + 1376], 1.0f);
    for (size_t i = start + 1377; i < out.size(); ++i) ASSERT_FLOAT_EQ(out[i], 1.0f) << i;
    EXPECT_FLOAT_EQ(p->GetParameter(0), 1.0f);
    // A host change is not echoed back to it.
    EXPECT_TRUE(host.CallsOf(audioMasterAutomate).empty());
}

TEST(SliderProject, PositionRoundTripsThroughTheProjectArchive)
{
    RecordingHost host;
    SliderDocument doc(3.0f);
    const std::vector<uint8_t> bytes = doc.Store();
    ScopedProject project(bytes);
    auto p = MakePlugin();
    ASSERT_TRUE(p);
    ASSERT_EQ(p->e->numParams, 1);
    EXPECT_FLOAT_EQ(p->GetParameter(0), 0.3f);
    p->Start(44100.0f, kBlock);
    const std::vector<float> out = RunBlocks(*p, 2);
    EXPECT_FLOAT_EQ(out.front(), 0.3f);
    EXPECT_FLOAT_EQ(out.back(), 0.3f);
}

TEST(SliderProject, PanelOnlyPinsGetNoProcessingPlug)
{
    SliderDocument doc(0.0f);
    ASSERT_EQ(doc.slider->GetPlugCount(), 15);
    EngineHarness h(44100.0f, kBlock);
    h.BuildFromDocument(doc.patch);
    auto* dsp = dynamic_cast<ug_slider*>(doc.slider->GetDspModule());
    ASSERT_NE(dsp, nullptr);
    EXPECT_EQ(dsp->GetPlugCount(), ug_slider::PN_PATCH_VALUE + 1);
    EXPECT_EQ(dsp->GetPlug(ug_slider::PN_PATCH_VALUE)->datatype, DT_FLOAT);
    EXPECT_FALSE(dsp->GetPlug(ug_slider::PN_PATCH_VALUE)->IsOutput());
}
