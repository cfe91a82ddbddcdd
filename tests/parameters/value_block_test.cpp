/*
 * Checks the saving and loading of patch value blocks, the binary form in which CPatchManager
 * stores parameter values and program names, for the current patch (a preset) or for all 128 (a
 * bank). Blocks come from Save or are put together by hand with Bytes, then go through Load. The
 * tests compare State before and after, the texts in MessageCapture and the messages drained from
 * the host. They cover the exact layout, damaged blocks, which must change nothing, and the older
 * versions that must still load.
 */
#include "PatchTestHost.h"

#include "engine/FourCharCode.h"
#include "parameters/PatchParameter.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CMemFile.h"
#include "testkit/ArchiveBytes.h"
#include "testkit/MessageCapture.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using vn::testkit::LoadArchive;
using vn::testkit::MessageCapture;
using vn::testkit::StoreBytes;

// The addresses are made up and serve to tell two owners apart, so nothing may read through them.
CUG* const kModuleA = reinterpret_cast<CUG*>(0x1000);
CUG* const kModuleB = reinterpret_cast<CUG*>(0x2000);

template <typename P>
P* Add(CPatchManager& manager, PatchTestHost& host, int32_t handle, const char16_t* name, CUG* module,
       bool independent = false)
{
    auto* p = new P();
    p->SetHandle(handle);
    p->SetName(CString(name));
    p->SetModule(module);
    // An independent parameter has one value for the whole bank instead of one per patch, so this
    // is settled before storage is allocated.
    p->SetIgnoreProgramChange(independent);
    p->AllocateStorage(true, -1);
    manager.AddParameter(p);
    // Loading finds parameters by handle through the host's map, so the parameter needs an entry
    // here besides the one in the manager.
    host.map.Insert(p);
    return p;
}

// A manager with one parameter of each kind at fixed handles.
struct Patch {
    Patch()
    {
        manager.SetServices(&host);
        f = Add<PatchParameter_float>(manager, host, 1001, u"Cutoff", kModuleA);
        i = Add<PatchParameter_int>(manager, host, 1002, u"Steps", kModuleA);
        b = Add<PatchParameter_bool>(manager, host, 1003, u"Mono", kModuleA);
        t = Add<PatchParameter_text>(manager, host, 1004, u"File", kModuleB);
        x = Add<PatchParameter_blob>(manager, host, 1005, u"Data", kModuleB);
        e = Add<PatchParameter_enum>(manager, host, 1006, u"Mode", kModuleB);
        // The list has no 0, which a legacy test below relies on: a stored 0 falls back to the
        // first value, 1.
        e->GetMetaData().SetEnumList(u"Off=1,On=2");
        g = Add<PatchParameter_float>(manager, host, 1007, u"Global", kModuleB, true);
    }
    void Fill()
    {
        // Each record mixes lengths, with texts of 1 to 4 characters and blobs of 0 to 2 bytes.
        // Patch 9, for example, holds 4.5, 27, true, "fx", an empty blob and 2.
        for (int32_t p = 0; p < 128; ++p) {
            f->SetValue(0.5f * static_cast<float>(p), 0, p);
            i->SetValue(p * 3, 0, p);
            b->SetValue(p % 2 == 1, 0, p);
            t->SetValue(CString(u"f") + CString(std::u16string(static_cast<size_t>(p % 4), u'x')), 0, p);
            x->SetValue(MpBlob(p % 3, "abc"), 0, p);
            e->SetValue(1 + p % 2, 0, p);
        }
        g->SetValue(9.0f);
        f->SetAutomationId(0x02000007);
        f->SetAutomationSysex(CString(u"F0 00 F7"));
        for (int32_t p = 0; p < 128; p += 7)
            manager.SetProgramName(
                p, CString(u"Prog ") + CString(std::u16string(1, static_cast<char16_t>(u'A' + p % 26))));
        // Discards the messages these edits caused, so that a test sees what its load sends.
        host.Drain();
    }
    // Everything a block can change, for comparing before and after.
    std::vector<uint8_t> State() const
    {
        Bytes s;
        for (PatchParameter_base* p : manager.Parameters()) {
            for (int32_t patch = 0; patch < p->GetPatchCount(); ++patch) {
                int32_t size = 0;
                // GetFieldRaw hands over a copy that must be freed here. Its size goes in first,
                // so that values of varying length cannot run together and compare equal by
                // accident.
                void* data = p->GetFieldRaw(FT_VALUE, 0, patch, size);
                s.I32(size).Raw(data, static_cast<size_t>(size));
                std::free(data);
            }
            s.I32(p->GetAutomationId()).Units(p->GetAutomationSysex().view());
        }
        for (int32_t p = 0; p < 128; ++p) s.Units(manager.GetProgramName(p).view());
        return s.data;
    }
    std::vector<uint8_t> Save(bool preset)
    {
        return StoreBytes([&](CArchive& ar) { manager.SavePatchValueBlock(ar, preset); });
    }
    bool Load(const std::vector<uint8_t>& bytes, bool preset)
    {
        LoadArchive archive(bytes);
        return manager.LoadPatchValueBlock(archive.ar(), preset);
    }

