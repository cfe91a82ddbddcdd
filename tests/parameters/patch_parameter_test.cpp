/*
 * Drives GUI-side parameters through their raw field interface and checks the three effects a
 * write can have: the stored value, the messages queued for the audio side and the changes told to
 * a client. A fixture joins a manager to a test host, whose queue is drained, and to a client that
 * records changes. Tests drain and clear both after the setup, so that what follows belongs to the
 * step under test. Messages also go the other way: built by hand, they are fed to a parameter as
 * if the audio side had sent them.
 */
#include "PatchTestHost.h"

#include "engine/FourCharCode.h"
#include "parameters/DialogService.h"
#include "parameters/PatchParameter.h"
#include "registry/ParameterDescriptionRecord.h"
#include "testkit/EngineHarness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>

namespace {

// An invented address that serves as the module's identity. It points to no object, so nothing may
// read through it.
CUG* const kModule = reinterpret_cast<CUG*>(0x1000);

// Services and client are set before a parameter is made, so creation already runs against the
// test host. The host is declared before the manager and thus outlives it.
struct Fixture {
    Fixture()
    {
        manager.SetServices(&host);
        manager.RegisterClient(&client);
    }
    PatchParameter_base* Make(int32_t datatype, int32_t flags = 0x1000000, int32_t id = 0, const char16_t* list = u"",
                              const char16_t* def = u"0")
    {
        ParameterDescriptionRecord record;
        record.parameterId = id;
        record.flags = flags;
        record.name = u"Cutoff";
        record.datatype = datatype;
        record.enumList = list;
        record.defaultText = def;
        return manager.CreateParameter(kModule, &record);
    }
    PatchTestHost host;
    CPatchManager manager;
    RecordingClient client;
};

// The bytes of v as they lie in memory, for plain values without pointers.
template <typename T>
std::vector<uint8_t> Raw(const T& v)
{
    return Bytes().Raw(&v, sizeof v).data;
}

TEST(PatchParameterMessages, EqualValueTwiceSendsOnePpc)
{
    Fixture f;
    PatchParameter_base* p = f.Make(DT_FLOAT);
    ASSERT_NE(p, nullptr);
    f.host.Drain();
    f.client.changes.clear();
    const float v = 2.5f;
    p->SetField(FT_VALUE, &v, 4, 0, -1);
    // The second write finds the same value stored and stops there, before message and
    // announcement.
    p->SetField(FT_VALUE, &v, 4, 0, -1);
    const auto messages = f.host.Drain();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].handle, p->GetHandle());
    EXPECT_EQ(messages[0].id, MakeFourCC("ppc"));
    // A flag byte, the program as 32 bits and the value: 1 + 4 + 4 = 9 bytes. There is no voice,
    // since the parameter isn't polyphonic.
    EXPECT_EQ(messages[0].payload, Bytes().U8(0).I32(0).F32(2.5f).data);
    EXPECT_EQ(f.client.Count(FT_NORMALIZED), 1);
    EXPECT_EQ(f.client.Count(FT_VALUE), 1);
}

// Plain values follow the program directly. Text and blobs put their size in bytes first, so the
// two characters of "ab" give 4, and a polyphonic parameter puts its voice first.
TEST(PatchParameterMessages, PpcLayoutByKind)
{
    struct Case {
        const char* name;
        int32_t datatype;
        int32_t flags;
        std::vector<uint8_t> value;
        std::vector<uint8_t> expected;  // after the bulk flag and patch
    };
    const std::u16string text = u"ab";
    const Case cases[] = {
        {"bool", DT_BOOL, 0x1000000, {1}, {1}},
        {"int", DT_INT, 0x1000000, Raw(int32_t{-3}), Raw(int32_t{-3})},
        {"enum", DT_ENUM, 0x1000000, Raw(int32_t{2}), Raw(int32_t{2})},
        {"text", DT_STRING, 0x1000000, Bytes().Units(text).data, Bytes().I32(4).Units(text).data},
        {"blob", DT_BLOB, 0x1000000, {9, 8, 7}, Bytes().I32(3).U8(9).U8(8).U8(7).data},
        {"poly float", DT_FLOAT, 0x1400000, Raw(1.0f), Bytes().I32(5).F32(1.0f).data},
    };
    for (const Case& c : cases) {
        Fixture f;
        PatchParameter_base* p = f.Make(c.datatype, c.flags);
        ASSERT_NE(p, nullptr) << c.name;
        // Program 3 is made current, so the -1 in the write has to come out as 3 in the message.
        // The drain then removes whatever the program change itself has sent.
        f.manager.SetCurrentPatch(3);
        f.host.Drain();
        const int32_t voice = (c.flags & 0x400000) ? 5 : 0;
        p->SetField(FT_VALUE, c.value.data(), static_cast<int32_t>(c.value.size()), voice, -1);
        const auto messages = f.host.Drain();
        ASSERT_EQ(messages.size(), 1u) << c.name;
        Bytes expected;
        expected.U8(0).I32(3).Raw(c.expected.data(), c.expected.size());
        EXPECT_EQ(messages[0].payload, expected.data) << c.name;
    }
}

