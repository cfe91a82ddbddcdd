/*
 * Follows one stored float parameter between a document's GUI patch manager and a running engine.
 * The engine is built from the document and a DSP patch manager is created from the GUI one, so
 * that the parameter has a twin with the same handle on the audio side. A GUI change travels
 * through the engine's queue to the pin, while a MIDI controller enters through the automator and
 * its report is handed back to the GUI parameter by the test. The automator and DSP manager are
 * linked before the engine starts, and the manager is opened after.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "document/CContainer.h"
#include "document/CUG.h"
#include "engine/FourCharCode.h"
#include "engine/interThreadQue.h"
#include "engine/ug_module.h"
#include "engine/ug_vst_in.h"
#include "graph/DspPatchManagerBuild.h"
#include "parameters/AutomationId.h"
#include "parameters/CPatchManager.h"
#include "parameters/PatchManagerServices.h"
#include "parameters/PatchParameter.h"
#include "parameters/dsp_patch_manager.h"
#include "parameters/dsp_patch_parameter_base.h"
#include "parameters/ug_patch_automator.h"
#include "registry/ModuleRegistry.h"
#include "registry/Module_Info.h"
#include "testkit/EngineHarness.h"
#include "testkit/ProjectBuilder.h"

namespace {

using vn::testkit::ProjectBuilder;

// A module with one patch-stored float input; records each value it gets.
class ug_stored_level : public ug_module<ug_stored_level> {
public:
    static constexpr const char* kClassName = "ug_stored_level";
    static constexpr auto Pins()
    {
        return std::array{ModulePin<ug_stored_level>{
            0,
            {.name = u"Level", .datatype = DT_FLOAT, .default_text = u"2", .flags = IO_PATCH_STORE},
            &ug_stored_level::value}};
    }
    // Keeping the time with each value lets the test check both how often the pin changed and at
    // which sample.
    void OnPlugStateChange(uint32_t time, Connector*, int) noexcept override { got.push_back({time, value}); }
    float value = 0.0f;
    std::vector<std::pair<uint32_t, float>> got;
};

// The document's own services, except that the engine's queue is the
// harness's (the harness builds its own top container for the root).
struct EngineQueueServices : PatchManagerServices {
    EngineQueueServices(PatchManagerServices& b, interThreadQue& q) : base(b), queue(q) {}
    UniqueSnowflakeMap& GetHandleMap() override { return base.GetHandleMap(); }
    interThreadQue* GetDspQueue() override { return &queue; }
    int32_t GetContainerHandle() override { return base.GetContainerHandle(); }
    int32_t GetNumPrograms() override { return base.GetNumPrograms(); }
    bool IgnoresProgramChange(CUG* m) override { return base.IgnoresProgramChange(m); }
    std::u16string GetModulePath(CUG* m) override { return base.GetModulePath(m); }
    bool IsWithin(CUG* m, int32_t h) override { return base.IsWithin(m, h); }
    int32_t GetPluginKind(CUG* m) override { return base.GetPluginKind(m); }
    // Both members are references, so the wrapped services and the queue must outlive this object.
    PatchManagerServices& base;
    interThreadQue& queue;
};

TEST(DocumentPatch, DocumentParameterDrivesItsPinBothWays)
{
    ModuleRegistry& registry = ModuleRegistry::Instance();
    if (!registry.IsRegistered("Test Stored Level"))
        registry.RegisterModule(std::make_unique<Module_Info>(CString(u"Test Stored Level"), 0, 0, nullptr,
                                                              &ug_stored_level::CreateInstance, 0x100));
    ProjectBuilder b;
    CUG* module = b.AddModule(b.Root(), CString(u"Test Stored Level"));
    ASSERT_NE(module, nullptr);
    CPatchManager* gui = b.Root()->GetPatchManager();
    ASSERT_NE(gui, nullptr);
    ASSERT_EQ(gui->GetParameterCount(), 1);
    auto* p = static_cast<PatchParameter_float*>(gui->Parameters()[0]);
    // Set before the DSP manager is created from gui, because the MIDI step below needs the twin
    // to answer to controller 7.
    p->SetAutomationId(MakeAutomationId(AT_CONTROL_CHANGE, 7));

    EngineHarness h(44100.0f, 64);
    h.BuildFromDocument(b.Root());
    auto* level = dynamic_cast<ug_stored_level*>(module->GetDspModule());
    ASSERT_NE(level, nullptr);
    auto* vst_in = h.AddVstIn(0);
    h.AddVstOut(0);  // reads the engine's queues
    auto* automator = h.Add(new ug_patch_automator());
    h.Connect(vst_in, ug_vst_in::PN_MIDI_OUT, automator, ug_patch_automator::PN_MIDI_IN);
    std::unique_ptr<dsp_patch_manager> pm = CreateDspPatchManager(*gui, &h.Top());
    ASSERT_EQ(pm->Parameters().size(), 1u);
    dsp_patch_parameter_base* twin = pm->Parameters()[0];
    EXPECT_EQ(twin->handle, p->GetHandle());
    EXPECT_EQ(twin->module_handle, module->GetHandle());
    automator->patch_manager = pm.get();
    pm->automator = automator;
    h.Start();
    pm->Open();

    AudioChannels in(1, std::vector<float>(64)), out(0);
    auto block = [&](const std::vector<HostMidiMessage>& midi = {}) { h.ProcessBlock(in, out, 64, midi); };
    block();
    ASSERT_FALSE(level->got.empty());
    EXPECT_EQ(level->value, 2.0f);  // the stored value, at open

    // GUI to pin.
    level->got.clear();
    EngineQueueServices services(gui->Services(), h.Master().GuiToDspQueue());
    gui->SetServices(&services);
    // Declared after services, so it is destroyed first: the manager drops its pointer to the
    // wrapper before the wrapper goes, even when a failed ASSERT returns early.
    struct Restore {
        CPatchManager* manager;
        ~Restore() { manager->SetServices(nullptr); }
    } restore{gui};
    p->SetValue(7.5f);
    // The value waits in a queue that is read as blocks run, so it may take more than one block;
    // the loop stops at the first arrival or after 20 blocks.
    for (int i = 0; i < 20 && level->got.empty(); ++i) block();
    ASSERT_EQ(level->got.size(), 1u);
    EXPECT_EQ(level->value, 7.5f);

    // MIDI to pin and back to the GUI twin, once.
    level->got.clear();
    // Discards messages left from the earlier steps, so that only reports of the MIDI change are
    // counted.
    h.TakeGuiMessages();
    block({{9, {0xB0, 7, 127}}});
    ASSERT_EQ(level->got.size(), 1u);
    // Position is already past the 64-sample block, so a block ending at 1344 began at 1280 and
    // its event at offset 9 falls on 1289.
    EXPECT_EQ(level->got[0].first, h.Master().Position() - 64 + 9);
    EXPECT_EQ(level->value, 10.0f);
    int reports = 0;
    // Runs all 20 blocks instead of stopping at the first report, and delivers inside the loop, so
    // an echo from the GUI parameter would show up as a second report.
    for (int i = 0; i < 20; ++i) {
        block();
        for (auto& m : h.TakeGuiMessages()) {
            if (m.handle != p->GetHandle() || m.id != MakeFourCC("ppc")) continue;
            ++reports;
            DeliverGuiMessage(m, *p);
        }
    }
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(p->GetValue(), 10.0f);
}

}  // namespace