    // host comes before manager so that it is destroyed after it; the manager was given its
    // address.
    PatchTestHost host;
    CPatchManager manager;
    PatchParameter_float* f;
    PatchParameter_int* i;
    PatchParameter_bool* b;
    PatchParameter_text* t;
    PatchParameter_blob* x;
    PatchParameter_enum* e;
    PatchParameter_float* g;
};

TEST(PatchValueBlock, PresetGoldenBytes)
{
    PatchTestHost host;
    CPatchManager manager;
    manager.SetServices(&host);
    auto* f = Add<PatchParameter_float>(manager, host, 1001, u"Cutoff", kModuleA);
    auto* hidden = Add<PatchParameter_bool>(manager, host, 1002, u"Gate", kModuleA);
    hidden->SetStored(false);
    manager.SetCurrentPatch(3);
    f->SetValue(2.5f);
    manager.SetProgramName(3, CString(u"Lead"));
    const auto bytes = StoreBytes([&](CArchive& ar) { manager.SavePatchValueBlock(ar, true); });
    // The layout is version, parameter count, handles, name count and names, then one record per
    // parameter: type code, value count, values, automation id with -1 for none, and automation
    // sysex text. The unstored handle 1002 is neither counted nor listed.
    const auto expected =
        Bytes().I32(852174).I32(1).I32(1001).I32(1).AStr(u"Lead").I32(6).I32(1).F32(2.5f).I32(-1).AStr(u"").data;
    EXPECT_EQ(bytes, expected);
}

TEST(PatchValueBlock, BankGoldenBytes)
{
    PatchTestHost host;
    CPatchManager manager;
    manager.SetServices(&host);
    auto* f = Add<PatchParameter_float>(manager, host, 1001, u"Cutoff", kModuleA);
    auto* g = Add<PatchParameter_int>(manager, host, 1002, u"Global", kModuleA, true);
    for (int32_t p = 0; p < 128; ++p) f->SetValue(static_cast<float>(p), 0, p);
    g->SetValue(42);
    f->SetAutomationId(0x02000001);
    f->SetAutomationSysex(CString(u"ab"));
    const auto bytes = StoreBytes([&](CArchive& ar) { manager.SavePatchValueBlock(ar, false); });
    Bytes expected;
    expected.I32(852174).I32(2).I32(1001).I32(1002).I32(128);
    for (int32_t p = 0; p < 128; ++p) {
        CString name;
        // Programs without a name are saved under a default one that counts from 1, padded to
        // three places.
        name.Format(u"Patch %3d", p + 1);
        expected.AStr(name.view());
    }
    expected.I32(6).I32(128);
    for (int32_t p = 0; p < 128; ++p) expected.F32(static_cast<float>(p));
    expected.I32(0x02000001).AStr(u"ab");
    expected.I32(8).I32(1).I32(42).I32(-1).AStr(u"");  // patch-independent: one value even in a bank
    EXPECT_EQ(bytes, expected.data);
}