TEST(PatchParameterMessages, LearnMenuSendsCcid)
{
    Fixture f;
    PatchParameter_base* p = f.Make(DT_FLOAT);
    f.host.Drain();
    // Learn and unlearn share one message and differ in its number: -2 asks the audio side to
    // learn, -1 clears the assignment.
    for (int32_t item : {MENU_LEARN, MENU_UNLEARN}) {
        p->SetField(FT_MENU_SELECTION, &item, 4, 0, -1);
        const auto messages = f.host.Drain();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].id, MakeFourCC("CCID"));
        EXPECT_EQ(messages[0].payload, Raw(item == MENU_LEARN ? int32_t{-2} : int32_t{-1}));
    }
    // "Edit..." opens the dialog; the headless service answers Cancel and nothing changes.
    const int32_t edit = MENU_EDIT;
    p->SetField(FT_MENU_SELECTION, &edit, 4, 0, -1);
    EXPECT_TRUE(f.host.Drain().empty());
    EXPECT_EQ(p->GetAutomationId(), -1);
}

TEST(PatchParameterMessages, SysexAndMeta)
{
    Fixture f;
    PatchParameter_base* fl = f.Make(DT_FLOAT, 0x1000000, 0);
    PatchParameter_base* en = f.Make(DT_ENUM, 0x1000000, 1, u"A,B");
    PatchParameter_base* in = f.Make(DT_INT, 0x1000000, 2);
    f.host.Drain();

    const std::u16string sysex = u"F0 7F F7";
    fl->SetField(FT_AUTOMATION_SYSEX, sysex.data(), static_cast<int32_t>(sysex.size() * 2), 0, -1);
    const float maximum = 5.0f;
    // The message carries both limits although one was written: the minimum of 0 as it stood and
    // the new maximum of 5.
    fl->SetField(FT_RANGE_MAXIMUM, &maximum, 4, 0, -1);
    const std::u16string list = u"x,y";
    en->SetField(FT_ENUM_LIST, list.data(), 6, 0, -1);
    const int32_t imax = 3;
    in->SetField(FT_RANGE_MAXIMUM, &imax, 4, 0, -1);  // integer ranges send no "meta"

    const auto m = f.host.Drain();
    // Four writes give three messages, in the order of the writes.
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[0].id, MakeFourCC("CCSX"));
    EXPECT_EQ(m[0].payload, Bytes().QStr(sysex).data);
    EXPECT_EQ(m[1].id, MakeFourCC("meta"));
    EXPECT_EQ(m[1].payload, Bytes().F32(0.0f).F32(5.0f).data);
    EXPECT_EQ(m[2].id, MakeFourCC("meta"));
    EXPECT_EQ(m[2].payload.size(), 10u);  // 4 + 2 x 3 characters
    EXPECT_EQ(m[2].payload, Bytes().QStr(list).data);
    EXPECT_EQ(m[2].handle, en->GetHandle());
}

TEST(PatchParameterMessages, NothingIsSentWithoutAudioSide)
{
    Fixture f;
    f.host.running = false;
    PatchParameter_base* p = f.Make(DT_FLOAT);
    const float v = 1.0f;
    p->SetField(FT_VALUE, &v, 4, 0, -1);
    // The audio side is back before the queue is read, so an empty queue shows that the message
    // was dropped and not held for later. The value itself was stored all the same.
    f.host.running = true;
    EXPECT_TRUE(f.host.Drain().empty());
    EXPECT_EQ(static_cast<PatchParameter_float*>(p)->GetValue(), 1.0f);
}

// A message as the audio twin sends it, fed to the parameter through a queue.
void Deliver(PatchParameter_base* p, const char* id, const std::vector<uint8_t>& payload)
{
    DeliverGuiMessage({p->GetHandle(), MakeFourCC(id), payload}, *p);
}

