/*
 * Tests the manager that holds parameters, program names and the current patch, and what it tells
 * others when one of them changes. Fixture joins a manager to a recording host and a recording
 * client: a change travels through the manager to the client's list of changes, to the host's own
 * record, and for some settings to a message queue read with Drain. Tests empty those records
 * before the step they check, where creating parameters may have filled them.
 */
#include "PatchTestHost.h"

#include "engine/FourCharCode.h"
#include "parameters/HostParameters.h"
#include "parameters/PatchParameter.h"
#include "registry/ParameterDescriptionRecord.h"
#include "testkit/MessageCapture.h"

#include <gtest/gtest.h>

namespace {

using vn::testkit::MessageCapture;

// Made-up addresses that serve as identity in lookups and in the host's kinds and parents maps. No
// object stands behind them, so they must not be dereferenced; a test that needs a real module has
// to build a CUG.
CUG* const kInner = reinterpret_cast<CUG*>(0x1000);
CUG* const kOuter = reinterpret_cast<CUG*>(0x2000);

// Members are destroyed in reverse order, so the host outlives the manager that was given its
// address. Keep host ahead of manager.
struct Fixture {
    Fixture()
    {
        manager.SetServices(&host);
        manager.RegisterClient(&client);
    }
    // The name, default text and automation id are the same each time, so tests vary just the
    // module, id, type and flags. The default text 1.5 becomes the starting value of a float
    // parameter.
    PatchParameter_base* Make(CUG* module, int32_t id, int32_t datatype = DT_FLOAT, int32_t flags = 0x1000000)
    {
        ParameterDescriptionRecord record;
        record.parameterId = id;
        record.datatype = datatype;
        record.flags = flags;
        record.name = u"P";
        record.defaultText = u"1.5";
        record.automation = 0x02000010;
        return manager.CreateParameter(module, &record);
    }
    PatchTestHost host;
    CPatchManager manager;
    RecordingClient client;
};

TEST(PatchManager, NewManagerDefaults)
{
    CPatchManager manager;
    EXPECT_EQ(manager.GetCurrentPatch(), 0);
    EXPECT_EQ(manager.GetMidiChannel(), -1);
    EXPECT_EQ(manager.GetVoiceAllocationMode(), 768);
    EXPECT_EQ(manager.GetProgramName(0), CString(u"Patch   1"));
    // The number is padded to three places, which gives three spaces before 1 and one before 128.
    // A program of -1 means the current one, 0 here.
    EXPECT_EQ(manager.GetProgramName(127), CString(u"Patch 128"));
    EXPECT_EQ(manager.GetProgramName(-1), CString(u"Patch   1"));
}

TEST(PatchManager, ProgramSelection)
{
    Fixture f;
    PatchParameter_base* p = f.Make(kInner, 0);
    // The added 0x2 makes a parameter that does not depend on the program, so a program change
    // must not announce it.
    PatchParameter_base* fixed = f.Make(kInner, 1, DT_FLOAT, 0x1000002);
    ASSERT_NE(p, nullptr);
    f.host.Drain();
    // Programs run from 0 to 127. A number outside that is ignored as a whole: the program stays
    // and no message goes out.
    f.manager.SetCurrentPatch(128);
    f.manager.SetCurrentPatch(-1);
    EXPECT_EQ(f.manager.GetCurrentPatch(), 0);
    EXPECT_TRUE(f.host.Drain().empty());

    f.client.changes.clear();
    f.manager.SetCurrentPatch(5);
    EXPECT_EQ(f.manager.GetCurrentPatch(), 5);
    EXPECT_EQ(f.host.pluginProgram, 5);
    EXPECT_EQ(f.host.programsChanged, 1);
    EXPECT_EQ(f.host.refreshes, 1);
    const auto m = f.host.Drain();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].id, MakeFourCC("setp"));
    EXPECT_EQ(m[0].handle, 77);
    EXPECT_EQ(m[0].payload, Bytes().I32(5).data);
    // The patch-dependent parameter announces Value and Normalized; the fixed one nothing.
    ASSERT_EQ(f.client.changes.size(), 2u);
    EXPECT_EQ(f.client.changes[0].handle, p->GetHandle());
    EXPECT_NE(f.client.changes[0].handle, fixed->GetHandle());
}

