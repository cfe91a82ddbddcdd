// Program (fxp) and bank (fxb) files of a hosted plug-in whose programs are
// not chunks: the bytes written, loading them back, and files that do not
// fit.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "document/ParameterListFile.h"
#include "platform/win/Files.h"
#include "testkit/MessageCapture.h"
#include "testkit/TempFolder.h"
#include "tests/document/VstModuleRig.h"

namespace {

// Big-endian words and floats, as the files hold them.
struct Bytes {
    // The methods below append here and return the object itself, so a whole record is written as
    // one chain of calls.
    std::vector<uint8_t> b;
    Bytes& Word(uint32_t v)
    {
        // The most significant byte goes first: Word(7) appends 00 00 00 07. The shift count must
        // be signed, because the loop ends when it goes from 0 to -8.
        for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<uint8_t>(v >> s));
        return *this;
    }
    // The float's bit pattern is written as a word, so 0.5f (0x3F000000) appends 3F 00 00 00.
    Bytes& Float(float f) { return Word(std::bit_cast<uint32_t>(f)); }
    Bytes& Chars(const char* text, size_t field)
    {
        const size_t n = std::strlen(text);
        b.insert(b.end(), text, text + n);
        // Pads with zeros up to the field width: "One" in 28 bytes gets 25 of them. The text must
        // not be longer than the field, since the unsigned difference would wrap to a huge count.
        b.insert(b.end(), field - n, 0);
        return *this;
    }
    Bytes& Zeros(size_t n)
    {
        b.insert(b.end(), n, 0);
        return *this;
    }
    Bytes& Header(uint32_t magic, uint32_t id, uint32_t count)
    {
        // Seven words, 28 bytes. The count is the number of programs in a bank header and the
        // number of parameters in a program header.
        return Word(0x43636E4B).Word(0).Word(magic).Word(1).Word(id).Word(7).Word(count);
    }
};

constexpr uint32_t kVersion1Id = 0x566E4831;  // 'VnH1'
constexpr uint32_t kMainId = 0x566E4870;      // 'VnHp'

// One hosted plug-in inside a project, with a temporary folder for its files. The folder is
// declared first, so it is destroyed after the project.
struct Files {
    explicit Files(const std::string& file)
    {
        vst = vst_test::MakeModule(file);
        // The module joins the project tree before it is attached.
        b.Root()->InsertChild(vst);
        vst->Attach(false);
    }
    CString Name(const char* name) const { return CString::FromUtf8((folder / name).generic_string()); }
    std::vector<uint8_t> Read(const char* name) const { return *vn::win::ReadWholeFile(folder / name); }
    void Write(const char* name, const std::vector<uint8_t>& bytes) const
    {
        // A failed assertion returns from this helper only; the calling test records the failure
        // and goes on.
        ASSERT_TRUE(vn::win::WriteWholeFile(folder / name, bytes));
    }
    LoadedVstPlugin& Plugin() { return vst->Plugin(); }

    vn::testkit::TempFolder folder;
    vn::testkit::ProjectBuilder b;
    Ctl_VST_Plugin* vst = nullptr;
};