// The audio side has learned the controller and reports it. The parameter stores it and tells its
// clients, but sends no CCID back, as that would return to the sender what it already knows.
TEST(PatchParameterMessages, LernStoresAndAnnouncesWithoutCcid)
{
    Fixture f;
    PatchParameter_base* p = f.Make(DT_FLOAT);
    f.host.Drain();
    f.client.changes.clear();
    Deliver(p, "lern", Raw(int32_t{0x02000040}));
    EXPECT_EQ(p->GetAutomationId(), 0x02000040);
    EXPECT_EQ(f.client.Count(FT_AUTOMATION), 1);
    EXPECT_TRUE(f.host.Drain().empty());
}

TEST(PatchParameterMessages, PpcFromAudioStoresSilently)
{
    Fixture f;
    auto* p = static_cast<PatchParameter_float*>(f.Make(DT_FLOAT, 0x1400000));
    f.host.Drain();
    // The entry is for program 7. With program 0 current it is stored without a word to the
    // client; with 7 current the client is told. The values differ, 3 and then 10, so the second
    // pass is a real change.
    for (int32_t current : {0, 7}) {
        f.manager.SetCurrentPatch(current);
        f.host.Drain();
        f.client.changes.clear();
        const float v = 3.0f + static_cast<float>(current);
        // After the flag byte come voice 3, program 7 and the value; -1 in place of a further
        // voice ends the list.
        Deliver(p, "ppc", Bytes().U8(1).I32(3).I32(7).F32(v).I32(-1).data);
        EXPECT_EQ(p->GetValue(3, 7), v);
        EXPECT_TRUE(f.host.Drain().empty());
        EXPECT_EQ(f.client.Count(FT_VALUE), current == 7 ? 1 : 0);
    }
    // Damaged entries: a voice outside the rows changes nothing; a short message ends the read.
    Deliver(p, "ppc", Bytes().U8(0).I32(300).I32(7).F32(1.0f).I32(-1).data);
    Deliver(p, "ppc", Bytes().U8(0).I32(4).data);
    // The short message named voice 4 and ended before its program and value, so that voice still
    // holds 0.
    EXPECT_EQ(p->GetValue(4, 7), 0.0f);
}

TEST(PatchParameterMessages, VariableSizeFromAudioBounded)
{
    Fixture f;
    auto* p = static_cast<PatchParameter_blob*>(f.Make(DT_BLOB));
    // Entries from the audio side name a voice even for a parameter that isn't polyphonic, unlike
    // those sent to it. So the three numbers are voice 0, program 0 and size 2, followed by the
    // two bytes.
    Deliver(p, "ppc", Bytes().U8(0).I32(0).I32(0).I32(2).U8(5).U8(6).I32(-1).data);
    EXPECT_EQ(p->GetValue(), MpBlob(2, "\x05\x06"));
    // A size larger than the message: nothing stored.
    Deliver(p, "ppc", Bytes().U8(0).I32(0).I32(0).I32(1000000).U8(5).I32(-1).data);
    // A negative size is turned down as well, and the blob stored first is still there after both
    // attempts.
    Deliver(p, "ppc", Bytes().U8(0).I32(0).I32(0).I32(-4).I32(-1).data);
    EXPECT_EQ(p->GetValue(), MpBlob(2, "\x05\x06"));
}

TEST(PatchParameterFields, NormalizedByType)
{
    Fixture f;
    auto* i = static_cast<PatchParameter_int*>(f.Make(DT_INT, 0x1000000, 0));
    i->GetMetaData().SetRange(0, 3);
    i->SetNormalized(0.5f);
    // Half of the range 0 to 3 is 1.5, which is cut down to 1 and not rounded to 2.
    EXPECT_EQ(i->GetValue(), 1);
    auto* b = static_cast<PatchParameter_bool*>(f.Make(DT_BOOL, 0x1000000, 1));
    b->SetNormalized(0.5f);
    EXPECT_TRUE(b->GetValue());
    EXPECT_EQ(b->GetDisplayText(), CString(u"true"));
    auto* fl = static_cast<PatchParameter_float*>(f.Make(DT_FLOAT, 0x1000000, 2));
    // The value lies above the range, so the normalized form stops at 1; the -1 below stops at 0
    // in the same way.
    fl->SetValue(20.0f);
    EXPECT_EQ(fl->GetNormalized(), 1.0f);
    fl->SetValue(-1.0f);
    EXPECT_EQ(fl->GetNormalized(), 0.0f);
    auto* e = static_cast<PatchParameter_enum*>(f.Make(DT_ENUM, 0x1000000, 3, u"Off=1,On=2"));
    // The top of the normalized range picks the last entry and stores its number from the list, 2,
    // not its position.
    e->SetNormalized(1.0f);
    EXPECT_EQ(e->GetValue(), 2);
    EXPECT_EQ(e->GetDisplayText(), CString(u"On"));
}

