// The plug-in playing a project stored as a full document: its own input
// and output modules wired to the top container, the graph built from the
// document, the document's settings on the record.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <initializer_list>
#include <memory>

#include "document/CContainer.h"
#include "document/CLine2.h"
#include "document/CPlugIO4.h"
#include "document/CUG.h"
#include "document/DocumentRecord.h"
#include "engine/VnException.h"
#include "engine/Voice.h"
#include "engine/ug_container.h"
#include "engine/ug_generic_1_1.h"
#include "engine/ug_module.h"
#include "parameters/AutomationId.h"
#include "parameters/CPatchManager.h"
#include "parameters/PatchParameter_base.h"
#include "parameters/ug_patch_param_setter.h"
#include "platform/win/DynamicLibrary.h"
#include "registry/IPlug.h"
#include "registry/ModuleRegistry.h"
#include "registry/Module_Info.h"
#include "shell/CVarnolaDocVST.h"
#include "shell/DocumentProject.h"
#include "shell/EmbeddedProject.h"
#include "testkit/MessageCapture.h"
#include "testkit/ProjectBuilder.h"
#include "tests/shell/PluginRig.h"

using namespace shell_test;
using vn::testkit::PinNamed;
using vn::testkit::ProjectBuilder;

namespace {

// Root "Main" holding the top container "Patch": audio in -> Level Adj
// (its second input at the default 8 V) -> audio out.
std::vector<uint8_t> LevelDocument()
{
    ProjectBuilder b;
    CContainer* patch = b.AddContainer(b.Root(), CString(u"Patch"));
    CUG* io = patch->EnsureIOModule();
    CUG* level = b.AddModule(patch, CString(u"Level Adj"), CString(u"Level"));
    EXPECT_TRUE(io && level);
    // Wiring the spare plug turns it into a real pin, so the second connection asks for the last
    // spare again and does not reuse this one.
    b.Connect(patch, io->FindLastSparePlug(), PinNamed(level, CString(u"Input 1")));
    b.Connect(patch, PinNamed(level, CString(u"Output")), io->FindLastSparePlug());
    // Directions are counted as the container sees them: the wire leaving the I/O module makes the
    // container's input, and the one arriving there makes its output.
    EXPECT_EQ(patch->CountAudioPlugs(DR_IN), 1);
    EXPECT_EQ(patch->CountAudioPlugs(DR_OUT), 1);
    DocumentSettings settings;
    settings.projectName = CString(u"Doc Level");
    settings.uniqueId = CString(u"DcLv");
    settings.productText = CString(u"doc product");
    settings.programCount = 8;
    return b.StoreDocument(settings);
}

}  // namespace

TEST(DocumentProjects, PlugInPlaysADocumentProject)
{
    // The host is declared first so that it outlives the plug-in, and the project is put in place
    // before MakePlugin(), which opens it.
    RecordingHost host;
    const std::vector<uint8_t> bytes = LevelDocument();
    ScopedProject project(bytes);
    auto p = MakePlugin();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->e->numInputs, 1);
    EXPECT_EQ(p->e->numOutputs, 1);
    // The four characters of the unique ID are packed with the first in the highest byte: "DcLv"
    // becomes 0x44634C76.
    EXPECT_EQ(p->e->uniqueID, static_cast<int32_t>(('D' << 24) | ('c' << 16) | ('L' << 8) | 'v'));
    EXPECT_EQ(p->Text(effGetProductString), "doc product");
    // The effect name is the top container's title, not the project name "Doc Level" stored in the
    // settings.
    EXPECT_EQ(p->Text(effGetEffectName), "Patch");
    p->Start(44100.0f, 64);
    // The output starts at 9.0 so that samples the plug-in does not write show up. The input is a
    // ramp, so samples shifted or swapped within the block show up too.
    std::vector<std::vector<float>> in{std::vector<float>(64)}, out{std::vector<float>(64, 9.0f)};
    for (int i = 0; i < 64; ++i) in[0][i] = 0.01f * static_cast<float>(i);
    p->Process(in, out, 64);
    p->Process(in, out, 64);
    // Only the second block is compared. The default 8 V on the second input acts as a factor of
    // 0.8: sample 50 goes in as 0.5 and comes out as 0.4.
    for (int i = 0; i < 64; ++i) ASSERT_FLOAT_EQ(out[0][i], in[0][i] * 0.8f) << i;
    // A rebuild (new rate) plays the same.
    p->Dispatch(effMainsChanged, 0, 0);
    // The rate is changed between switching the mains off and on again, the order in which a VST
    // host does it. Sample 10 then still gives 0.1 x 0.8 = 0.08.
    p->Dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
    p->Dispatch(effMainsChanged, 0, 1);
    p->Process(in, out, 64);
    p->Process(in, out, 64);
    EXPECT_FLOAT_EQ(out[0][10], in[0][10] * 0.8f);
}