TEST(VstProgramFiles, ABankOfThreeProgramsOfTwoParameters)
{
    Files f(hosted_probe::kVersion1);
    // A long name, then a short one over it: the field keeps what the
    // longer name left after the short one's zero.
    f.Plugin().SetProgram(1);
    f.Plugin().SetProgramName(CString(u"Longer name"));
    f.Plugin().SetProgram(2);
    f.Plugin().SetProgramName(CString(u"Ab"));
    f.Plugin().SetProgram(0);
    f.vst->SaveProgramFile(false, f.Name("bank.fxb"));
    const std::vector<uint8_t> file = f.Read("bank.fxb");
    // The bank header takes 28 + 128 = 156 bytes. Each program takes 28 of header, 28 of name and
    // 2 * 4 of values, 64 in all, so 156 + 3 * 64 = 348.
    ASSERT_EQ(file.size(), 348u);

    Bytes want;
    want.Header(0x4678426B, kVersion1Id, 3).Zeros(128);
    // Only names were changed above, so the values are those the plug-in starts with; the second
    // one differs per program and shows that each record holds its own program.
    want.Header(0x4678436B, kVersion1Id, 2).Chars("One", 28).Float(0.5f).Float(0.0f);
    want.Header(0x4678436B, kVersion1Id, 2).Chars("Longer name", 28).Float(0.5f).Float(0.1f);
    want.Header(0x4678436B, kVersion1Id, 2).Chars("Ab", 28).Float(0.5f).Float(0.2f);
    // The third record's name field starts at 156 + 2 * 64 + 28 = 312. "Ab" and its zero cover
    // offsets 0 to 2, so the older text shows from offset 3 on.
    want.b[156 + 2 * 64 + 28 + 3] = 'g';  // "Ab\0" over "Longer name"
    for (int i = 4; i < 11; ++i) want.b[156 + 2 * 64 + 28 + i] = static_cast<uint8_t>("Longer name"[i]);
    EXPECT_EQ(file, want.b);
    // Writing the bank must leave the program that was current before it selected.
    EXPECT_EQ(f.Plugin().GetProgram(), 0);
}

TEST(VstProgramFiles, AProgramFileIsOneRecordAndItsNameIsCut)
{
    Files f(hosted_probe::kMain);
    // 40 bytes of name: the field keeps 27 and the zero.
    f.vst->SetProgramName(CString(u"A program name of forty bytes in length"));
    // The name has no extension here; the file is read back below as one.fxp.
    f.vst->SaveProgramFile(true, f.Name("one"));
    const std::vector<uint8_t> file = f.Read("one.fxp");
    // 28 bytes of header and 28 of name, then three floats: 68 bytes.
    ASSERT_EQ(file.size(), 56u + 4u * 3u);
    EXPECT_EQ(std::string(file.begin() + 8, file.begin() + 12), "FxCk");
    // The string stops at the first zero, which must be byte 28 + 27 = 55, the last of the name
    // field.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.data() + 28)), "A program name of forty byt");
    EXPECT_EQ(file[55], 0);
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 56, file.begin() + 60), Bytes{}.Float(0.5f).b);
}

TEST(VstProgramFiles, ABankSavedLoadsIntoAFreshInstance)
{
    Files from(hosted_probe::kMain);
    for (int p = 0; p < 3; ++p) {
        from.Plugin().SetProgram(p);
        // Multiples of 1/8 are exact as floats, so the values can be compared with EXPECT_EQ. They
        // differ between programs, so a record loaded into the wrong program would show.
        for (int i = 0; i < 3; ++i) from.Plugin().SetParameter(i, 0.125f * static_cast<float>(p + i + 1));
        from.Plugin().SetProgramName(CString::FromUtf8("Saved " + std::to_string(p)));
    }
    from.Plugin().SetProgram(1);
    from.vst->SaveProgramFile(false, from.Name("all.fxb"));

    Files into(hosted_probe::kMain);
    // The bank was saved with program 1 current. Selecting 2 here shows that loading keeps the
    // receiver's own selection.
    into.Plugin().SetProgram(2);
    into.vst->LoadProgramFile(false, from.Name("all.fxb"));
    // Checked before the loop, which selects programs itself.
    EXPECT_EQ(into.Plugin().GetProgram(), 2);
    for (int p = 0; p < 3; ++p) {
        into.Plugin().SetProgram(p);
        from.Plugin().SetProgram(p);
        EXPECT_EQ(into.Plugin().GetProgramName().ToUtf8(), "Saved " + std::to_string(p));
        for (int i = 0; i < 3; ++i) EXPECT_EQ(into.Plugin().GetParameter(i), from.Plugin().GetParameter(i));
    }
}