TEST(PatchValueBlock, RoundTripBankAndPreset)
{
    Patch a;
    a.Fill();
    const auto bank = a.Save(false);
    Patch b;
    MessageCapture boxes;
    EXPECT_TRUE(b.Load(bank, false));
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_EQ(a.State(), b.State());
    EXPECT_GT(b.host.refreshes, 0);

    // The twin hears every program of the bank, flagged as bulk.
    b.host.Drain();
    Patch c;
    c.Load(bank, false);
    const auto messages = c.host.Drain();
    int bulk = 0;
    for (const auto& m : messages) bulk += m.id == MakeFourCC("ppc") && m.payload[0] == 1;
    // Six of the seven parameters have a value per patch, giving 128 * 6 = 768 messages at least;
    // the independent one may add more.
    EXPECT_GE(bulk, 128 * 6);

    a.manager.SetCurrentPatch(9);
    const auto preset = a.Save(true);
    Patch d;
    // A preset carries no patch number: what was saved from patch 9 lands in the loader's current
    // patch, 20, and patch 9 there stays as it was.
    d.manager.SetCurrentPatch(20);
    EXPECT_TRUE(d.Load(preset, true));
    EXPECT_EQ(d.f->GetValue(0, 20), 4.5f);
    EXPECT_EQ(d.t->GetValue(0, 20), CString(u"fx"));
    EXPECT_EQ(d.x->GetValue(0, 20), MpBlob(0, nullptr));
    EXPECT_EQ(d.f->GetValue(0, 9), 0.0f);
    EXPECT_EQ(d.manager.GetProgramName(20), a.manager.GetProgramName(9));
}

TEST(PatchValueBlock, LoadedValuesAreQuietToTheHost)
{
    Patch a;
    a.Fill();
    const auto block = a.Save(true);
    Patch b;
    b.f->SetHostIndex(0);
    b.host.hostChanges.clear();
    b.host.quietChanges.clear();
    ASSERT_TRUE(b.Load(block, true));
    // Without this check the loop below would pass on an empty list.
    ASSERT_FALSE(b.host.quietChanges.empty());
    for (bool quiet : b.host.quietChanges) EXPECT_TRUE(quiet);
    // The quiet state ends with the load, so later edits are ordinary ones again.
    EXPECT_FALSE(b.f->IsQuietToHost());
}

TEST(PatchValueBlock, ShortBankRecordFillsEveryProgram)
{
    Patch p;
    // One value for a parameter with 128 patches, and no names: a bank load spreads the 3.0 over
    // all patches.
    const auto block = Bytes().I32(852174).I32(1).I32(1001).I32(0).I32(6).I32(1).F32(3.0f).I32(-1).AStr(u"").data;
    EXPECT_TRUE(p.Load(block, false));
    for (int32_t patch : {0, 64, 127}) EXPECT_EQ(p.f->GetValue(0, patch), 3.0f);
}

TEST(PatchValueBlock, UnknownVersionChangesNothingSilently)
{
    Patch p;
    p.Fill();
    const auto before = p.State();
    MessageCapture boxes;
    // One above the current 852174. An unknown version is refused without a message, unlike a
    // damaged block.
    EXPECT_FALSE(p.Load(Bytes().I32(852175).I32(0).I32(0).data, false));
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_EQ(p.State(), before);
}