TEST(DocumentProjects, TheTopContainersAudioAndMidiPinsAreWiredToThePluginsOwnModules)
{
    // "Patch": audio in -> Level Adj -> audio out; MIDI in -> automator and
    // on to MIDI out; a float input of a slider taken out as a pin.
    ProjectBuilder b;
    CContainer* patch = b.AddContainer(b.Root(), CString(u"Patch"));
    CUG* io = patch->EnsureIOModule();
    CUG* level = b.AddModule(patch, CString(u"Level Adj"), CString(u"Level"));
    CUG* automator = b.AddModule(patch, CString(u"VN Patch Automator"), CString(u"Automator"));
    CUG* slider = b.AddModule(patch, CString(u"Slider"), CString(u"Slider"));
    ASSERT_TRUE(io && level && automator && slider);
    b.Connect(patch, io->FindLastSparePlug(), PinNamed(level, CString(u"Input 1")));
    b.Connect(patch, PinNamed(level, CString(u"Output")), io->FindLastSparePlug());
    // This plug is kept because two wires start from it. After the first connection it is no
    // longer the spare one, so asking again would give a different pin, as the second connection
    // does for its far end.
    IPlug* midi = io->FindLastSparePlug();
    b.Connect(patch, midi, PinNamed(automator, CString(u"MIDI In")));
    b.Connect(patch, midi, io->FindLastSparePlug());
    b.Connect(patch, io->FindLastSparePlug(), PinNamed(slider, CString(u"Hi Value")));
    DocumentSettings settings;
    settings.uniqueId = CString(u"IoWr");
    std::vector<uint8_t> bytes = b.StoreDocument(settings);

    auto document = std::make_unique<CVarnolaDocVST>(nullptr);
    ASSERT_TRUE(document->ReadProject(bytes, "wiring"));
    // The plain pointer is taken before the move, because the unique_ptr is empty afterwards. The
    // document now belongs to the project, so the pointer may be used only while the project
    // lives.
    CVarnolaDocVST* doc = document.get();
    DocumentProject project(std::move(document));
    CContainer* root = doc->GetRootContainer();
    CContainer* top = doc->GetTopContainer();
    ASSERT_TRUE(root && top);
    CUG* vstIn = nullptr;
    CUG* vstOut = nullptr;
    for (POSITION pos = root->GetFirstModulePosition(); pos;) {
        CUG* m = root->GetNextModule(pos);
        // GetNextModule() moves pos on, so the loop ends when pos becomes null. A module may have
        // no type, hence the check before its ID is read.
        if (m->GetType() && m->GetType()->GetId() == CString(u"VST Input")) vstIn = m;
        if (m->GetType() && m->GetType()->GetId() == CString(u"VST Output")) vstOut = m;
    }
    ASSERT_TRUE(vstIn && vstOut);
    // Each pin's far ends, as the owners of the pins its wires reach.
    auto partners = [](IPlug* pin) {
        std::vector<IPlug*> out;
        for (POSITION pos = pin->GetWires().GetHeadPosition(); pos;) {
            auto* wire = dynamic_cast<CLine2*>(pin->GetWires().GetNext(pos));
            // A wire can be met from either end, so the far pin is whichever end is not the given
            // one. List entries that are not CLine2 are passed over.
            if (wire) out.push_back(wire->GetFrom() == pin ? wire->GetTo() : wire->GetFrom());
        }
        return out;
    };
    int audio = 0, midiPins = 0, floats = 0;
    for (IPlug* pin : top->Plugs()) {
        // A spare pin only waits for a future connection and has no place in the counts below.
        if (pin->IsSpare()) continue;
        const std::vector<IPlug*> far = partners(pin);
        if (pin->GetDatatype() == DT_FSAMPLE) {
            ++audio;
            ASSERT_EQ(far.size(), 1u);
            // An input of the container is fed by the plug-in's input module, and an output feeds
            // the output module. For audio only the owner is checked, not which of its pins is
            // used.
            EXPECT_EQ(far[0]->GetOwner(), pin->GetDirection() == DR_IN ? vstIn : vstOut);
        } else if (pin->GetDatatype() == DT_MIDI) {
            ++midiPins;
            ASSERT_EQ(far.size(), 1u);
            // For MIDI the exact pin is compared. The names look reversed because the input module
            // sends on its "MIDI Out" and the output module receives on its "MIDI In".
            EXPECT_EQ(far[0], PinNamed(pin->GetDirection() == DR_IN ? vstIn : vstOut,
                                       CString(pin->GetDirection() == DR_IN ? u"MIDI Out" : u"MIDI In")));
        } else {
            // The float pin and the container's own settings pins.
            if (pin->GetDatatype() == DT_FLOAT) ++floats;
            EXPECT_TRUE(far.empty()) << pin->GetName().ToUtf8();
        }
    }
    // The counts make sure each branch above really ran: one audio pin each way, one MIDI pin each
    // way although MIDI in has two wires inside, and the slider's "Hi Value".
    EXPECT_EQ(audio, 2);
    EXPECT_EQ(midiPins, 2);
    EXPECT_EQ(floats, 1);
}