TEST(PatchManager, ProgramNames)
{
    Fixture f;
    PatchParameter_base* list = f.manager.GetHostParameter(CString(u"ProgramNamesList"), true);
    PatchParameter_base* name = f.manager.GetHostParameter(CString(u"ProgramName"), true);
    f.manager.SetCurrentPatch(2);
    f.host.refreshes = 0;
    f.client.changes.clear();
    f.manager.SetProgramName(2, CString(u"Patch   3"));  // a default name, but not stored yet: a change
    // Program 2 is current, so both the name parameter and the list announce the change; a program
    // that is not current, such as 7 below, concerns the list alone.
    EXPECT_EQ(f.client.changes.size(), 2u);
    f.client.changes.clear();
    f.manager.SetProgramName(2, CString(u"Patch   3"));
    EXPECT_TRUE(f.client.changes.empty());
    EXPECT_EQ(f.host.refreshes, 1);
    f.manager.SetProgramName(7, CString(u"Seven"));
    ASSERT_EQ(f.client.changes.size(), 1u);
    EXPECT_EQ(f.client.changes[0].handle, list->GetHandle());
    f.manager.SetProgramName(-1, CString(u"Three"));
    EXPECT_EQ(f.manager.GetProgramName(2), CString(u"Three"));
    EXPECT_EQ(static_cast<PatchParameter_host_ProgramName*>(name)->GetValue(), CString(u"Three"));
    f.host.programs = 2;
    // The list is cut to the host's program count and numbers programs from 1, while the manager
    // counts from 0. Each entry ends with a comma, the last one included.
    EXPECT_EQ(static_cast<PatchParameter_host_ProgramNamesList*>(list)->GetValue(),
              CString(u"1:Patch   1,2:Patch   2,"));
}

TEST(PatchManager, CreateParameterFromRecord)
{
    Fixture f;
    f.host.kinds[kInner] = 1;
    auto* p = static_cast<PatchParameter_float*>(f.Make(kInner, 4, DT_FLOAT, 0x1000000 | 0x20000 | 0x400000));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(f.manager.FindParameter(kInner, 4), p);
    EXPECT_EQ(f.manager.FindParameter(kInner, -1), nullptr);
    EXPECT_EQ(f.host.map.Find(p->GetHandle()), p);
    EXPECT_TRUE(p->IsPrivate());
    EXPECT_TRUE(p->GetPolyphonic());
    EXPECT_TRUE(p->GetSendAtOnce());
    EXPECT_FALSE(p->GetIgnoreProgramChange());
    EXPECT_EQ(p->GetRowCount(), 128);
    EXPECT_EQ(p->GetPatchCount(), 128);
    EXPECT_EQ(p->GetValue(100, 100), 1.5f);  // every program starts at the default
    EXPECT_EQ(p->GetAutomationId(), 0x02000010);
    EXPECT_EQ(f.Make(kInner, 4, DT_FLOAT, 0x1000000 | 0x20000 | 0x400000), p);  // found again, not made twice
    EXPECT_EQ(f.manager.GetParameterCount(), 1);
    EXPECT_EQ(f.Make(kInner, 5, 3), nullptr);  // double: no parameter class
    EXPECT_TRUE(f.manager.ExportedParameters().empty());

    ParameterDescriptionRecord text;
    text.parameterId = 6;
    text.datatype = DT_STRING;
    text.enumList = u"wav";
    auto* t = static_cast<PatchParameter_text*>(f.manager.CreateParameter(kInner, &text));
    EXPECT_EQ(t->GetMetaData().GetFileExtension(), u"wav");
    EXPECT_EQ(f.manager.ExportedParameters(), std::vector<PatchParameter_base*>{t});

    // The handle is copied first, since removal deletes the parameter and p must not be used
    // afterwards. An id of -1 then removes what the module still has, here the text parameter.
    const int32_t handle = p->GetHandle();
    f.manager.RemoveModuleParameters(kInner, 4);
    EXPECT_EQ(f.host.map.Find(handle), nullptr);
    EXPECT_EQ(f.manager.GetParameterCount(), 1);
    f.manager.RemoveModuleParameters(kInner, -1);
    EXPECT_EQ(f.manager.GetParameterCount(), 0);
}

