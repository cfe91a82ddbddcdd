/*
 * Tests how parameters and their manager are read from and written to project archives, across the
 * file versions at which the layout changes. FloatRecord and ManagerRecord build the bytes by hand
 * for a given version; ReadFloat and ReadManager load them inside a ProjectFileVersionScope, which
 * has to be alive during Serialize, and require that no byte is left over. Other tests feed in
 * counts and type codes that must throw, store live objects and compare them after loading, and
 * check which class the registry makes for a code.
 */
#include "PatchTestHost.h"

#include "document/CUG.h"
#include "document/ProjectFileVersion.h"
#include "parameters/HostParameters.h"
#include "parameters/PatchParameter.h"
#include "parameters/PersistanceRegistry.h"
#include "platform/mfc/CArchive.h"
#include "registry/ParameterDescriptionRecord.h"
#include "shell/Startup.h"
#include "testkit/ArchiveBytes.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using vn::testkit::LoadArchive;
using vn::testkit::StoreBytes;

// A float parameter's record as a file of `version` holds it.
std::vector<uint8_t> FloatRecord(int32_t version, int32_t patches = 1, bool poly = false, bool ignore = false)
{
    // The order of the appends is the file layout, and each version test adds what begins after
    // that version. Version 95310 gives the four handle bytes alone, 95320 adds the owner pin, and
    // 95500 has handle, pin, name, ignore flag and automation id 5.
    Bytes b;
    b.I32(77);
    if (version > 95310) b.I16(0);  // owner pin: null object
    if (version > 95390) b.AStr(u"Cut");
    if (version > 95400) b.U8(ignore ? 1 : 0).I32(5);
    if (version > 110999) b.AStr(u"S");
    if (version > 95600) b.U8(1);
    if (version < 111000) return b.data;
    if (version > 111359) b.U8(1);
    b.AStr(u"").I32(9).I16(0).I32(3).U8(poly ? 1 : 0).U8(0);
    const int32_t rows = poly ? 128 : 1;
    b.I32(rows).I32(patches);
    // Row v, patch p holds v * 1000 + p + 0.5, so a value that lands in the wrong cell shows up:
    // row 127, patch 0 is 127000.5. Each value follows its own size of 4 bytes.
    for (int32_t v = 0; v < rows; ++v)
        for (int32_t p = 0; p < patches; ++p) b.I32(4).F32(static_cast<float>(v * 1000 + p) + 0.5f);
    b.F32(-2.0f).F32(3.0f);
    return b.data;
}

std::unique_ptr<PatchParameter_float> ReadFloat(const std::vector<uint8_t>& bytes, int32_t version)
{
    auto p = std::make_unique<PatchParameter_float>();
    ProjectFileVersionScope scope(version);
    LoadArchive archive(bytes);
    p->Serialize(archive.ar());
    // Catches a reader that skips a field whose value the caller does not compare.
    EXPECT_EQ(archive.Remaining(), 0u) << version;
    return p;
}

TEST(PatchParameterArchive, VersionGates)
{
    struct Case {
        int32_t version;
        const char16_t* name;
        int32_t automation;
        const char16_t* sysex;
        bool isPrivate;
        int32_t legacyId;
        int32_t parameterId;
        bool ordered;
    };
    // The versions sit on both sides of each gate, such as 110999 and 111000. Before 111000 the
    // record holds no separate legacy id, so the handle 77 serves as one and the parameter id
    // stays -1; from 111000 on they are read as 9 and 3.
    const Case cases[] = {
        {95310, u"", -1, u"", false, 77, -1, false},    {95320, u"", -1, u"", false, 77, -1, false},
        {95395, u"Cut", -1, u"", false, 77, -1, false}, {95500, u"Cut", 5, u"", false, 77, -1, false},
        {95700, u"Cut", 5, u"", true, 77, -1, false},   {110999, u"Cut", 5, u"", true, 77, -1, false},
        {111000, u"Cut", 5, u"S", true, 9, 3, false},   {111359, u"Cut", 5, u"S", true, 9, 3, false},
        {111360, u"Cut", 5, u"S", true, 9, 3, true},    {CURRENT_FILE_VERSION, u"Cut", 5, u"S", true, 9, 3, true},
    };
    for (const Case& c : cases) {
        auto p = ReadFloat(FloatRecord(c.version), c.version);
        EXPECT_EQ(p->GetHandle(), 77) << c.version;
        EXPECT_EQ(p->GetName(), CString(c.name)) << c.version;
        EXPECT_EQ(p->GetAutomationId(), c.automation) << c.version;
        EXPECT_EQ(p->GetAutomationSysex(), CString(c.sysex)) << c.version;
        EXPECT_EQ(p->IsPrivate(), c.isPrivate) << c.version;
        EXPECT_EQ(p->GetLegacyId(), c.legacyId) << c.version;
        EXPECT_EQ(p->GetParameterId(), c.parameterId) << c.version;
        EXPECT_EQ(p->GetLegacyOrdered(), c.ordered) << c.version;
        if (c.version >= 111000) {
            EXPECT_EQ(p->GetMetaData().GetMinimum(), -2.0f);
            EXPECT_EQ(p->GetMetaData().GetMaximum(), 3.0f);
        }
    }
}