TEST(DocumentProjects, DamagedOrNewerDocumentGivesNoPluginAndOneMessage)
{
    RecordingHost host;
    std::vector<uint8_t> damaged = LevelDocument();
    damaged.resize(damaged.size() / 2);
    std::vector<uint8_t> newer = LevelDocument();
    newer[0] = static_cast<uint8_t>(newer[0] + 1);  // the file version's low byte
    // The damaged project's message, and the newer version's (it names the
    // version that wrote the file).
    for (const auto& [bytes, says] :
         {std::pair{damaged, std::u16string(u"Synth: The plugin's project data is damaged.")},
          std::pair{newer, std::u16string(u"(V")}}) {
        // A new capture for each case keeps the first case's message out of the second's count.
        vn::testkit::MessageCapture boxes;
        // The shipped path: the document's own message and nothing more.
        ScopedProject project(
            [bytes = bytes](CVarnolaAppBase*, std::u16string& error) -> std::unique_ptr<PluginProject> {
                // The path supplies the name in the message: "/plugins/Synth.so" gives the
                // "Synth:" that the damaged case expects.
                return OpenProjectBytes(bytes, nullptr, error, "/plugins/Synth.so");
            });
        EXPECT_EQ(MakePlugin(), nullptr);
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_NE(boxes.Last().text.find(says), std::u16string::npos) << CString(boxes.Last().text).ToUtf8();
        // A failed construction must leave this flag at zero too; the loop goes straight on to
        // build another plug-in.
        EXPECT_EQ(VnVstConstructionFlag(), 0);
    }
}

TEST(DocumentProjects, ALibraryWithoutAProjectSaysWhereItsDataFileWouldBe)
{
    // No opener: the plug-in reads the library holding this code, which has
    // no project section.
    RecordingHost host;
    vn::testkit::MessageCapture boxes;
    EXPECT_EQ(MakePlugin(), nullptr);
    ASSERT_EQ(boxes.Count(), 1u);
    const std::filesystem::path library = vn::win::OwnLibraryPath();
    std::filesystem::path data = std::filesystem::canonical(library);
    // The message mixes two forms of the path. Its opening name is the stem of the library path as
    // reported, while the data file's path has its links resolved first: for "/x/synth.so", which
    // is no link, that gives "synth" and "/x/synth.dat".
    data.replace_extension(".dat");
    EXPECT_EQ(boxes.Last().text, CString(library.stem().string()).str() + u": Can't find plugin resource data. (" +
                                     CString(data.string()).str() + u")");
}