TEST(PatchManager, AddParameterResolvesHandleCollisions)
{
    Fixture f;
    PatchParameter_base* first = f.Make(kInner, 0);
    auto* second = new PatchParameter_bool();
    // The second parameter arrives with a handle that is already in the map. AddParameter has to
    // give it a new one, since a handle can lead to just one parameter.
    second->SetHandle(first->GetHandle());
    f.manager.AddParameter(second);
    EXPECT_NE(second->GetHandle(), first->GetHandle());
    EXPECT_EQ(f.host.map.Find(second->GetHandle()), second);
    EXPECT_EQ(second->GetManager(), &f.manager);
    IGuiHostParameter* found = nullptr;
    f.manager.GetParameter(second->GetHandle(), found);
    EXPECT_EQ(found, second);
    // Here found still points to the second parameter, so null afterwards proves that an unknown
    // handle clears it.
    f.manager.GetParameter(123456789, found);
    EXPECT_EQ(found, nullptr);
}

// Parameters read from a project that gave them no handle (-1) get fresh
// ones: a handle of -1 is one the map can never take out again, so the
// entry of a parameter its manager deleted would be left pointing at it.
TEST(PatchManager, ParametersLoadedWithoutAHandleLeaveNoEntryBehindWhenRemoved)
{
    Fixture f;
    for (int32_t id : {0, 1}) {
        auto* loaded = new PatchParameter_float();
        loaded->SetModule(kInner);
        loaded->SetParameterId(id);
        ASSERT_EQ(loaded->GetHandle(), -1);
        f.manager.AddParameter(loaded);
    }
    f.manager.RegisterHandles(f.host.map);
    EXPECT_EQ(f.host.map.Find(-1), nullptr);
    EXPECT_EQ(f.host.map.Size(), 2u);
    f.manager.RemoveModuleParameters(kInner, -1);
    EXPECT_EQ(f.manager.GetParameterCount(), 0);
    EXPECT_EQ(f.host.map.Size(), 0u);
    EXPECT_EQ(f.host.map.Find(-1), nullptr);
}

TEST(PatchManager, HostParameterLookups)
{
    Fixture f;
    MessageCapture boxes;
    PatchParameter_base* gate = f.manager.GetHostParameter(CString(u"Voice/Gate"), true);
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(f.manager.GetHostParameter(CString(u"Voice/Gate"), true), gate);
    // With false the lookup does not create; with true a known name is made on the first request
    // and found again on the next.
    EXPECT_EQ(f.manager.GetHostParameter(CString(u"Voice/Pitch"), false), nullptr);
    EXPECT_EQ(f.manager.GetHostParameter(CString(u"XXXXXXXXXX"), true), nullptr);
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_EQ(f.manager.GetHostParameter(CString(u"Voice/Nothing"), true), nullptr);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, u"ERROR. module XML: parameter id 'Voice/Nothing' unknown HOST CONTROL.");
    EXPECT_FALSE(gate->IsStored());
    EXPECT_TRUE(gate->IsPrivate());
    EXPECT_EQ(f.host.map.Find(gate->GetHandle()), gate);
}