TEST(PatchParameterArchive, OnePatchGrowsTo128)
{
    auto p = ReadFloat(FloatRecord(111000, 1), 111000);
    ASSERT_EQ(p->GetPatchCount(), 128);
    // The record holds one value, 0.5, and growing copies it to the added programs instead of
    // leaving them at zero.
    for (int32_t patch : {0, 1, 64, 127}) EXPECT_EQ(p->GetValue(0, patch), 0.5f) << patch;
    // Not for a parameter that ignores program changes, nor a polyphonic one.
    EXPECT_EQ(ReadFloat(FloatRecord(111000, 1, false, true), 111000)->GetPatchCount(), 1);
    auto poly = ReadFloat(FloatRecord(111000, 1, true), 111000);
    EXPECT_EQ(poly->GetRowCount(), 128);
    EXPECT_EQ(poly->GetPatchCount(), 1);
    EXPECT_EQ(poly->GetValue(127, 0), 127000.5f);
}

TEST(PatchParameterArchive, StoredCountsBeyondCapacityRefused)
{
    // Builds a record in the current layout that claims the given counts and size but carries a
    // single four-byte value, however many the counts promise.
    auto record = [](int32_t rows, int32_t patches, int32_t size) {
        Bytes b;
        b.I32(77).I16(0).AStr(u"Cut").U8(0).I32(-1).AStr(u"").U8(0).U8(0).AStr(u"").I32(-1).I16(0).I32(0);
        b.U8(0).U8(0).I32(rows).I32(patches);
        b.I32(size).F32(1.0f);
        return b.data;
    };
    struct Case {
        const char* name;
        int32_t rows, patches, size;
    };
    const Case cases[] = {
        {"no rows", 0, 1, 4},
        {"too many rows", 129, 1, 4},
        {"no patches", 1, 0, 4},
        {"too many patches", 1, 129, 4},
        {"huge counts", 0x7FFFFFFF, 0x7FFFFFFF, 4},
        {"negative rows", -1, 1, 4},
        {"short value", 1, 1, 2},
        {"negative size", 1, 1, -4},
        {"huge size", 1, 1, 0x7FFFFFFF},
    };
    for (const Case& c : cases) {
        PatchParameter_float p;
        ProjectFileVersionScope scope(CURRENT_FILE_VERSION);
        LoadArchive archive(record(c.rows, c.patches, c.size));
        // Two counts of 0x7FFFFFFF multiply to more than 32 bits can hold, so the counts need
        // checking before their product is used.
        EXPECT_THROW(p.Serialize(archive.ar()), CArchiveException) << c.name;
    }
}