// The cases share one plug-in and one message counter, so each starts from the values and the
// count that the case before it left.
TEST(VstProgramFiles, FilesThatDoNotFitLoadWhatTheyCan)
{
    Files f(hosted_probe::kVersion1);  // 3 programs of 2 parameters, on program 1
    auto program = [](uint32_t id, const char* name, std::vector<float> values) {
        Bytes r;
        // The count comes from the list, so a record can claim more parameters than the plug-in
        // has.
        r.Header(0x4678436B, id, static_cast<uint32_t>(values.size())).Chars(name, 28);
        for (float v : values) r.Float(v);
        return r.b;
    };
    // The header says three programs whatever records are joined after it.
    auto bank = [](uint32_t id) { return Bytes{}.Header(0x4678426B, id, 3).Zeros(128).b; };
    auto join = [](std::vector<std::vector<uint8_t>> parts) {
        std::vector<uint8_t> all;
        for (auto& p : parts) all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    auto values = [&f](int p) {
        // Reading selects the program and leaves it selected, which is why the cases below select
        // one again before they load.
        f.Plugin().SetProgram(p);
        return std::vector<float>{f.Plugin().GetParameter(0), f.Plugin().GetParameter(1)};
    };
    vn::testkit::MessageCapture boxes;

    // Extra values are read and not applied: the next record still loads.
    f.Write("extra.fxb", join({bank(kVersion1Id), program(kVersion1Id, "A", {0.1f, 0.2f, 0.9f, 0.9f}),
                               program(kVersion1Id, "B", {0.3f, 0.4f}), program(kVersion1Id, "C", {0.5f, 0.6f})}));
    f.vst->LoadProgramFile(false, f.Name("extra.fxb"));
    // Record A holds four values, 8 bytes more than two would take. A reader that stopped after
    // two would look for B's header too early.
    EXPECT_EQ(values(1), (std::vector<float>{0.3f, 0.4f}));
    EXPECT_EQ(values(2), (std::vector<float>{0.5f, 0.6f}));
    EXPECT_EQ(f.vst->GetProgramNameIndexed(1).str(), u"B");
    EXPECT_EQ(boxes.Count(), 0u);

    // Another plug-in's bank: said once, nothing loaded.
    f.Plugin().SetProgram(1);
    f.Write("other.fxb", join({bank(kMainId), program(kMainId, "X", {0.9f, 0.9f}), program(kMainId, "Y", {0.9f, 0.9f}),
                               program(kMainId, "Z", {0.9f, 0.9f})}));
    f.vst->LoadProgramFile(false, f.Name("other.fxb"));
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, u"This file not compatible\n");
    EXPECT_EQ(boxes.Last().type, vn::win::MB_OK);
    // Still the values and name that extra.fxb gave program 0.
    EXPECT_EQ(values(0), (std::vector<float>{0.1f, 0.2f}));
    EXPECT_EQ(f.vst->GetProgramNameIndexed(0).str(), u"A");

    // A bank that ends inside its second record: the first loads, nothing
    // after the end, and the program that was current is selected again.
    f.Plugin().SetProgram(2);
    std::vector<uint8_t> cut =
        join({bank(kVersion1Id), program(kVersion1Id, "P", {0.7f, 0.8f}), program(kVersion1Id, "Q", {0.05f, 0.06f})});
    // Takes away half of Q's last float. Its first value is still complete, and the third record
    // that the header promises is missing altogether.
    cut.resize(cut.size() - 2);
    f.Write("cut.fxb", cut);
    f.vst->LoadProgramFile(false, f.Name("cut.fxb"));
    EXPECT_EQ(f.Plugin().GetProgram(), 2);
    EXPECT_EQ(values(0), (std::vector<float>{0.7f, 0.8f}));
    // The complete value is applied, while the cut one leaves the 0.4 loaded from extra.fxb.
    EXPECT_EQ(values(1)[0], 0.05f);
    EXPECT_EQ(values(1)[1], 0.4f);
    EXPECT_EQ(values(2), (std::vector<float>{0.5f, 0.6f}));
    // The count is still that of the refused bank: a file that ends early shows no message.
    EXPECT_EQ(boxes.Count(), 1u);
}

}  // namespace
