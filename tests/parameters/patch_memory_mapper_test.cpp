// Patch-memory mappers: a stored GUI pin's variable tied to its parameter's
// fields through the patch automator, for every datatype; the float
// mapper's range; the mapper's end; and a stored pin pair of a module type
// whose GUI variable follows program changes and whose writes reach the
// processing part (CPatchManager::CreateControlMapper).
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "document/CContainer.h"
#include "document/CUG.h"
#include "engine/ug_module.h"
#include "graph/DspPatchManagerBuild.h"
#include "parameters/CPatchManager.h"
#include "parameters/GuiPatchAutomator.h"
#include "parameters/PatchManagerServices.h"
#include "parameters/PatchParameter.h"
#include "parameters/control_mapper_sdk2_patchmem.h"
#include "parameters/dsp_patch_manager.h"
#include "registry/IPlug.h"
#include "registry/ModuleRegistry.h"
#include "registry/Module_Info.h"
#include "registry/ParameterDescriptionRecord.h"
#include "testkit/EngineHarness.h"
#include "testkit/ProjectBuilder.h"

namespace {

using vn::testkit::PinNamed;
using vn::testkit::ProjectBuilder;

// Counts the notifications the variable gives it. The tests set told back to zero once the setup
// is done, so that it holds the effect of the step under test and not that of connecting or of
// making the mapper.
template <typename T, typename M>
struct Watcher final : control_std<T, M> {
    int told = 0;
    void OnValueChanged() override { ++told; }
};

// Reads a field as a typed value for voice 0, where the last index -1 stands for the current
// program. GetFieldRaw hands over a buffer that the caller must release with std::free, so the
// bytes are turned into value before the buffer goes.
template <class P>
P FieldOf(PatchParameter_base& parameter, int32_t field)
{
    int32_t size = 0;
    void* bytes = parameter.GetFieldRaw(field, 0, -1, size);
    P value{};
    FromRawValue(bytes, size, value);
    std::free(bytes);
    return value;
}

// Writes a typed value through the same raw byte entry that other callers of SetField use, again
// for voice 0 and the current program. The size passed is in bytes, not in elements or characters.
template <class P>
void SetFieldOf(PatchParameter_base& parameter, int32_t field, const P& value)
{
    const std::vector<uint8_t> raw = ValueToRaw(value);
    parameter.SetField(field, raw.data(), static_cast<int32_t>(raw.size()), 0, -1);
}

// A project with one module and the patch manager of its root container. Members are initialised
// in the order of declaration, and module and manager are taken from b, so b has to stay first.
// Both pointers are borrowed from the project and end with the rig.
struct Rig {
    Rig() : module(b.AddModule(b.Root(), CString(u"Test Osc"))), manager(b.Root()->GetPatchManager()) {}
    PatchParameter_base* Parameter(int32_t id, int32_t datatype, const char16_t* list = u"")
    {
        ParameterDescriptionRecord record;
        record.parameterId = id;
        record.datatype = datatype;
        record.enumList = list;
        return manager->CreateParameter(module, &record);
    }
    ProjectBuilder b;
    CUG* module;
    CPatchManager* manager;
};

// The variable takes the parameter's value when the mapper is made; a write
// to it reaches the parameter; a parameter change reaches it and its other
// controls (the mapper's own control is not told its own change back).
template <class T, class M, class P>
void RoundTrip(int32_t datatype, const P& stored, const T& seen, const T& written, const P& arrived, const P& changed,
               const T& follows)
{
    Rig r;
    // The list matters to the enum case alone; the other datatypes are given it too, so that one
    // call serves them all.
    PatchParameter_base* parameter = r.Parameter(30 + datatype, datatype, u"A=1,B=2");
    ASSERT_NE(parameter, nullptr);
    // Stored before the mapper exists, so the value seen afterwards can only have come from the
    // mapper's first update and not from a later change.
    SetFieldOf(*parameter, FT_VALUE, stored);
    variable<T, M> v;
    Watcher<T, M> other;
    other.ConnectTo(&v);
    ASSERT_TRUE(
        MakePatchMemoryMapper(*r.manager->GetGuiPatchAutomator(), parameter->GetHandle(), FT_VALUE, datatype, &v));
    EXPECT_EQ(v.GetValue(), seen);
    // One control is the watcher, the other is the one the mapper added.
    EXPECT_EQ(v.Controls().size(), 2u);
    other.told = 0;
    // A null origin names no control as the source, so both the mapper's control and the watcher
    // hear of the write. The count of one below also shows that the parameter's own announcement
    // does not come back as a second notification.
    v.SetValue(written, nullptr);
    EXPECT_EQ(FieldOf<P>(*parameter, FT_VALUE), arrived);
    EXPECT_EQ(v.GetValue(), written);
    EXPECT_EQ(other.told, 1);
    SetFieldOf(*parameter, FT_VALUE, changed);
    EXPECT_EQ(v.GetValue(), follows);
    EXPECT_EQ(other.told, 2);
}

TEST(PatchMemoryMappers, EveryDatatypeGoesBothWays)
{
    // The parameter holds 32 bits and the variable 16. Written -1 arrives as -1, so the sign is
    // kept, and it is taken although the list has just 1 and 2. In the other direction 0x10003 is
    // 65536 + 3 and keeps its low 16 bits, which gives 3.
    RoundTrip<int16_t, MetaData_enum, int32_t>(DT_ENUM, 2, 2, -1, -1, 0x10003, 3);  // short <-> int
    RoundTrip<CString, MetaData_filename, CString>(DT_STRING, CString(u"a.wav"), CString(u"a.wav"), CString(u"b.wav"),
                                                   CString(u"b.wav"), CString(u"c"), CString(u"c"));
    RoundTrip<bool, MetaData_none, bool>(DT_BOOL, true, true, false, false, true, true);
    RoundTrip<int32_t, MetaData_none, int32_t>(DT_INT, 7, 7, -8, -8, 9, 9);
    RoundTrip<float, MetaData_ranged<float>, float>(DT_FLOAT, 1.5f, 1.5f, 2.5f, 2.5f, -3.0f, -3.0f);
    Rig r;
    variable<MpBlob, MetaData_none> blob;
    PatchParameter_base* parameter = r.Parameter(9, DT_BLOB);
    // Blobs have no mapper, so the call answers false even though the variable's type fits the
    // parameter.
    EXPECT_FALSE(
        MakePatchMemoryMapper(*r.manager->GetGuiPatchAutomator(), parameter->GetHandle(), FT_VALUE, DT_BLOB, &blob));
    // A variable of another type is not taken, and nothing stays behind.
    variable<float, MetaData_none> wrong;
    PatchParameter_base* f = r.Parameter(10, DT_FLOAT);
    // The value type is right here but the metadata type is not: a float mapper needs
    // MetaData_ranged<float>. Both template arguments must match, as they do in the round trip for
    // floats above.
    EXPECT_FALSE(MakePatchMemoryMapper(*r.manager->GetGuiPatchAutomator(), f->GetHandle(), FT_VALUE, DT_FLOAT, &wrong));
    EXPECT_TRUE(wrong.Controls().empty());
}

TEST(PatchMemoryMappers, MetadataGoesToTheParametersListAndExtensionFields)
{
    Rig r;
    PatchParameter_base* choice = r.Parameter(1, DT_ENUM);
    PatchParameter_base* file = r.Parameter(2, DT_STRING);
    variable<int16_t, MetaData_enum> list;
    // Set before the mapper is made, and to another text than the one checked at the end, so the
    // final checks can't be met by the first transfer alone.
    list.GetMetaData().SetEnumList(CString(u"One,Two"));
    variable<CString, MetaData_filename> path;
    path.GetMetaData().SetFileExtension(u"wav");
    GuiPatchAutomator& automator = *r.manager->GetGuiPatchAutomator();
    // Both mappers are made for FT_VALUE, yet the metadata lands in other fields of the same
    // parameter. Here the variable is the source and the parameter follows, the reverse of the
    // float range in the next test.
    ASSERT_TRUE(MakePatchMemoryMapper(automator, choice->GetHandle(), FT_VALUE, DT_ENUM, &list));
    ASSERT_TRUE(MakePatchMemoryMapper(automator, file->GetHandle(), FT_VALUE, DT_STRING, &path));
    // The variables' metadata is written again whenever it changes.
    list.GetMetaData().SetEnumList(CString(u"One,Two,Three"));
    path.GetMetaData().SetFileExtension(u"mid");
    EXPECT_EQ(FieldOf<CString>(*choice, FT_ENUM_LIST), u"One,Two,Three");
    EXPECT_EQ(FieldOf<CString>(*file, FT_FILE_EXTENSION), u"mid");
}

TEST(PatchMemoryMappers, TheFloatMappersRangeComesFromTheParameterUntold)
{
    Rig r;
    // The cast checks that DT_FLOAT really made a float parameter. The variable must carry ranged
    // metadata, since that is where the two limits arrive.
    auto* parameter = dynamic_cast<PatchParameter_float*>(r.Parameter(3, DT_FLOAT));
    ASSERT_NE(parameter, nullptr);
    variable<float, MetaData_ranged<float>> v;
    Watcher<float, MetaData_ranged<float>> other;
    other.ConnectTo(&v);
    ASSERT_TRUE(
        MakePatchMemoryMapper(*r.manager->GetGuiPatchAutomator(), parameter->GetHandle(), FT_VALUE, DT_FLOAT, &v));
    other.told = 0;
    // Each limit is a field of its own and is passed on by itself. They change the variable's
    // metadata and not its value, so the watcher must hear nothing from either write.
    SetFieldOf(*parameter, FT_RANGE_MINIMUM, -5.0f);
    EXPECT_FLOAT_EQ(v.GetMetaData().GetMinimum(), -5.0f);
    SetFieldOf(*parameter, FT_RANGE_MAXIMUM, 20.0f);
    EXPECT_FLOAT_EQ(v.GetMetaData().GetMaximum(), 20.0f);
    EXPECT_EQ(other.told, 0);
}

TEST(PatchMemoryMappers, AMapperEndsWithTheAutomatorPinItsValuePinWatches)
{
    Rig r;
    PatchParameter_base* parameter = r.Parameter(4, DT_INT);
    variable<int32_t, MetaData_none> v;
    // An automator of its own, not the manager's, so that its life can be ended in the middle of
    // the test while the parameter and the variable live on.
    auto automator = std::make_unique<GuiPatchAutomator>(r.manager);
    ASSERT_TRUE(MakePatchMemoryMapper(*automator, parameter->GetHandle(), FT_VALUE, DT_INT, &v));
    ASSERT_EQ(v.Controls().size(), 1u);
    automator.reset();  // its pins go, and with the value pin's the mapper
    EXPECT_TRUE(v.Controls().empty());
    // With the mapper gone the write stays in the variable, and the parameter keeps the 0 it began
    // with. A control left behind would show here as a 3.
    v.SetValue(3, nullptr);
    EXPECT_EQ(FieldOf<int32_t>(*parameter, FT_VALUE), 0);
}

// "Test Stored Pair": a stored processing input and a stored GUI output of
// the same parameter, declared in its processing pin list; records each
// value the input gets.
class ug_stored_pair : public ug_module<ug_stored_pair> {
public:
    static constexpr const char* kClassName = "ug_stored_pair";
    // Both pins are stored and private and share one parameter. Pin 0 is bound to the member
    // value, which the engine fills before the state change is reported; pin 1 has no member,
    // since it serves the GUI side.
    static constexpr auto Pins()
    {
        return std::array{
            ModulePin<ug_stored_pair>{
                0,
                {.name = u"Level", .datatype = DT_FLOAT, .default_text = u"2", .flags = IO_PATCH_STORE | IO_PRIVATE},
                &ug_stored_pair::value},
            ModulePin<ug_stored_pair>{1,
                                      {.name = u"Gui Level",
                                       .direction = DR_OUT,
                                       .datatype = DT_FLOAT,
                                       .flags = IO_UI_COMMUNICATION | IO_PATCH_STORE | IO_PRIVATE}}};
    }
    // Records without looking at the pin, because value is the one input there is. The test counts
    // the entries to tell a single delivery from a repeated one.
    void OnPlugStateChange(uint32_t, Connector*, int) noexcept override { got.push_back(value); }
    float value = 0.0f;
    std::vector<float> got;
};

// Passes each question on to the manager's former services except the one for the queue, where it
// answers with the engine's. That sends the manager's messages to a running engine while the
// document's answers stay the same. It holds references, so both base and queue must outlive it.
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
    PatchManagerServices& base;
    interThreadQue& queue;
};