TEST(PatchParameterArchive, StoreLoadRoundTripEveryKind)
{
    PatchTestHost host;
    CPatchManager manager;
    manager.SetServices(&host);
    std::vector<std::unique_ptr<PatchParameter_base>> made;
    for (int32_t code : {0, 1, 4, 6, 8, 10}) {
        auto p = GetPersistanceRegistry().CreateGui(code);
        ASSERT_TRUE(p) << code;
        p->SetHandle(100 + code);
        p->SetName(CString(u"P"));
        // A new parameter ignores program changes, which would leave it with one program;
        // switching that off before AllocateStorage gives the 128 expected below.
        p->SetIgnoreProgramChange(false);
        p->SetPolyphonic(code == 6);
        p->AllocateStorage(true, -1);
        const uint8_t value[4] = {1, 0, 0, 0};
        // The value size differs by kind: 2 bytes for code 1, 1 for code 4, 3 for code 10 and 4
        // for the others. It goes into program 5, and the other programs keep what AllocateStorage
        // gave them.
        p->StoreRowValue(0, 5, value, code == 1 ? 2 : (code == 4 ? 1 : (code == 10 ? 3 : 4)));
        made.push_back(std::move(p));
    }
    for (auto& p : made) {
        const auto bytes = StoreBytes([&](CArchive& ar) { p->Serialize(ar); });
        auto back = GetPersistanceRegistry().CreateGui(p->GetTypeCode());
        ProjectFileVersionScope scope(CURRENT_FILE_VERSION);
        LoadArchive archive(bytes);
        back->Serialize(archive.ar());
        EXPECT_EQ(archive.Remaining(), 0u);
        EXPECT_EQ(back->GetRowCount(), p->GetRowCount());
        EXPECT_EQ(back->GetPatchCount(), 128);
        EXPECT_EQ(back->GetFieldSize(FT_VALUE, 0, 5), p->GetFieldSize(FT_VALUE, 0, 5));
        // Storing the loaded copy again and comparing the bytes also covers stored fields that
        // have no check of their own above.
        const auto again = StoreBytes([&](CArchive& ar) { back->Serialize(ar); });
        EXPECT_EQ(again, bytes) << p->GetTypeCode();
    }
}

// The manager's record at its version gates.
std::vector<uint8_t> ManagerRecord(int32_t version, const std::function<void(Bytes&)>& parameters)
{
    // Begins with the current patch, 2. The channel, 4, appears from 111000; the allocation mode
    // follows as four bytes from 111001, while 111000 itself has a single byte in that place. Two
    // name entries for program 4 test which one is kept.
    Bytes b;
    b.I32(2);
    if (version > 110999) {
        b.I32(4);
        if (version > 111000)
            b.I32(0x201);
        else
            b.U8(0xAB);
    }
    b.I32(2).I32(4).AStr(u"Four").I32(4).AStr(u"Again");
    // Below 95311 the callback is not called, which is why a null one may be passed for 95300;
    // calling an empty std::function throws.
    if (version >= 95311) parameters(b);
    return b.data;
}

void ReadManager(CPatchManager& manager, const std::vector<uint8_t>& bytes, int32_t version)
{
    ProjectFileVersionScope scope(version);
    LoadArchive archive(bytes);
    manager.Serialize(archive.ar());
    EXPECT_EQ(archive.Remaining(), 0u);
}

TEST(PatchManagerArchive, VersionGates)
{
    auto boolRecord = [](Bytes& b, int32_t version) {
        b.I32(4).I32(55);  // code bool, handle
        if (version > 95310) b.I16(0);
    };
    {
        CPatchManager m;
        ReadManager(m, ManagerRecord(95300, nullptr), 95300);
        EXPECT_EQ(m.GetCurrentPatch(), 2);
        EXPECT_EQ(m.GetMidiChannel(), -1);
        EXPECT_EQ(m.GetProgramName(4), CString(u"Four"));  // a program already named keeps its first name
        EXPECT_EQ(m.GetParameterCount(), 0);
    }
    {
        CPatchManager m;
        ReadManager(m,
                    ManagerRecord(95320,
                                  [&](Bytes& b) {
                                      // At 95320 the list opens with its count; at 95330 it has no
                                      // count and ends with a code of -1 instead.
                                      b.I32(1);
                                      boolRecord(b, 95320);
                                  }),
                    95320);
        ASSERT_EQ(m.GetParameterCount(), 1);
        EXPECT_EQ(m.Parameters()[0]->GetHandle(), 55);
        EXPECT_EQ(m.Parameters()[0]->GetManager(), &m);
    }
    {
        CPatchManager m;
        ReadManager(m,
                    ManagerRecord(95330,
                                  [&](Bytes& b) {
                                      boolRecord(b, 95330);
                                      b.I32(-1);
                                  }),
                    95330);
        EXPECT_EQ(m.GetParameterCount(), 1);
    }
    {
        CPatchManager m;
        ReadManager(m, ManagerRecord(111000, [](Bytes& b) { b.I32(-1); }), 111000);
        EXPECT_EQ(m.GetMidiChannel(), 4);
        // The single byte 0xAB that the 111000 record holds is read but not taken as the mode,
        // which stays at its default of 768.
        EXPECT_EQ(m.GetVoiceAllocationMode(), 768);
    }
    {
        CPatchManager m;
        ReadManager(m, ManagerRecord(111001, [](Bytes& b) { b.I32(-1); }), 111001);
        EXPECT_EQ(m.GetVoiceAllocationMode(), 0x201);
    }
}