TEST(PatchManager, FedHostControls)
{
    struct Case {
        const char16_t* lookup;
        const char16_t* shortName;
        int32_t automation;
        bool polyphonic;
        bool gate;
        int32_t datatype;
    };
    const Case cases[] = {
        {u"Voice/Trigger", u"Voice/Trigger", 0x18000000, true, false, DT_FLOAT},
        {u"Voice/Gate", u"Voice/Gate", 0x14000000, true, true, DT_FLOAT},
        {u"Voice/VelocityKeyOn", u"Voice/VelOn", 0x15000000, true, false, DT_FLOAT},
        {u"Voice/VirtualVoiceId", u"Voice/VirtualVoiceId", 0x1B000000, true, true, DT_INT},
        {u"Bender", u"Bender", 0x06000000, false, false, DT_FLOAT},
        {u"HoldPedal", u"Hold Pedal", 0x02000040, false, false, DT_FLOAT},
        {u"Time/TransportPlaying", u"Time/TransportPlaying", 0x09000000, false, false, DT_BOOL},
    };
    for (const Case& c : cases) {
        Fixture f;
        PatchParameter_base* p = f.manager.GetHostParameter(CString(c.lookup), true);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->GetName(), CString(c.shortName));
        EXPECT_EQ(p->GetAutomationId(), c.automation);
        EXPECT_EQ(p->GetPolyphonic(), c.polyphonic);
        EXPECT_EQ(p->GetPolyphonicGate(), c.gate);
        EXPECT_EQ(p->GetTypeCode(), c.datatype);
        EXPECT_TRUE(p->GetIgnoreProgramChange());
        EXPECT_EQ(p->GetRowCount(), c.polyphonic ? 128 : 1);
        // These values are not kept per program, hence one patch even where there are 128 voice
        // rows.
        EXPECT_EQ(p->GetPatchCount(), 1);
        EXPECT_EQ(p->GetHostControlName(), CString(c.lookup));
    }
    Fixture f;
    auto* bender = static_cast<PatchParameter_float*>(f.manager.GetHostParameter(CString(u"Bender"), true));
    EXPECT_EQ(bender->GetMetaData().GetMinimum(), -1.0f);
    EXPECT_EQ(bender->GetMetaData().GetMaximum(), 1.0f);
}

TEST(PatchManager, DedicatedHostParameters)
{
    Fixture f;
    auto* program = f.manager.GetHostParameter(CString(u"Program"), true);
    program->SetNormalized(1.0f);
    EXPECT_EQ(f.manager.GetCurrentPatch(), 127);
    // The result is cut off, not rounded: 0.999 * 127 = 126.87 gives 126. Reading back gives 0
    // although program 126 is current.
    program->SetNormalized(0.999f);
    EXPECT_EQ(f.manager.GetCurrentPatch(), 126);
    EXPECT_EQ(program->GetNormalized(), 0.0f);
    EXPECT_FALSE(program->HasDspTwin());
    EXPECT_EQ(program->GetTypeCode(), -1);

    auto* commands = f.manager.GetHostParameter(CString(u"PatchCommands"), true);
    // The menu text below numbers its entries from Copy Patch=1, so Save Inst is 3.
    const int32_t saveInst = 3;
    commands->SetField(FT_VALUE, &saveInst, 4, 0, -1);
    EXPECT_EQ(f.host.commands, std::vector<int32_t>{3});
    int32_t size = 0;
    void* raw = commands->GetFieldRaw(FT_VALUE, 0, -1, size);
    ASSERT_EQ(size, 4);
    // The command is passed to the host and not held as a value, so it reads as 0 right after.
    EXPECT_EQ(*static_cast<int32_t*>(raw), 0);
    // The raw buffer belongs to the caller, who frees it with std::free. Its size is in bytes, so
    // the UTF-16 text below has size / 2 characters.
    std::free(raw);
    raw = commands->GetFieldRaw(FT_ENUM_LIST, 0, -1, size);
    EXPECT_EQ(std::u16string(static_cast<char16_t*>(raw), static_cast<size_t>(size / 2)),
              u"Copy Patch=1,Load Inst,Save Inst,Load Bank,Save Bank");
    std::free(raw);
    raw = commands->GetFieldRaw(FT_HOST_OWNED, 0, -1, size);
    ASSERT_EQ(size, 1);
    EXPECT_EQ(*static_cast<uint8_t*>(raw), 1);
    std::free(raw);

    f.host.Drain();
    auto* channel = f.manager.GetHostParameter(CString(u"MidiChannelIn"), true);
    const int32_t five = 5;
    channel->SetField(FT_VALUE, &five, 4, 0, -1);
    EXPECT_EQ(f.manager.GetMidiChannel(), 5);
    auto* mode = f.manager.GetHostParameter(CString(u"VoiceAllocationMode"), true);
    const int32_t two = 2;
    mode->SetField(FT_VALUE, &two, 4, 0, -1);
    EXPECT_EQ(f.manager.GetVoiceAllocationMode(), 2);
    const auto m = f.host.Drain();
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].id, MakeFourCC("setc"));
    EXPECT_EQ(m[0].payload, Bytes().I32(5).data);
    EXPECT_EQ(m[1].id, MakeFourCC("mono"));
    EXPECT_EQ(m[1].payload, Bytes().I32(2).data);
    int32_t type = 0;
    channel->GetFieldType(FT_VALUE, type);
    EXPECT_EQ(type, DT_INT);
}