TEST(PatchValueBlock, LongNameUsesWordLength)
{
    Patch p;
    p.manager.SetProgramName(0, CString(std::u16string(300, u'n')));
    const auto bytes = p.Save(true);
    // version, count, 7 handles, name count, then FF FE FF FF 2C 01.
    const size_t at = 4 + 4 + 7 * 4 + 4;
    ASSERT_GT(bytes.size(), at + 6);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + at, bytes.begin() + at + 6),
              (std::vector<uint8_t>{0xFF, 0xFE, 0xFF, 0xFF, 0x2C, 0x01}));
}

TEST(PatchValueBlock, MissingHandleSkippedAndCounted)
{
    Patch p;
    const auto block = Bytes()
                           .I32(852174)
                           .I32(2)
                           .I32(4242)  // no such parameter
                           .I32(1001)
                           .I32(1)
                           .AStr(u"X")
                           .I32(6)
                           .I32(1)
                           .F32(7.0f)
                           .I32(-1)
                           .AStr(u"")
                           .I32(6)
                           .I32(1)
                           .F32(8.0f)
                           .I32(-1)
                           .AStr(u"")
                           .data;
    MessageCapture boxes;
    // The record of 4242 is still read to its end, going by its type code, so that 1001 gets 8.0
    // and not the 7.0 of the record before. The load counts as a success.
    EXPECT_TRUE(p.Load(block, true));
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, u"Some parameters could not be loaded. (1 of 2)");
    EXPECT_EQ(p.f->GetValue(), 8.0f);
}

TEST(PatchValueBlock, ForeignHandlesAreNotApplied)
{
    Patch p;
    Patch other;  // another manager: its parameters are in this host's map too
    other.manager.SetServices(&p.host);
    // The parameter goes into p's host map, so looking up handle 5005 succeeds; the load must also
    // check that the parameter belongs to its own manager.
    auto* foreign = Add<PatchParameter_float>(other.manager, p.host, 5005, u"Foreign", kModuleA);
    p.f->SetStored(false);
    const auto block = Bytes()
                           .I32(852174)
                           .I32(2)
                           .I32(5005)
                           .I32(1001)  // this manager's, but not stored
                           .I32(1)
                           .AStr(u"X")
                           .I32(6)
                           .I32(1)
                           .F32(7.0f)
                           .I32(-1)
                           .AStr(u"")
                           .I32(6)
                           .I32(1)
                           .F32(8.0f)
                           .I32(-1)
                           .AStr(u"")
                           .data;
    MessageCapture boxes;
    EXPECT_TRUE(p.Load(block, true));
    EXPECT_EQ(boxes.Last().text, u"Some parameters could not be loaded. (2 of 2)");
    EXPECT_EQ(foreign->GetValue(), 0.0f);
    EXPECT_EQ(p.f->GetValue(), 0.0f);
}