TEST(PatchManagerArchive, UnknownAndForeignCodesStopTheRead)
{
    // Codes 5 and 29 have no factory in the registry. A record carries no length, so a reader
    // cannot skip past a code it cannot create and has to throw.
    for (int32_t code : {5, 22, 29, 1000}) {
        CPatchManager m;
        const auto bytes = ManagerRecord(CURRENT_FILE_VERSION, [&](Bytes& b) { b.I32(code).I32(1); });
        ProjectFileVersionScope scope(CURRENT_FILE_VERSION);
        LoadArchive archive(bytes);
        EXPECT_THROW(m.Serialize(archive.ar()), CArchiveException) << code;
    }
    CPatchManager m;
    // At 95320 the first number is the count, so -3 here is a negative count and not a type code.
    const auto bytes = ManagerRecord(95320, [](Bytes& b) { b.I32(-3); });
    ProjectFileVersionScope scope(95320);
    LoadArchive archive(bytes);
    EXPECT_THROW(m.Serialize(archive.ar()), CArchiveException);
}

TEST(PatchManagerArchive, StoreLoadRoundTrip)
{
    PatchTestHost host;
    CPatchManager m;
    m.SetServices(&host);
    m.SetCurrentPatch(6);
    m.SetProgramName(1, CString(u"One"));
    ParameterDescriptionRecord record;
    record.datatype = DT_ENUM;
    record.enumList = u"a,b,c";
    record.name = u"Wave";
    // The parameter's module is archived with it: a real document module.
    StartUpGlobals();
    CUG module;
    m.CreateParameter(&module, &record);
    m.GetHostParameter(CString(u"Program"), true);  // host parameters are never stored
    const auto bytes = StoreBytes([&](CArchive& ar) { m.Serialize(ar); });

    CPatchManager back;
    ReadManager(back, bytes, CURRENT_FILE_VERSION);
    EXPECT_EQ(back.GetCurrentPatch(), 6);
    EXPECT_EQ(back.GetProgramName(1), CString(u"One"));
    ASSERT_EQ(back.GetParameterCount(), 1);
    auto* wave = dynamic_cast<PatchParameter_enum*>(back.Parameters()[0]);
    ASSERT_NE(wave, nullptr);
    EXPECT_EQ(wave->GetMetaData().GetEnumListW(), u"a,b,c");
    EXPECT_EQ(wave->GetName(), CString(u"Wave"));
    ASSERT_NE(wave->GetModule(), nullptr);
    delete wave->GetModule();  // the module the archive made for the parameter
}

TEST(PersistanceRegistry, CodesAndFirstFactoryKept)
{
    auto program = GetPersistanceRegistry().CreateGui(25);
    ASSERT_TRUE(program);
    auto* typed = dynamic_cast<PatchParameter_host_Program*>(program.get());
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->GetName(), CString(u"Program"));
    EXPECT_EQ(typed->GetMetaData().GetMinimum(), 0);
    EXPECT_EQ(typed->GetMetaData().GetMaximum(), 127);
    for (int32_t code : {5, -1, 2, 3, 7, 9, 11, 19, 29}) EXPECT_FALSE(GetPersistanceRegistry().CreateGui(code)) << code;
    // A newly built registry already answers for code 6, so registering an int factory for the
    // same code has no effect and the float class is still made.
    PersistanceRegistry registry;
    registry.Register(6, std::make_unique<PersistanceRegister<PatchParameter_int, 6>>());
    EXPECT_NE(dynamic_cast<PatchParameter_float*>(registry.CreateGui(6).get()), nullptr);
    auto made = GetPersistanceRegistry().CreateGui(6);
    EXPECT_EQ(made->GetAutomationId(), -1);
    EXPECT_EQ(made->GetParameterId(), -1);
    EXPECT_TRUE(made->GetIgnoreProgramChange());
    EXPECT_TRUE(made->IsStored());
    // Creation allocates no storage: rows appear with AllocateStorage or a load.
    EXPECT_EQ(made->GetRowCount(), 0);
}

}  // namespace