TEST(DocumentProjects, FeedbackLoopIsReportedWithItsModulesAndThePluginStaysSilent)
{
    RecordingHost host;
    ProjectBuilder b;
    CContainer* patch = b.AddContainer(b.Root(), CString(u"Patch"));
    CUG* io = patch->EnsureIOModule();
    CUG* a = b.AddModule(patch, CString(u"Level Adj"), CString(u"Alpha"));
    CUG* c = b.AddModule(patch, CString(u"Level Adj"), CString(u"Beta"));
    b.Connect(patch, io->FindLastSparePlug(), PinNamed(a, CString(u"Input 1")));
    b.Connect(patch, PinNamed(a, CString(u"Output")), PinNamed(c, CString(u"Input 1")));
    // This wire closes the loop: Alpha feeds Beta, and Beta feeds Alpha's second input. The
    // message is expected to name exactly this link, Beta -> Alpha.
    b.Connect(patch, PinNamed(c, CString(u"Output")), PinNamed(a, CString(u"Input 2")));
    b.Connect(patch, PinNamed(a, CString(u"Output")), io->FindLastSparePlug());
    DocumentSettings settings;
    settings.uniqueId = CString(u"FbLp");
    const std::vector<uint8_t> bytes = b.StoreDocument(settings);
    ScopedProject project(bytes);
    auto p = MakePlugin();
    ASSERT_TRUE(p);
    // The capture begins after the plug-in has been made, so the one message counted comes from
    // Start(), where the graph is built.
    vn::testkit::MessageCapture boxes;
    p->Start(44100.0f, 64);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text,
              u"This patch contains a FEEDBACK path (highlighed in red), Please remove.\n Patch.Beta -> Patch.Alpha\n"
              u"See 'Tutorials - Tricks and Traps' in the Help File.");
    EXPECT_EQ(p->Object().GetApp().GetAudioMaster(), nullptr);
    std::vector<std::vector<float>> in{std::vector<float>(64, 1.0f)}, out{std::vector<float>(64, 3.0f)};
    p->Process(in, out, 64);
    // With no audio master, Process() leaves the caller's buffer as it was, so the 3.0 filled in
    // above must still be there.
    EXPECT_EQ(out[0][0], 3.0f);
}

namespace {

// The first processing module of the graph that passes the test, depth first.
template <class Test>
ug_base* FindModule(ug_container* container, const Test& test)
{
    // Only voice 0 of each container is searched. A module is tested before its contents, so a
    // container that matches is returned itself; null means that nothing passed.
    for (ug_base* m : container->GetVoice(0)->modules) {
        if (test(m)) return m;
        if (auto* inner = dynamic_cast<ug_container*>(m))
            if (ug_base* found = FindModule(inner, test)) return found;
    }
    return nullptr;
}

}  // namespace

TEST(DocumentProjects, AFeedbackLoopThroughTheParameterSetterNamesItsPatchAutomator)
{
    RecordingHost host;
    ScopedProject project(TestProject());
    auto p = MakePlugin();
    ASSERT_TRUE(p);
    p->Start(44100.0f, 64);
    ug_container* graph = p->Object().GetApp().GetDspGraph();
    ASSERT_NE(graph, nullptr);
    // The top container's own setter (the root container has one too).
    auto* top = dynamic_cast<ug_container*>(FindModule(graph, [](ug_base* m) {
        return dynamic_cast<ug_container*>(m) && m->document_object &&
               m->document_object->GetTitle() == CString(u"Test Level");
    }));
    ASSERT_NE(top, nullptr);
    ug_base* setter = FindModule(top, [](ug_base* m) { return dynamic_cast<ug_patch_param_setter*>(m) != nullptr; });
    ASSERT_NE(setter, nullptr);
    // The setter has no document object of its own, so the message has to get the name "Automator"
    // from somewhere other than the setter's own title.
    ASSERT_EQ(setter->document_object, nullptr);
    ug_base* slider = FindModule(
        graph, [](ug_base* m) { return m->document_object && m->document_object->GetTitle() == CString(u"Level"); });
    ASSERT_NE(slider, nullptr);
    // The exception is put together by hand, so no real loop is needed. Its first module is named
    // before the arrow and its second after it, each with its container's title in front.
    EXPECT_EQ(CVarnolaAppVST::FeedbackMessage(VnException(VnException::FEEDBACK, setter, slider)),
              u"This patch contains a FEEDBACK path, Please remove.\n Test Level.Automator -> Test Level.Level\n"
              u"See 'Tutorials - Tricks and Traps' in the Help File.");
}