// Blocks that cannot be read: each is refused with a message, and nothing of
// it is applied, not even the program names read before the damage.
TEST(PatchValueBlock, HostileBlocksRefusedWhole)
{
    auto header = [](int32_t count) { return Bytes().I32(852174).I32(count); };
    struct Case {
        const char* name;
        std::vector<uint8_t> block;
        bool preset;
    };
    // Some of these blocks are complete but do not fit the load mode: a preset does not accept 128
    // names or a record with 2 values. The huge counts claim far more than the few bytes that
    // follow. The last case spells out a string length by hand: FF FE FF marks wide text, then FF
    // and FF FF pass on to a 32-bit length.
    const Case cases[] = {
        {"unknown type code", header(1).I32(1001).I32(1).AStr(u"N").I32(5).I32(1).F32(1).I32(-1).AStr(u"").data, true},
        {"audio-side type code", header(1).I32(1001).I32(1).AStr(u"N").I32(22).I32(1).F32(1).I32(-1).AStr(u"").data,
         true},
        {"host type code", header(1).I32(1001).I32(1).AStr(u"N").I32(25).I32(1).I32(1).I32(-1).AStr(u"").data, true},
        {"bank read as preset", header(0).I32(128).data, true},
        {"negative value count", header(1).I32(1001).I32(1).AStr(u"N").I32(6).I32(-1).I32(-1).AStr(u"").data, true},
        {"huge value count", header(1).I32(1001).I32(1).AStr(u"N").I32(6).I32(0x7FFFFFFF).F32(1).data, false},
        {"preset with bank record",
         header(1).I32(1001).I32(1).AStr(u"N").I32(6).I32(2).F32(1).F32(2).I32(-1).AStr(u"").data, true},
        {"negative blob size", header(1).I32(1005).I32(1).AStr(u"N").I32(10).I32(1).I32(-5).I32(-1).AStr(u"").data,
         true},
        {"huge blob size", header(1).I32(1005).I32(1).AStr(u"N").I32(10).I32(1).I32(0x7FFFFFF0).U8(1).data, true},
        {"huge parameter count", header(0x7FFFFFFF).I32(1001).data, true},
        {"negative parameter count", header(-2).data, true},
        {"negative name count", header(0).I32(-1).data, false},
        {"huge string length", header(0).I32(1).U8(0xFF).I16(-2).U8(0xFF).I16(-1).I32(0x7FFFFFFF).data, true},
    };
    for (const Case& c : cases) {
        Patch p;
        p.Fill();
        const auto before = p.State();
        MessageCapture boxes;
        EXPECT_FALSE(p.Load(c.block, c.preset)) << c.name;
        EXPECT_EQ(boxes.Count(), 1u) << c.name;
        EXPECT_EQ(boxes.Last().text, u"The patch data is damaged or incomplete. Nothing of it was loaded.") << c.name;
        EXPECT_EQ(p.State(), before) << c.name;
        // No messages either, so the values were not set and then put back.
        EXPECT_TRUE(p.host.Drain().empty()) << c.name;
    }
}

TEST(PatchValueBlock, TruncationAtEveryByteAppliesNothing)
{
    Patch a;
    a.Fill();
    a.manager.SetCurrentPatch(5);
    for (bool preset : {true, false}) {
        const auto block = a.Save(preset);
        // b is left unfilled so that its state differs from the block's, and a partly applied cut
        // would show.
        Patch b;
        b.manager.SetCurrentPatch(5);
        const auto before = b.State();
        MessageCapture boxes;
        // With 4 bytes the version is whole, so each cut is a block of a known version that ends
        // too early.
        for (size_t n = 4; n < block.size(); ++n) {
            std::vector<uint8_t> cut(block.begin(), block.begin() + static_cast<ptrdiff_t>(n));
            ASSERT_FALSE(b.Load(cut, preset)) << n;
            ASSERT_EQ(b.State(), before) << n;
        }
        EXPECT_TRUE(b.Load(block, preset));
    }
}

TEST(PatchValueBlock, RandomMutationsNeverCrash)
{
    Patch a;
    a.Fill();
    const auto block = a.Save(false);
    std::mt19937 random(20261221);
    MessageCapture boxes;
    Patch b;
    for (int round = 0; round < 3000; ++round) {
        std::vector<uint8_t> mutated = block;
        const int edits = 1 + static_cast<int>(random() % 4);
        for (int k = 0; k < edits; ++k) {
            // mutated cannot become empty, as a cut keeps at + 1 bytes, so the modulo here is by
            // at least 1.
            const size_t at = random() % mutated.size();
            switch (random() % 3) {
            case 0:
                mutated[at] = static_cast<uint8_t>(random());
                break;
            case 1:
                mutated.resize(at + 1);
                break;
            default:
                mutated.insert(mutated.begin() + static_cast<ptrdiff_t>(at), static_cast<uint8_t>(random()));
                break;
            }
        }
        // Taken anew each round, because a mutated block that still reads well may be applied and
        // change b. Even rounds load as a preset, odd ones as a bank.
        const auto before = b.State();
        if (!b.Load(mutated, round % 2 == 0)) {
            ASSERT_EQ(b.State(), before) << round;
        }
        b.host.Drain();
    }
}