TEST(PatchParameterFields, RawFieldsAndSizes)
{
    Fixture f;
    PatchParameter_base* fl = f.Make(DT_FLOAT, 0x1000000, 0);
    PatchParameter_base* tx = f.Make(DT_STRING, 0x1000000, 1);
    PatchParameter_base* bl = f.Make(DT_BLOB, 0x1000000, 2);
    // 50 bytes are 25 characters of two bytes each. Text and blob parameters offer no menu items,
    // hence 0.
    EXPECT_EQ(fl->GetFieldSize(FT_MENU_ITEMS, 0, -1), 50);
    EXPECT_EQ(tx->GetFieldSize(FT_MENU_ITEMS, 0, -1), 0);
    EXPECT_EQ(bl->GetFieldSize(FT_MENU_ITEMS, 0, -1), 0);

    struct Case {
        int32_t field;
        int32_t datatype;
        int32_t size;
    };
    const Case cases[] = {
        {FT_VALUE, DT_FLOAT, 4},        {FT_MENU_SELECTION, DT_INT, 4},  {FT_IGNORE_PROGRAM_CHANGE, DT_BOOL, 1},
        {FT_PRIVATE, DT_BOOL, 1},       {FT_AUTOMATION, DT_INT, 4},      {FT_NORMALIZED, DT_FLOAT, 4},
        {FT_HOST_OWNED, DT_BOOL, 1},    {FT_RANGE_MINIMUM, DT_FLOAT, 4}, {FT_ENUM_LIST, -1, 0},
        {FT_SHORT_NAME, DT_STRING, 12}, {FT_DEFAULT, DT_FLOAT, 4},
    };
    for (const Case& c : cases) {
        // Both start at 99, a number no case expects, so a call that leaves its result untouched
        // fails.
        int32_t type = 99, size = 99;
        fl->GetFieldType(c.field, type);
        EXPECT_EQ(type, c.datatype) << c.field;
        fl->GetFieldSize(c.field, 0, size);
        EXPECT_EQ(size, c.size) << c.field;
    }
    void* data = nullptr;
    int32_t size = 0;
    fl->GetFieldRaw(FT_MENU_SELECTION, 0, data, size);
    ASSERT_EQ(size, 4);
    int32_t selection = 0;
    std::memcpy(&selection, data, 4);
    EXPECT_EQ(selection, -1);
    std::free(data);
    fl->GetFieldRaw(FT_PATH, 0, data, size);
    // The size is in bytes, so it is halved to count characters. The path ends in the parameter's
    // own name.
    EXPECT_EQ(std::u16string(static_cast<char16_t*>(data), static_cast<size_t>(size / 2)), u"/Top/Osc/Cutoff");
    std::free(data);

    // Fields that cannot be written, and writes too short for the field, change nothing.
    f.client.changes.clear();
    const uint8_t one = 1;
    fl->SetField(FT_PATH, u"x", 2, 0, -1);
    fl->SetField(FT_HOST_OWNED, &one, 1, 0, -1);
    // One byte is offered for a float of four. Taking it would read past the end of one, so the
    // size has to be checked before the bytes are used.
    fl->SetField(FT_VALUE, &one, 1, 0, -1);
    fl->SetField(FT_AUTOMATION, &one, 1, 0, -1);
    EXPECT_TRUE(f.client.changes.empty());
}

TEST(PatchParameterFields, OutsideRowsChangesNothing)
{
    Fixture f;
    PatchParameter_base* p = f.Make(DT_FLOAT, 0x1000002);  // ignores program change: 1 patch
    EXPECT_EQ(p->GetPatchCount(), 1);
    f.host.Drain();
    f.client.changes.clear();
    const float v = 1.0f;
    // Two different limits: program 5 is past the single one kept, and voice 9 is past the voices
    // of a parameter that isn't polyphonic. Neither write is moved to a valid place.
    p->SetField(FT_VALUE, &v, 4, 0, 5);
    p->SetField(FT_VALUE, &v, 4, 9, -1);
    EXPECT_TRUE(f.host.Drain().empty());
    EXPECT_TRUE(f.client.changes.empty());
}

TEST(PatchParameterFields, ChangeToOtherPatchIsSentNotAnnounced)
{
    Fixture f;
    PatchParameter_base* p = f.Make(DT_FLOAT);
    f.host.Drain();
    f.client.changes.clear();
    const float v = 4.0f;
    // Program 9 isn't current, so clients, which follow the current program, hear nothing, while
    // the audio side needs the value for later.
    p->SetField(FT_VALUE, &v, 4, 0, 9);
    EXPECT_EQ(f.host.Drain().size(), 1u);
    EXPECT_TRUE(f.client.changes.empty());
}