TEST(DocumentProjects, ProgramChunkAndNameCallsAreSafeWithoutAPatchManager)
{
    RecordingHost host;
    vn::testkit::MessageCapture boxes;
    const std::vector<uint8_t> bytes = LevelDocument();
    ScopedProject project(bytes);
    auto p = MakePlugin();
    ASSERT_TRUE(p);
    p->Start(44100.0f, 64);
    void* data = nullptr;
    // The plug-in hands back a pointer to its own data through the last argument. A size of zero
    // is accepted here; only a negative one fails.
    const intptr_t size = p->Dispatch(effGetChunk, 0, 0, &data);
    EXPECT_GE(size, 0);
    uint8_t junk[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    // In VST 2, index 0 sets a whole bank and index 1 a single program; both must turn the junk
    // down by returning 0.
    EXPECT_EQ(p->Dispatch(effSetChunk, 0, sizeof junk, junk), 0);
    EXPECT_EQ(p->Dispatch(effSetChunk, 1, sizeof junk, junk), 0);
    p->Dispatch(effSetProgram, 0, 3);
    char name[] = "Named";
    p->Dispatch(effSetProgramName, 0, 0, name);
    p->Text(effGetProgramName);
    p->Dispatch(effCopyProgram, 0);
    char indexed[64] = {};
    // The call must report success for program 2, one of the document's eight, even with no patch
    // manager.
    EXPECT_EQ(p->Dispatch(effGetProgramNameIndexed, 2, 0, indexed), 1);
    std::vector<std::vector<float>> in{std::vector<float>(64, 0.5f)}, out{std::vector<float>(64)};
    p->Process(in, out, 64);
    p->Process(in, out, 64);
    // After the refused chunks and the program calls the audio path is unchanged: 0.5 x 0.8 = 0.4.
    EXPECT_FLOAT_EQ(out[0][0], 0.4f);
}

namespace {

// Output = input x "Gain", a patch-stored input (range 0..10, default 0.5).
class ug_stored_gain : public ug_module<ug_stored_gain, ug_generic_1_1> {
public:
    // The numbering goes on from the base class's pins, so PN_GAIN is the first index after them.
    // PN_COUNT is declared anew and hides the base's value inside this class.
    enum Pin { PN_GAIN = ug_generic_1_1::PN_COUNT, PN_COUNT };
    static constexpr const char* kClassName = "ug_stored_gain";
    static constexpr auto Pins()
    {
        return JoinPins(BasePins<ug_stored_gain>(),
                        std::array{ModulePin<ug_stored_gain>{
                            PN_GAIN,
                            {.name = u"Gain", .datatype = DT_FLOAT, .default_text = u"0.5", .flags = IO_PATCH_STORE},
                            &ug_stored_gain::gain_}});
    }
    void SubProcess(int offset, int count) noexcept override
    {
        // An unconnected input is a null pointer and counts as silence. The gain is read from the
        // member that the pin table binds to PN_GAIN.
        for (int i = 0; i < count; ++i) output_[offset + i] = (input_ ? input_[offset + i] : 0.0f) * gain_;
    }

private:
    // This zero is only the value before the pin is set; the 0.5 heard in the tests comes from the
    // pin's default text.
    float gain_ = 0.0f;
};

// Root "Main" holding "Patch": MIDI in -> "VN Patch Automator"; audio in ->
// stored gain (its gain on controller 7) -> audio out. No automator output,
// no hand-made link: the container makes them.
std::vector<uint8_t> AutomatedGainDocument(int32_t automation = MakeAutomationId(AT_CONTROL_CHANGE, 7))
{
    ModuleRegistry& registry = ModuleRegistry::Instance();
    // The registry is shared by the whole process and several tests call this function, so the
    // type is registered only the first time.
    if (!registry.IsRegistered("Test Stored Gain"))
        registry.RegisterModule(std::make_unique<Module_Info>(CString(u"Test Stored Gain"), 0, 0, nullptr,
                                                              &ug_stored_gain::CreateInstance, 0x100));
    ProjectBuilder b;
    CContainer* patch = b.AddContainer(b.Root(), CString(u"Patch"));
    CUG* io = patch->EnsureIOModule();
    CUG* automator = b.AddModule(patch, CString(u"VN Patch Automator"), CString(u"Automator"));
    CUG* gain = b.AddModule(patch, CString(u"Test Stored Gain"), CString(u"Gain"));
    EXPECT_TRUE(io && automator && gain);
    b.Connect(patch, io->FindLastSparePlug(), PinNamed(automator, CString(u"MIDI In")));
    b.Connect(patch, io->FindLastSparePlug(), PinNamed(gain, CString(u"Signal in")));
    b.Connect(patch, PinNamed(gain, CString(u"Signal Out")), io->FindLastSparePlug());
    // The gain's is the one parameter the host sees; the automator's panel
    // pins only stand for the container's private host parameters.
    CPatchManager* patches = patch->GetOwnPatchManager();
    const std::vector<PatchParameter_base*> exported =
        patches ? patches->ExportedParameters() : std::vector<PatchParameter_base*>{};
    EXPECT_EQ(exported.size(), 1u);
    // The size is checked again because EXPECT does not stop the function: with no exported
    // parameter, exported[0] would read past the end. ASSERT cannot be used in a function that
    // returns a value.
    if (exported.size() == 1) exported[0]->SetAutomationId(automation);
    DocumentSettings settings;
    settings.uniqueId = CString(u"AuGn");
    settings.programCount = 8;
    return b.StoreDocument(settings);
}

// One block with these messages at its start (the events live until the
// block has run, as a host keeps them).
void ProcessWithMidi(Plugin& p, std::vector<std::vector<float>>& in, std::vector<std::vector<float>>& out,
                     std::initializer_list<std::array<uint8_t, 3>> messages)
{
    std::vector<VstMidiEvent> events;
    for (const auto& m : messages) {
        // Clearing the event also sets its frame offset to zero, which puts the message at the
        // start of the block.
        VstMidiEvent e{};
        e.type = kVstMidiType;
        e.byteSize = 24;
        for (size_t i = 0; i < 3; ++i) e.midiData[i] = static_cast<char>(m[i]);
        events.push_back(e);
    }
    // A local event list with room for four pointers. Messages beyond the fourth are not sent, and
    // unused slots stay null.
    struct {
        int32_t numEvents;
        intptr_t reserved;
        VstEvent* events[4];
    } block{static_cast<int32_t>(std::min<size_t>(events.size(), 4)), 0, {}};
    for (int32_t i = 0; i < block.numEvents; ++i)
        block.events[i] = reinterpret_cast<VstEvent*>(&events[static_cast<size_t>(i)]);
    // The pointers are taken only after the vector has stopped growing, since growth would move
    // the events. They go to the plug-in before the block that plays them, and both calls finish
    // before the vector is destroyed.
    p.Dispatch(effProcessEvents, 0, 0, &block);
    p.Process(in, out, static_cast<int32_t>(out[0].size()));
}

}  // namespace

TEST(DocumentProjects, MidiControllerAndProgramChangeDriveAPatchParameterThatTheHostHears)
{
    RecordingHost host;
    const std::vector<uint8_t> bytes = AutomatedGainDocument();
    ScopedProject project(bytes);
    auto p = MakePlugin();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->e->numPrograms, 8);
    EXPECT_EQ(p->e->numParams, 1);
    p->Start(44100.0f, 64);
    std::vector<std::vector<float>> in{std::vector<float>(64, 0.5f)}, out{std::vector<float>(64)};
    p->Process(in, out, 64);
    p->Process(in, out, 64);
    // 0.5 in x the default gain 0.5 = 0.25.
    EXPECT_FLOAT_EQ(out[0][0], 0.25f);  // the stored gain

    // Controller 7 at full scale: the gain's top.
    host.Clear();
    // The recorded calls are cleared before this, so those read later follow from the controller.
    // 127 is the top of the 0..10 range, so the output becomes 0.5 x 10 = 5.0.
    ProcessWithMidi(*p, in, out, {{0xB0, 7, 127}});
    for (int i = 0; i < 8; ++i) p->Process(in, out, 64);
    EXPECT_FLOAT_EQ(out[0][63], 5.0f);
    // The GUI side takes the change and the host hears of it as automation.
    for (int i = 0; i < 8; ++i) {
        // Idle calls and audio blocks take turns, so the change can pass between the audio side
        // and the GUI side in several steps.
        p->Object().GetApp().OnIdle();
        p->Process(in, out, 64);
    }
    const auto calls = host.CallsOf(audioMasterAutomate);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().index, 0);
    // The host gets the value scaled to 0..1, so a gain of 10 arrives as 1.0.
    EXPECT_FLOAT_EQ(calls.back().opt, 1.0f);

    // Program 2 still holds the stored value; back to program 0 and its new one.
    ProcessWithMidi(*p, in, out, {{0xC0, 2, 0}});
    for (int i = 0; i < 8; ++i) p->Process(in, out, 64);
    // The controller changed only the program that was current, program 0. Program 2 still has
    // gain 0.5, giving 0.25 again.
    EXPECT_FLOAT_EQ(out[0][63], 0.25f);
    ProcessWithMidi(*p, in, out, {{0xC0, 0, 0}});
    for (int i = 0; i < 8; ++i) p->Process(in, out, 64);
    EXPECT_FLOAT_EQ(out[0][63], 5.0f);
}