// Older forms of the block, as earlier versions wrote them.
struct Legacy : Patch {
    Legacy()
    {
        // Old entries match legacy-ordered parameters by legacy id or name.
        for (auto [p, id] : {std::pair<PatchParameter_base*, int32_t>{f, 11}, {i, 12}, {t, 13}, {b, 14}}) {
            // In name order the ids run 11, 13, 14, 12, so matching by id and matching by position
            // give different results.
            p->SetLegacyOrdered(true);
            p->SetLegacyId(id);
        }
        // New entries of 852171/852172 match by legacy id with the flag clear.
        e->SetLegacyId(21);
        g->SetLegacyId(22);
    }
};

TEST(PatchValueBlockLegacy, OldEntriesByIdNameAndPosition)
{
    // Sorted by name: Cutoff(f, 11), File(t, 13), Mono(b, 14), Steps(i, 12).
    struct Case {
        const char* name;
        int32_t version;
        std::vector<uint8_t> ids;  // the T entries as stored
    };
    const auto byIds = Bytes().I32(11).I32(13).I32(12).data;
    const auto byNames = Bytes().AStr(u"Cutoff").AStr(u"File").AStr(u"Steps").data;
    const auto byPosition = Bytes().I32(0).I32(0).I32(0).data;
    const Case cases[] = {
        {"852170", 852170, byIds},
        {"852218", 852218, byNames},
    };
    for (const Case& c : cases) {
        Legacy p;
        Bytes block;
        // In these versions one text per entry follows the names, without type code or count; each
        // parameter parses its own, so Steps reads "12abc" as 12.
        block.I32(c.version).I32(3).Raw(c.ids.data(), c.ids.size()).I32(1).AStr(u"Old");
        block.AStr(u"2.5").AStr(u"name.wav").AStr(u"12abc");
        MessageCapture boxes;
        p.manager.SetCurrentPatch(2);
        EXPECT_TRUE(p.Load(block.data, true)) << c.name;
        EXPECT_EQ(boxes.Count(), 0u) << c.name;
        EXPECT_EQ(p.f->GetValue(0, 2), 2.5f) << c.name;
        EXPECT_EQ(p.t->GetValue(0, 2), CString(u"name.wav")) << c.name;
        EXPECT_EQ(p.i->GetValue(0, 2), 12) << c.name;
        EXPECT_EQ(p.manager.GetProgramName(2), CString(u"Old")) << c.name;
    }
    // 852154: matched by position along the sorted list; the bool's text is read and skipped.
    Legacy p;
    Bytes block;
    // Three zeros from byPosition and one more make four entries. The ids are all 0, so position
    // alone decides.
    block.I32(852154).I32(4).Raw(byPosition.data(), byPosition.size()).I32(0).I32(1).AStr(u"Pos");
    // The "1" belongs to Mono, third in name order. It must be consumed though it is not applied,
    // or Steps would receive it in place of "-4".
    block.AStr(u"1.5").AStr(u"x.sf2").AStr(u"1").AStr(u"-4");
    EXPECT_TRUE(p.Load(block.data, true));
    EXPECT_EQ(p.f->GetValue(), 1.5f);
    EXPECT_EQ(p.t->GetValue(), CString(u"x.sf2"));
    EXPECT_FALSE(p.b->GetValue());
    EXPECT_EQ(p.i->GetValue(), -4);
}

TEST(PatchValueBlockLegacy, OldEntryMissingIsCounted)
{
    Legacy p;
    Bytes block;
    // 99 matches no parameter, yet it has a text, "2"; Cutoff takes the "1" given for id 11.
    block.I32(852170).I32(2).I32(11).I32(99).I32(1).AStr(u"P").AStr(u"1").AStr(u"2");
    MessageCapture boxes;
    EXPECT_TRUE(p.Load(block.data, true));
    EXPECT_EQ(boxes.Last().text, u"Some parameters could not be loaded. (1 of 2)");
    EXPECT_EQ(p.f->GetValue(), 1.0f);
}