TEST(PatchManager, IteratorStaysInsideContainer)
{
    Fixture f;
    const int32_t container = 900;
    // The lists name the containers around each module. kInner lies in container 900 and kOuter
    // does not, so the iterator must return just the two parameters of kInner.
    f.host.parents[kInner] = {10, container};
    f.host.parents[kOuter] = {20};
    PatchParameter_base* a = f.Make(kInner, 0);
    PatchParameter_base* b = f.Make(kInner, 1);
    f.Make(kOuter, 0);
    IGuiHostParameterIterator* it = nullptr;
    f.manager.CreateParameterIterator(container, it);
    std::vector<IGuiHostParameter*> seen;
    for (it->First();;) {
        bool done = false;
        it->IsDone(done);
        if (done) break;
        IGuiHostParameter* p = nullptr;
        it->Current(p);
        seen.push_back(p);
        it->Next();
    }
    // Starts as a non-null address, so the null afterwards must come from Current, called past the
    // end.
    IGuiHostParameter* none = reinterpret_cast<IGuiHostParameter*>(1);
    it->Current(none);
    EXPECT_EQ(none, nullptr);
    it->Release();
    EXPECT_EQ(seen, (std::vector<IGuiHostParameter*>{a, b}));
}

TEST(PatchManager, HostHearsExportedChanges)
{
    Fixture f;
    auto* p = static_cast<PatchParameter_float*>(f.Make(kInner, 0));
    p->SetHostIndex(3);
    p->SetValue(5.0f);
    ASSERT_FALSE(f.host.hostChanges.empty());
    // The host hears the normalized value under the index set above: 5.0 lies halfway through the
    // range, so 0.5.
    EXPECT_EQ(f.host.hostChanges.back(), (std::pair<int32_t, float>{3, 0.5f}));
    EXPECT_FALSE(f.host.quietChanges.back());
}

// A client that leaves while it is told about a change.
class LeavingClient : public IPluginGui {
public:
    // Runs while the manager is going through its clients. It removes itself and another client,
    // so the manager must cope with its list shrinking and must not call a client that has just
    // left.
    void OnParameterFieldChanged(int32_t, int32_t, int32_t, const void*, int32_t) override
    {
        ++calls;
        manager->UnregisterClient(this);
        manager->UnregisterClient(other);
    }
    CPatchManager* manager = nullptr;
    IPluginGui* other = nullptr;
    int calls = 0;
};

TEST(PatchManager, ClientsMayLeaveWhileTold)
{
    Fixture f;
    PatchParameter_base* p = f.Make(kInner, 0);
    LeavingClient leaving;
    RecordingClient skipped;
    leaving.manager = &f.manager;
    leaving.other = &skipped;
    // The fixture's own client would otherwise remain, and the final check for an empty list would
    // fail.
    f.manager.UnregisterClient(&f.client);
    f.manager.RegisterClient(&leaving);
    // Registration order matters: the leaving client has to be told first, or the second one would
    // be called before it is removed.
    f.manager.RegisterClient(&skipped);
    p->NotifyField(FT_VALUE, 0);
    EXPECT_EQ(leaving.calls, 1);
    EXPECT_TRUE(skipped.changes.empty());
    EXPECT_TRUE(f.manager.Clients().empty());
}

}  // namespace