// Projects stored before the automator's type made panel-side documents
// hold it as a plain module: they load it as the class they stored and
// play their programs, chosen by the host and by MIDI, as new ones do.
TEST(DocumentProjects, AnAutomatorStoredAsAPlainModuleStillPlaysItsPrograms)
{
    for (const bool plain : {true, false}) {
        SCOPED_TRACE(plain ? "stored as CUG" : "stored as CUG2");
        LevelProject record = TestProject();  // Half, Unity, Quarter, Mute
        record.automatorAsPlainModule = plain;
        const std::vector<uint8_t> bytes = record.Store();

        auto document = std::make_unique<CVarnolaDocVST>(nullptr);
        // The bytes are read from a copy, because the same const bytes are used again below to
        // make the plug-in.
        std::vector<uint8_t> read = bytes;
        ASSERT_TRUE(document->ReadProject(read, "automator"));
        CUG* automator = nullptr;
        for (POSITION pos = document->GetTopContainer()->GetFirstModulePosition(); pos;) {
            CUG* m = document->GetTopContainer()->GetNextModule(pos);
            if (m->GetType() && m->GetType()->GetId() == CString(u"VN Patch Automator")) automator = m;
        }
        ASSERT_NE(automator, nullptr);
        // The class stays the one that was stored, while the type found by ID must be the
        // registered automator in both cases.
        EXPECT_STREQ(automator->GetRuntimeClass()->m_lpszClassName, plain ? "CUG" : "CUG2");
        EXPECT_EQ(automator->GetType(), LookupModuleInfo(CString(u"VN Patch Automator")));

        RecordingHost host;
        ScopedProject project(bytes);
        auto p = MakePlugin();
        ASSERT_TRUE(p);
        p->Start(44100.0f, 64);
        std::vector<std::vector<float>> in(2, std::vector<float>(64, 1.0f)), out(2, std::vector<float>(64));
        const auto settled = [&] {
            // The division rounds down and the extra block makes up for it, so at least
            // kSettleFrames frames have run: 1000 frames, for example, would take 15 + 1 blocks,
            // or 1024 frames.
            for (int i = 0; i < kSettleFrames / 64 + 1; ++i) p->Process(in, out, 64);
            return out[0][63];
        };
        // The input is 1.0, so the output is the program's level itself: 0.5 for program 0, then
        // 0.25, 1.0 and 0.0 for programs 2, 1 and 3.
        EXPECT_FLOAT_EQ(settled(), 0.5f);
        p->Dispatch(effSetProgram, 0, 2);
        EXPECT_FLOAT_EQ(settled(), 0.25f);
        ProcessWithMidi(*p, in, out, {{0xC0, 1, 0}});
        EXPECT_FLOAT_EQ(settled(), 1.0f);
        // A program chosen by MIDI must also be the one reported to the host, replacing the 2 that
        // the host had set.
        EXPECT_EQ(p->Dispatch(effGetProgram), 1);
        ProcessWithMidi(*p, in, out, {{0xC0, 3, 0}});
        EXPECT_FLOAT_EQ(settled(), 0.0f);
    }
}

TEST(DocumentProjects, OnlyAPatchThatFollowsTheHostClockAsksForTheTime)
{
    for (const bool follows : {false, true}) {
        SCOPED_TRACE(follows ? "tempo" : "controller");
        RecordingHost host;
        const std::vector<uint8_t> bytes =
            AutomatedGainDocument(follows ? MakeAutomationId(AT_TIME_BPM) : MakeAutomationId(AT_CONTROL_CHANGE, 7));
        ScopedProject project(bytes);
        auto p = MakePlugin();
        ASSERT_TRUE(p);
        p->Start(44100.0f, 64);
        // Calls made while starting up are dropped, so only those made during the four blocks are
        // counted.
        host.Clear();
        std::vector<std::vector<float>> in{std::vector<float>(64, 0.5f)}, out{std::vector<float>(64)};
        for (int i = 0; i < 4; ++i) p->Process(in, out, 64);
        // A patch that follows the tempo asks once for each block, four in all; one driven by a
        // controller does not ask.
        EXPECT_EQ(host.CallsOf(audioMasterGetTime).size(), follows ? 4u : 0u);
    }
}