TEST(PatchValueBlockLegacy, NewEntriesOf852171And852172)
{
    // 852171: no type codes; the enumeration keeps its int16 form.
    {
        Legacy p;
        Bytes block;
        // No old entries and two new ones. Without type codes each record is read by the type of
        // the parameter its id finds: 22 is a float, 21 the enumeration.
        block.I32(852171).I32(0).I32(2).I32(22).I32(21).I32(1).AStr(u"P");
        block.I32(1).F32(6.5f);  // the float record: count, values
        block.I32(1).I16(2);     // the enumeration: count, int16 values
        MessageCapture boxes;
        EXPECT_TRUE(p.Load(block.data, true));
        EXPECT_EQ(boxes.Count(), 0u);
        EXPECT_EQ(p.g->GetValue(), 6.5f);
        EXPECT_EQ(p.e->GetValue(), 2);
    }
    // 852172: type codes; an enumeration 0 that the list lacks becomes its first value.
    {
        Legacy p;
        Bytes block;
        block.I32(852172).I32(0).I32(2).I32(21).I32(99).I32(1).AStr(u"P");
        block.I32(0).I32(1).I16(0);         // enumeration 21: code, count, value 0
        // The type code tells that two int16 values follow, so the record can be passed over
        // without knowing the parameter.
        block.I32(0).I32(2).I16(5).I16(6);  // unknown id 99, enumeration code: skipped
        MessageCapture boxes;
        EXPECT_TRUE(p.Load(block.data, false));
        EXPECT_EQ(p.e->GetValue(0, 0), 1);
        EXPECT_EQ(boxes.Last().text, u"Some parameters could not be loaded. (1 of 2)");
    }
    // 852171 with an unknown id: the read ends there with its own message.
    {
        Legacy p;
        Bytes block;
        // With no type code the size of record 99 cannot be known, so the read cannot step past
        // it. The 6.5 read before it is still applied and the load succeeds.
        block.I32(852171).I32(0).I32(2).I32(22).I32(99).I32(1).AStr(u"P");
        block.I32(1).F32(6.5f).I32(1).F32(1.0f);
        MessageCapture boxes;
        EXPECT_TRUE(p.Load(block.data, true));
        const auto messages = boxes.Messages();
        ASSERT_EQ(messages.size(), 2u);
        EXPECT_EQ(messages[0].text, u"Parameters could not be loaded (old file version)");
        EXPECT_EQ(messages[1].text, u"Some parameters could not be loaded. (1 of 2)");
        EXPECT_EQ(p.g->GetValue(), 6.5f);
    }
}

TEST(PatchValueBlockLegacy, Version852173ByHandleWithoutAutomation)
{
    Legacy p;
    p.f->SetAutomationId(0x02000005);
    Bytes block;
    // The record ends after its values. Expecting automation data here would run past the end; the
    // parameter keeps the id it had.
    block.I32(852173).I32(1).I32(1001).I32(1).AStr(u"P").I32(6).I32(1).F32(3.5f);
    EXPECT_TRUE(p.Load(block.data, true));
    EXPECT_EQ(p.f->GetValue(), 3.5f);
    EXPECT_EQ(p.f->GetAutomationId(), 0x02000005);  // this form carries none
}

TEST(PatchValueBlockLegacy, NarrowNamesAccepted)
{
    Patch p;
    Bytes block;
    // Names in one-byte characters load as well as the wide ones that a save writes, and give the
    // same text.
    block.I32(852174).I32(0).I32(1).NStr("Narrow");
    EXPECT_TRUE(p.Load(block.data, true));
    EXPECT_EQ(p.manager.GetProgramName(0), CString(u"Narrow"));
}

}  // namespace
