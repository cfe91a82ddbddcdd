// The archive record of a "VST Plugin" module: records written here by hand
// for each side of the file-version gates, stored program and parameter
// counts that do not fit the plug-in, and a plug-in the project lacks.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "document/DocumentCodes.h"
#include "document/ProjectFileVersion.h"
#include "parameters/AutomationId.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CException.h"
#include "platform/mfc/CMemFile.h"
#include "testkit/MessageCapture.h"
#include "tests/document/VstModuleRig.h"

namespace {

// What a record holds, written with the gates of its version.
struct Stored {
    // The defaults describe a record that fits the main probe plug-in: three programs of three
    // parameters each, with program 2 current. Each test changes only the fields it is about.
    int32_t version = CURRENT_FILE_VERSION;
    std::string file = hosted_probe::kMain;
    int32_t id = 0x1234;
    // 0 means that each program is stored as separate parameter values; any other value means that
    // chunk bytes are stored instead.
    int32_t chunk = 0;
    int32_t params = 3;
    int32_t programs = 3;
    int32_t current = 2;
    std::vector<uint8_t> chunkBytes;
    int32_t assignments = 3;
    // The full rectangle is four 32-bit values. A smaller number here cuts the record short at its
    // end.
    size_t rectBytes = 16;
};

// A record that differs from the default one by what `change` sets.
template <class Change>
Stored Record(Change change)
{
    Stored s;
    change(s);
    return s;
}

float StoredValue(int program, int param)
{
    // Program 2, parameter 1 gives 0.375 + 0.03125 = 0.40625. All values are exact binary
    // fractions, so the tests may compare with ==, and with three parameters no two programs share
    // a value.
    return 0.125f * static_cast<float>(program + 1) + 0.03125f * static_cast<float>(param);
}

int32_t StoredAssignment(int i)
{
    // Gives each parameter a controller of its own, from 20 upwards, so swapped assignments are
    // noticed.
    return MakeAutomationId(AT_CONTROL_CHANGE, 20 + i);
}

// The probe's chunk: its magic, then each value (little-endian floats).
std::vector<uint8_t> ProbeChunk(const std::vector<float>& values)
{
    std::vector<uint8_t> b;
    // Writes the low byte first whatever the machine's own order is. Six values make a chunk of 4
    // + 6 * 4 = 28 bytes.
    auto put = [&b](uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    put(0x56634850);
    for (float v : values) put(std::bit_cast<uint32_t>(v));
    return b;
}

// Writes the fields in archive order, each behind the gate of its version. At version 49, for
// example, the module part and the id are both left out, and the record starts with the file name.
// A gate changed here has to agree with what the module's Serialize reads.
std::vector<uint8_t> Write(const Stored& s)
{
    ProjectFileVersionScope scope(s.version);
    CMemFile memory;
    {
        // The inner block ends the archive's life before the bytes are taken from the memory file.
        CArchive ar(&memory, CArchive::store);
        if (s.version > 49) {
            // The module part of a module without pins: the record's own
            // fields follow it.
            Ctl_VST_Plugin base;
            // The qualified name bypasses virtual dispatch, so only the base part is written and
            // not the record that the rest of this function builds by hand.
            base.CUG_with_patches::Serialize(ar);
        }
        ar << CString::FromUtf8(s.file);
        if (s.version > 54) ar << s.id;
        ar << s.chunk << s.params << s.programs << s.current;
        // One layout, a byte count and then the bytes, used in two places: once before the
        // programs from version 39, and after each program's name before that.
        auto chunk = [&] {
            ar << static_cast<int32_t>(s.chunkBytes.size());
            ar.Write(s.chunkBytes.data(), static_cast<unsigned>(s.chunkBytes.size()));
        };
        if (s.version > 38 && s.chunk) chunk();
        for (int i = 0; i < s.programs; ++i) {
            // The digit is a single character, so the names are only right for program numbers 0
            // to 9.
            const char16_t name[] = {u'N', static_cast<char16_t>(u'0' + i), 0};
            ar << CString(name);
            // The else below belongs to this test. A program has either its parameter values or,
            // before version 39, a copy of the chunk, or just its name.
            if (s.chunk == 0)
                for (int j = 0; j < s.params; ++j) ar << StoredValue(i, j);
            else if (s.version < 39)
                chunk();
        }
        if (s.version > 41) {
            ar << s.assignments;
            for (int i = 0; i < s.assignments; ++i) ar << StoredAssignment(i);
        }
        if (s.version > 110999) {
            const int32_t rect[4] = {1, 2, 30, 40};
            ar.Write(rect, static_cast<unsigned>(s.rectBytes));
        }
        ar.Close();
    }
    return memory.GetBytes();
}

// Reads a record into a module (not in a document) at its version.
void Read(Ctl_VST_Plugin& m, const Stored& s)
{
    // Write opens and leaves its own version scope, so the one on the next line covers only the
    // reading.
    std::vector<uint8_t> bytes = Write(s);
    ProjectFileVersionScope scope(s.version);
    CMemFile memory(bytes.data(), static_cast<unsigned>(bytes.size()));
    CArchive ar(&memory, CArchive::load);
    m.Serialize(ar);
    // Reached only when Serialize has returned without throwing.
    scope.Commit();
}

class VstPluginArchive : public ::testing::Test {
protected:
    // Runs once for the suite. Both probe plug-ins are registered under the file names that the
    // records carry, so that a module can find them by name.
    static void SetUpTestSuite()
    {
        for (const char* file : {hosted_probe::kMain, hosted_probe::kChunks})
            ModuleRegistry::Instance().RegisterModuleFile(CString(), CString::FromUtf8(file),
                                                          hosted_probe::PathText(file));
    }
    static std::vector<std::u16string> Names(Ctl_VST_Plugin& m)
    {
        std::vector<std::u16string> names;
        for (int i = 0; i < m.GetNumPrograms(); ++i) names.push_back(m.GetProgramNameIndexed(i).str());
        return names;
    }
    // Whether program p holds the stored values.
    static bool HoldsStored(Ctl_VST_Plugin& m, int p)
    {
        LoadedVstPlugin& plugin = m.Plugin();
        // The parameters are read through the current program, so the program is switched for the
        // comparison and put back afterwards; callers can check GetProgram without being
        // disturbed.
        const int32_t was = plugin.GetProgram();
        plugin.SetProgram(p);
        bool all = true;
        // Runs over the plug-in's own parameter count, not the record's, so a record with too few
        // parameters cannot pass as fully applied.
        for (int j = 0; j < plugin.GetNumParams(); ++j) all &= plugin.GetParameter(j) == StoredValue(p, j);
        plugin.SetProgram(was);
        return all;
    }
};

TEST_F(VstPluginArchive, StoredStateAppliesOnlyWhenItFitsThePlugin)
{
    const std::vector<std::u16string> own = {u"Init", u"Bright", u"Dark"};
    const std::vector<std::u16string> stored = {u"N0", u"N1", u"N2"};
    struct Case {
        const char* what;
        Stored record;
        std::vector<std::u16string> names;
        bool applied;
    };
    // Names are taken over one by one even when the values are not: with two stored programs the
    // third keeps its own name, Dark. The values need matching program and parameter counts and no
    // chunk flag for this plug-in. The stored current program is used in each case.
    const Case cases[] = {
        {"fits", Stored{}, stored, true},
        {"fewer programs", Record([](Stored& s) { s.programs = 2; }), {u"N0", u"N1", u"Dark"}, false},
        // Names beyond the plug-in's three programs name nothing.
        {"more programs", Record([](Stored& s) { s.programs = 5; }), stored, false},
        {"chunk flag", Record([](Stored& s) {
             s.chunk = 1, s.chunkBytes = {1, 2, 3};
         }),
         stored, false},
        {"parameter count", Record([](Stored& s) { s.params = 2; }), stored, false},
        {"version 49", Record([](Stored& s) { s.version = 49; }), stored, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ctl_VST_Plugin m;
        Read(m, c.record);
        ASSERT_TRUE(m.Plugin().IsLoaded());
        EXPECT_EQ(Names(m), c.names);
        EXPECT_EQ(m.GetProgram(), 2);
        // The values go in completely or not at all, so all three programs must give the same
        // answer.
        for (int p = 0; p < 3; ++p) EXPECT_EQ(HoldsStored(m, p), c.applied) << p;
    }
}

TEST_F(VstPluginArchive, EachVersionGateReadsWhatItsVersionHolds)
{
    struct Case {
        int32_t version;
        bool assignmentsUsed;
        bool rect;
    };
    // Assignments exist from 42, are used from 64 to 110999; the panel
    // rectangle from 111000.
    const Case cases[] = {{41, false, false},
                          {42, false, false},
                          {63, false, false},
                          {64, true, false},
                          {110999, true, false},
                          {111000, false, true},
                          {CURRENT_FILE_VERSION, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        Ctl_VST_Plugin m;
        Read(m, Record([&c](Stored& s) { s.version = c.version; }));
        ASSERT_TRUE(m.Plugin().IsLoaded());
        // The rest of the record must still be read in the right place: a field wrongly read or
        // skipped would shift what follows it.
        EXPECT_TRUE(HoldsStored(m, 0));
        // A controller of -1 means that no assignment is in use. For the versions that store
        // assignments without using them, they must be read past and have no effect.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(m.HostedParameter(i)->GetController(), c.assignmentsUsed ? StoredAssignment(i) : -1);
        const DocRect want = c.rect ? DocRect{1, 2, 30, 40} : DocRect{};
        EXPECT_EQ(m.GetRect(VIEW_PANEL), want);
    }
    // A rectangle cut short is the archive's end.
    Ctl_VST_Plugin m;
    try {
        // 8 bytes hold only the left and top values. The next line is reached only if the read did
        // not throw, and then it fails the test.
        Read(m, Record([](Stored& s) { s.rectBytes = 8; }));
        ADD_FAILURE() << "no error";
    } catch (CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::endOfFile);
    }
}

TEST_F(VstPluginArchive, TheChunkStandsBeforeTheProgramsFrom39)
{
    // The six values are two parameters for each of three programs in turn, so program 2 owns the
    // last pair, 0.375 and 0.625.
    const std::vector<float> values = {0.25f, 0.5f, 0.75f, 0.125f, 0.375f, 0.625f};
    // Version 38 writes the chunk after each of the three names, version 39 once before them. Both
    // layouts must lead to the same state.
    for (int32_t version : {38, 39}) {
        SCOPED_TRACE(version);
        Ctl_VST_Plugin m;
        Read(m, Record([&](Stored& s) {
                 s.version = version;
                 s.file = hosted_probe::kChunks;
                 s.chunk = 1;
                 s.params = 2;
                 s.current = 1;
                 s.chunkBytes = ProbeChunk(values);
             }));
        ASSERT_TRUE(m.Plugin().IsLoaded());
        EXPECT_EQ(m.GetProgram(), 1);
        LoadedVstPlugin& p = m.Plugin();
        // Program 1 is the stored current one. Looking at program 2 shows that the chunk filled
        // the other programs too.
        p.SetProgram(2);
        EXPECT_EQ(p.GetParameter(0), 0.375f);
        EXPECT_EQ(p.GetParameter(1), 0.625f);
        EXPECT_EQ(m.GetProgramNameIndexed(2).str(), u"N2");
    }
}

TEST_F(VstPluginArchive, APluginTheProjectLacksLeavesTheModuleDisabled)
{
    // Created before the loads, so it receives the messages they raise.
    vn::testkit::MessageCapture boxes;
    for (int32_t version : {54, 55}) {
        Ctl_VST_Plugin m;
        Read(m, Record([version](Stored& s) {
                 s.version = version;
                 s.file = "missing_from_the_archive.so";
                 s.id = 77;
             }));
        EXPECT_FALSE(m.Plugin().IsLoaded());
        EXPECT_TRUE(m.IsDisabled());
        // Version 54 has no id field, so the id stays 0; from version 55 the stored 77 is kept
        // even though the plug-in was not found.
        EXPECT_EQ(m.GetPluginId(), version > 54 ? 77 : 0);
        EXPECT_EQ(m.HostedParameterCount(), 0);
    }
    // Two loads of the same absent plug-in lead to one message in total.
    EXPECT_EQ(boxes.Count(), 1u);
}

TEST_F(VstPluginArchive, AStoredProjectComesBackWithThePluginsState)
{
    for (const char* file : {hosted_probe::kMain, hosted_probe::kChunks}) {
        SCOPED_TRACE(file);
        vn::testkit::ProjectBuilder b;
        Ctl_VST_Plugin* m = vst_test::MakeModule(file);
        b.Root()->InsertChild(m);
        m->Attach(false);
        LoadedVstPlugin& p = m->Plugin();
        for (int program = 0; program < 3; ++program) {
            p.SetProgram(program);
            // Gives parameter 1 the values 0.1875, 0.25 and 0.3125 in programs 0 to 2. They are
            // exact as floats, so the comparison after loading can be exact.
            p.SetParameter(1, 0.0625f * static_cast<float>(program + 3));
        }
        // Must come before SetProgramName, which has no program argument and names the current
        // program. The checks after loading look for both at index 1.
        m->SetProgram(1);
        m->SetProgramName(CString(u"Kept"));
        const std::vector<uint8_t> bytes = b.Store();
        auto loaded = vn::testkit::LoadProject(bytes);
        Ctl_VST_Plugin* back = nullptr;
        // Walks the loaded root's modules and picks the one of the plug-in type. back stays null
        // if the module did not survive, which the assertion below catches.
        for (POSITION pos = loaded->root->GetFirstModulePosition(); pos;)
            if (auto* v = dynamic_cast<Ctl_VST_Plugin*>(loaded->root->GetNextModule(pos))) back = v;
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->GetProgram(), 1);
        EXPECT_EQ(back->GetProgramNameIndexed(1).str(), u"Kept");
        for (int program = 0; program < 3; ++program) {
            // Each program is selected before its value is read, so the comparison covers the
            // programs that were not current when the project was stored.
            back->Plugin().SetProgram(program);
            EXPECT_EQ(back->Plugin().GetParameter(1), 0.0625f * static_cast<float>(program + 3)) << program;
        }
    }
}

}  // namespace