TEST(PatchMemoryMappers, AStoredGuiPinFollowsProgramsAndItsWritesReachTheProcessingPart)
{
    ModuleRegistry& registry = ModuleRegistry::Instance();
    // The registry is shared by the whole process, so a repeated run finds the type already there.
    // Registration has to come before AddModule, which looks the type up by its name.
    if (!registry.IsRegistered("Test Stored Pair"))
        registry.RegisterModule(std::make_unique<Module_Info>(CString(u"Test Stored Pair"), 0, 0, nullptr,
                                                              &ug_stored_pair::CreateInstance, 0x100));
    ProjectBuilder b;
    CUG* module = b.AddModule(b.Root(), CString(u"Test Stored Pair"));
    ASSERT_NE(module, nullptr);
    CPatchManager* manager = b.Root()->GetPatchManager();
    auto* parameter = dynamic_cast<PatchParameter_float*>(manager->FindParameter(module, 0));
    ASSERT_NE(parameter, nullptr);
    IPlug* gui = PinNamed(module, CString(u"Gui Level"));
    auto* v = dynamic_cast<variable<float, MetaData_ranged<float>>*>(gui->GetGuiVariable());
    ASSERT_NE(v, nullptr);
    // The pin's attach made the mapper.
    ASSERT_NE(manager->FindGuiPatchAutomator(), nullptr);
    EXPECT_EQ(v->Controls().size(), 1u);

    // The arguments are value, voice and program. Two programs get different values, so that each
    // switch below must move the variable and a value left over from the program before would be
    // noticed.
    parameter->SetValue(6.0f, 0, 3);
    parameter->SetValue(7.0f, 0, 4);
    manager->SetCurrentPatch(3);
    EXPECT_FLOAT_EQ(v->GetValue(), 6.0f);
    manager->SetCurrentPatch(4);
    EXPECT_FLOAT_EQ(v->GetValue(), 7.0f);

    EngineHarness h(44100.0f, 64);
    h.BuildFromDocument(b.Root());
    // The processing object exists once the document has been built into the engine, so it can't
    // be asked for any earlier.
    auto* dsp = dynamic_cast<ug_stored_pair*>(module->GetDspModule());
    ASSERT_NE(dsp, nullptr);
    h.AddVstIn(0);
    h.AddVstOut(0);
    std::unique_ptr<dsp_patch_manager> pm = CreateDspPatchManager(*manager, &h.Top());
    h.Start();
    pm->Open();
    // The former services are fetched before the new ones are set. Fetched afterwards, base would
    // be this very object and each forwarded call would call itself without end.
    EngineQueueServices services(manager->Services(), h.Master().GuiToDspQueue());
    manager->SetServices(&services);
    // Takes the services out of the manager on each way out, including the early return of a
    // failed ASSERT. Being declared after services, it is destroyed first, so the manager doesn't
    // keep a pointer to an object that is gone.
    struct Restore {
        CPatchManager* manager;
        ~Restore() { manager->SetServices(nullptr); }
    } restore{manager};
    AudioChannels in(1, std::vector<float>(64)), out(0);
    // Lets the values sent at the start arrive before the record is cleared, so that what is
    // recorded afterwards stems from the write below.
    for (int i = 0; i < 4; ++i) h.ProcessBlock(in, out, 64);
    dsp->got.clear();

    // A write to the GUI variable: the parameter of this program takes it
    // and the processing part gets it.
    v->SetValue(4.5f, nullptr);
    // Program 4 is still the current one and takes the write; program 3 keeps its 6.
    EXPECT_FLOAT_EQ(parameter->GetValue(0, 4), 4.5f);
    EXPECT_FLOAT_EQ(parameter->GetValue(0, 3), 6.0f);
    // The value crosses a queue and arrives during some later block, so blocks are run until it
    // shows up. The limit of 20 makes a lost message fail the test instead of hanging it.
    for (int i = 0; i < 20 && dsp->got.empty(); ++i) h.ProcessBlock(in, out, 64);
    ASSERT_EQ(dsp->got.size(), 1u);
    EXPECT_FLOAT_EQ(dsp->value, 4.5f);
}

}  // namespace