TEST(PatchParameterFields, IgnoreProgramChangeResizesRows)
{
    Fixture f;
    auto* p = static_cast<PatchParameter_float*>(f.Make(DT_FLOAT));
    EXPECT_EQ(p->GetPatchCount(), 128);
    f.manager.SetCurrentPatch(4);
    // Written to program 0 while 4 is current, which shows below that shrinking keeps the first
    // program and not the current one.
    p->SetValue(6.0f, 0, 0);
    const uint8_t on = 1;
    p->SetField(FT_IGNORE_PROGRAM_CHANGE, &on, 1, 0, -1);
    EXPECT_EQ(p->GetPatchCount(), 1);
    EXPECT_EQ(p->GetValue(), 6.0f);  // patch 0 is kept
    const uint8_t off = 0;
    p->SetField(FT_IGNORE_PROGRAM_CHANGE, &off, 1, 0, -1);
    EXPECT_EQ(p->GetPatchCount(), 128);
    // Growing back fills the new programs with the value that was kept, so program 100 reads 6
    // too.
    EXPECT_EQ(p->GetValue(0, 100), 6.0f);
}

TEST(PatchParameterFields, CopyPatchSendsEachProgram)
{
    Fixture f;
    auto* p = static_cast<PatchParameter_float*>(f.Make(DT_FLOAT));
    p->SetValue(1.25f);
    f.host.Drain();
    // Both ends are included: 10, 11 and 12 take the current program's value, and each sends a
    // message of its own.
    f.manager.CopyPatch(10, 12);
    EXPECT_EQ(f.host.Drain().size(), 3u);
    EXPECT_EQ(p->GetValue(0, 11), 1.25f);
}

}  // namespace

namespace {

TEST(PatchParameterFields, NaNNormalizedChangesNothingAndOutOfRangeIsClamped)
{
    // The audio side follows the same rule (NormalizedValue.h).
    Fixture f;
    auto* i = static_cast<PatchParameter_int*>(f.Make(DT_INT, 0x1000000, 0));
    auto* e = static_cast<PatchParameter_enum*>(f.Make(DT_ENUM, 0x1000000, 1, u"a=4,b=5"));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float above = 7.0f;
    // 7 is brought down to 1, the top of the range. The integer's result is read into top and not
    // written out, so the check holds whatever the default range is.
    i->SetField(FT_NORMALIZED, &above, 4, 0, -1);
    e->SetField(FT_NORMALIZED, &above, 4, 0, -1);
    const int32_t top = i->GetValue();
    EXPECT_EQ(i->GetNormalized(), 1.0f);
    EXPECT_EQ(e->GetValue(), 5);
    i->SetField(FT_NORMALIZED, &nan, 4, 0, -1);
    e->SetField(FT_NORMALIZED, &nan, 4, 0, -1);
    EXPECT_EQ(i->GetValue(), top);
    EXPECT_EQ(e->GetValue(), 5);
    auto* program = f.manager.GetHostParameter(CString(u"Program"), true);
    // The host parameter for the program follows the same rule, so the current program stays at 0.
    program->SetNormalized(nan);
    EXPECT_EQ(f.manager.GetCurrentPatch(), 0);
    // A float parameter stores the NaN; writing it again is no change (same bits).
    auto* fl = static_cast<PatchParameter_float*>(f.Make(DT_FLOAT, 0x1000000, 2));
    f.host.Drain();
    fl->SetValue(nan);
    // NaN is not equal to itself, so a comparison with == would take each repeated write for a
    // change and send it again. Comparing the bits avoids this.
    fl->SetValue(nan);
    EXPECT_EQ(f.host.Drain().size(), 1u);
}

}  // namespace

namespace {

TEST(PatchParameterFields, NormalizedWriteAnnouncesOnceAndOnlyOnChange)
{
    Fixture f;
    PatchParameter_base* p = f.Make(DT_FLOAT);
    f.client.changes.clear();
    const float half = 0.5f;
    p->SetField(FT_NORMALIZED, &half, 4, 0, -1);
    EXPECT_EQ(f.client.Count(FT_VALUE), 1);
    // Half of the default range, 0 to 10, is 5. The write goes in by the normalized field and the
    // client hears of the value once.
    EXPECT_EQ(static_cast<PatchParameter_float*>(p)->GetValue(), 5.0f);
    f.client.changes.clear();
    // The same position gives 5 again, which is already stored, so nothing is announced.
    p->SetNormalized(0.5f);
    EXPECT_EQ(f.client.Count(FT_VALUE), 0);
}

}  // namespace
