// The document-level record of a project archive, read at each file version
// where a row starts or stops. Fixtures are written row by row from explicit
// row lists, independent of the reader's version gates.

#include "document/CVarnolaDocBase.h"

#include "document/CContainer.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CException.h"
#include "platform/mfc/CMemFile.h"
#include "registry/imbedded_file.h"
#include "testkit/MessageCapture.h"
#include "testkit/SampleDocumentSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

// An embedded file that notes the file version its reader sees. (Outside the
// unnamed namespace, so that its unused archive operator draws no warning.)
class VersionProbeFile : public imbedded_file {
    DECLARE_SERIAL(VersionProbeFile)

public:
    // Only loading records the version, so RecordBytes, which stores a probe, leaves seen
    // untouched.
    void Serialize(CArchive& ar) override
    {
        if (ar.IsLoading()) seen = GetProjectFileVersion();
        imbedded_file::Serialize(ar);
    }
    // Static because the archive creates its own object while reading and the test never holds
    // that one. The version loop resets it to 0 before each read.
    static inline int32_t seen = 0;
};
IMPLEMENT_SERIAL(VersionProbeFile, imbedded_file, 1)

namespace {

// Written straight after the record. A reader that takes one field too many or too few then reads
// some other value here, or runs out of bytes.
constexpr int32_t kSentinel = 0x5EED5EED;

// Done during static initialisation, before any test runs, so that the archive can turn the class
// name stored in row 2 back into a VersionProbeFile.
const bool kProbeRegistered = AfxRegisterClass(RUNTIME_CLASS(VersionProbeFile));

// Rows of the document record, numbered from the file version as row 1.
std::vector<uint8_t> RecordBytes(int32_t version, const std::set<int>& rows)
{
    // Declared outside the block so that it outlives the archive, which must be closed before the
    // bytes are taken.
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        auto has = [&](int row) { return rows.count(row) != 0; };
        ar << version;
        if (has(2)) {
            VersionProbeFile probe;
            // Row 2 is a list: a count, then that many objects.
            ar.WriteCount(1);
            ar.WriteObject(&probe);
        }
        if (has(3)) ar << CString(u"obsolete 3");
        if (has(4)) {
            // Row 4 is a raw block with no length in front, so a reader can pass it only by
            // knowing that it is 180 bytes long.
            const std::vector<uint8_t> blocks(180, 0xEE);
            ar.Write(blocks.data(), static_cast<unsigned>(blocks.size()));
        }
        // Row 5 is written without asking has(), as are rows 1 and 24. The row sets list those
        // three only to be complete.
        ar << CString(u"Project");
        if (has(6)) ar << int32_t{1};
        if (has(7)) ar << int32_t{0};  // option B stored false: its default is true
        if (has(8)) ar << int32_t{0x0BADF00D};
        if (has(9)) ar << int32_t{-1};
        if (has(10)) ar << CString(u"abcd");
        if (has(11)) ar << CString(u"C text");
        if (has(12)) ar << int32_t{7};
        if (has(13)) ar << CString(u"About");
        if (has(14)) ar << int32_t{0};  // can-mono stored false: its default is true
        if (has(15)) ar << int32_t{640} << int32_t{480};
        if (has(16)) ar << int32_t{9};
        if (has(17)) ar << int32_t{33};
        if (has(18)) ar << CString(u"Vendor");
        if (has(19)) ar << CString(u"D text");
        if (has(20)) ar << CString(u"obsolete 20");
        if (has(21)) ar << CString(u"Product");
        if (has(22)) ar << int32_t{0};
        // The one single-byte row. Reading it as a 32-bit value would swallow three bytes of the
        // object that follows.
        if (has(23)) ar << uint8_t{0x5A};
        ar.WriteObject(nullptr);  // row 24: the root container
        if (has(25)) ar << CString(u"obsolete 25");
        if (has(26)) ar.WriteObject(nullptr);  // no module type records
        ar << kSentinel;
        ar.Close();
    }
    return file.GetBytes();
}

// Holds copies, because the document is gone when ReadRecord returns. The sentinel stays 0 if the
// record was refused.
struct ReadResult {
    bool answer = false;
    DocumentSettings settings;
    int32_t sentinel = 0;
};

// Takes the bytes by value because CMemFile works directly on this buffer, which must stay alive
// and writable while the archive reads. Exceptions from the reader pass through to the test.
ReadResult ReadRecord(std::vector<uint8_t> bytes)
{
    CMemFile file(bytes.data(), static_cast<unsigned>(bytes.size()), 0);
    CArchive ar(&file, CArchive::load, 4096);
    CVarnolaDocBase doc(nullptr);
    CContainer* root = nullptr;
    ReadResult result;
    result.answer = doc.Serialize(ar, root, false);
    result.settings = doc.Settings();
    // Only an accepted record leaves the archive at the sentinel; a refused one stops earlier.
    if (result.answer) ar >> result.sentinel;
    // The caller owns the root container. The fixtures store a null object there, and deleting
    // null does nothing.
    delete root;
    return result;
}

struct VersionCase {
    int32_t version;
    std::set<int> rows;
};

const std::set<int> kBase = {1, 5, 24};

// The set comes in by value, so the named base sets stay unchanged. Removal follows insertion, so
// a row given in both lists ends up absent.
std::set<int> With(std::set<int> rows, std::initializer_list<int> more, std::initializer_list<int> less = {})
{
    rows.insert(more);
    for (int r : less) rows.erase(r);
    return rows;
}

// These sets build on one another and are initialised from top to bottom, so each must stay below
// the one it starts from. This one is {1, 5, 6, 8, 9, 24}.
const std::set<int> k55 = With(kBase, {6, 8, 9});
const std::set<int> k69 = With(k55, {10, 11, 12, 13, 14, 15, 16, 17, 20, 21, 22});
const std::set<int> k94399 = With(k69, {2, 18, 19});

// Many entries sit on both sides of a step: 94399 still has row 20 and 94400 does not; 95272 lacks
// row 23 and 95273 has it. Other tests use index 17 and the last entry, so adding or moving
// entries affects them.
const VersionCase kVersions[] = {
    {8, kBase},
    {9, With(kBase, {6})},
    {12, With(kBase, {6, 25})},
    {30, With(kBase, {3, 4, 6, 8})},
    {45, With(kBase, {3, 4, 6, 8, 9})},
    {50, k55},
    {55, k55},
    {56, With(k55, {10, 22})},
    {57, With(k55, {10, 15, 22})},
    {58, With(k55, {10, 12, 13, 15, 22})},
    {62, With(k55, {10, 11, 12, 13, 15, 22})},
    {64, With(k55, {10, 11, 12, 13, 14, 15, 22})},
    {69, k69},
    {71, With(k69, {18})},
    {83, With(k69, {2, 18})},
    {86, k94399},
    {94399, k94399},
    {94400, With(k94399, {}, {20})},
    {94960, With(k94399, {}, {8, 20})},
    {95272, With(k94399, {}, {8, 20})},
    {95273, With(k94399, {23}, {8, 20})},
    {110000, With(k94399, {23}, {8, 20})},
    {110001, With(k94399, {23, 26}, {8, 20})},
    {111000, With(k94399, {7, 23, 26}, {8, 20})},
    {115800, With(k94399, {7, 23, 26}, {8, 20})},
};

}  // namespace

TEST(DocumentRecord, EachVersionReadsExactlyItsRows)
{
    for (const VersionCase& c : kVersions) {
        SCOPED_TRACE(c.version);
        VersionProbeFile::seen = 0;
        const ReadResult r = ReadRecord(RecordBytes(c.version, c.rows));
        auto has = [&](int row) { return c.rows.count(row) != 0; };
        // The nested reader of row 2 sees the project's version.
        EXPECT_EQ(VersionProbeFile::seen, has(2) ? c.version : 0);
        ASSERT_TRUE(r.answer);
        EXPECT_EQ(r.sentinel, kSentinel);
        const DocumentSettings& s = r.settings;
        EXPECT_EQ(s.projectName, CString(u"Project"));
        // The fixture stores the opposite of the default where it can, so a flag tells whether its
        // row was read: row 6 stores 1 over false, row 7 stores 0 over true.
        EXPECT_EQ(s.optionA, has(6));
        EXPECT_EQ(s.optionB, !has(7));
        EXPECT_EQ(s.uniqueId, CString(has(10) ? u"abcd" : u""));
        EXPECT_EQ(s.textC, CString(has(11) ? u"C text" : u""));
        EXPECT_EQ(s.optionC, has(12));
        EXPECT_EQ(s.aboutText, CString(has(13) ? u"About" : u""));
        EXPECT_EQ(s.canMono, !has(14));
        EXPECT_EQ(s.editorWidth, has(15) ? 640 : 0);
        EXPECT_EQ(s.editorHeight, has(15) ? 480 : 0);
        EXPECT_EQ(s.pluginFlags, has(16) ? 9 : 0);
        // A file without row 17 gives 16 programs, not the 64 a fresh document starts with.
        EXPECT_EQ(s.programCount, has(17) ? 33 : 16);
        EXPECT_EQ(s.vendorText, CString(has(18) ? u"Vendor" : u""));
        EXPECT_EQ(s.textD, CString(has(19) ? u"D text" : u""));
        EXPECT_EQ(s.productText, CString(has(21) ? u"Product" : u""));
        // The file version is global state that Serialize changes while it reads, so it has to be
        // put back afterwards.
        EXPECT_EQ(GetProjectFileVersion(), CURRENT_FILE_VERSION);
    }
}

TEST(DocumentRecord, ImportingReadsOverTheProjectOwnTexts)
{
    auto bytes = RecordBytes(115800, kVersions[std::size(kVersions) - 1].rows);
    CMemFile file(bytes.data(), static_cast<unsigned>(bytes.size()), 0);
    CArchive ar(&file, CArchive::load);
    CVarnolaDocBase doc(nullptr);
    CContainer* root = nullptr;
    // With true as the last argument the project's own texts must still be read past, or the
    // sentinel would not match, but their values are dropped.
    ASSERT_TRUE(doc.Serialize(ar, root, true));
    int32_t sentinel = 0;
    ar >> sentinel;
    EXPECT_EQ(sentinel, kSentinel);
    const DocumentSettings& s = doc.Settings();
    EXPECT_TRUE(s.projectName.IsEmpty());
    // Row 6 stored 1, so false shows that the value was not taken.
    EXPECT_FALSE(s.optionA);
    EXPECT_TRUE(s.textC.IsEmpty());
    EXPECT_TRUE(s.textD.IsEmpty());
    EXPECT_TRUE(s.productText.IsEmpty());
    // The other fields are taken.
    EXPECT_EQ(s.uniqueId, CString(u"abcd"));
    EXPECT_EQ(s.vendorText, CString(u"Vendor"));
    EXPECT_EQ(s.programCount, 33);
}

TEST(DocumentRecord, NewerVersionIsRefusedWithItsVersionShown)
{
    // Must exist before the read so that it catches the message shown during it.
    vn::testkit::MessageCapture messages;
    SetProjectFileVersion(CURRENT_FILE_VERSION);
    // One above the highest version in the table, with the same rows, so that only the version
    // number can cause the refusal.
    auto bytes = RecordBytes(115801, kVersions[std::size(kVersions) - 1].rows);
    const ReadResult r = ReadRecord(bytes);
    EXPECT_FALSE(r.answer);
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_NE(messages.Last().text.find(u"(V1.16)"), std::u16string::npos);
    EXPECT_EQ(messages.Last().text,
              u"Load Cancelled.  File created by a newer version of Varnola (V1.16). See Varnola web site for latest "
              u"version.");
    EXPECT_EQ(messages.Last().Icon(), vn::win::MessageIcon::Information);
    EXPECT_EQ(GetProjectFileVersion(), CURRENT_FILE_VERSION);
    EXPECT_TRUE(r.settings.projectName.IsEmpty());  // nothing else was read
}

TEST(DocumentRecord, StoringArchiveIsRefused)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    CVarnolaDocBase doc(nullptr);
    CContainer* root = nullptr;
    // Caught by hand rather than with EXPECT_THROW, because the cause inside the exception is
    // checked too.
    try {
        doc.Serialize(ar, root, false);
        FAIL() << "no exception";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::writeOnly);
    }
}

TEST(DocumentRecord, TruncatedRecordFailsAndRestoresTheFileVersion)
{
    const auto full = RecordBytes(94400, kVersions[17].rows);
    // Guards the fixed index above: an entry inserted earlier in the table would silently select
    // another version.
    ASSERT_EQ(kVersions[17].version, 94400);
    // Every cut before the sentinel loses part of the record.
    for (std::size_t size = 0; size + sizeof(kSentinel) < full.size(); ++size) {
        // Sizes run from 0 up to five bytes short of the full length: the four of the sentinel and
        // the last one of the record.
        std::vector<uint8_t> cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(size));
        EXPECT_THROW(ReadRecord(cut), CArchiveException) << size;
        // The version must be restored when an exception leaves the reader as well, or later reads
        // would start from a stale one.
        EXPECT_EQ(GetProjectFileVersion(), CURRENT_FILE_VERSION) << size;
    }
}

TEST(DocumentRecord, StoredHeaderReadsBackAtTheCurrentVersion)
{
    const DocumentSettings stored = vn::testkit::SampleDocumentSettings();

    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        // Here the product's own writer makes the record, version included, instead of
        // RecordBytes, so writer and reader are checked against each other. The file list is empty
        // and there is no root container.
        WriteProjectArchive(ar, stored, CObList{}, nullptr);
        ar << kSentinel;
        ar.Close();
    }
    const ReadResult r = ReadRecord(file.GetBytes());
    ASSERT_TRUE(r.answer);
    EXPECT_EQ(r.sentinel, kSentinel);
    const DocumentSettings& s = r.settings;
    EXPECT_EQ(s.projectName, stored.projectName);
    EXPECT_EQ(s.optionA, stored.optionA);
    EXPECT_EQ(s.optionB, stored.optionB);
    EXPECT_EQ(s.uniqueId, stored.uniqueId);
    EXPECT_EQ(s.textC, stored.textC);
    EXPECT_EQ(s.optionC, stored.optionC);
    EXPECT_EQ(s.aboutText, stored.aboutText);
    EXPECT_EQ(s.canMono, stored.canMono);
    EXPECT_EQ(s.editorWidth, stored.editorWidth);
    EXPECT_EQ(s.editorHeight, stored.editorHeight);
    EXPECT_EQ(s.pluginFlags, stored.pluginFlags);
    EXPECT_EQ(s.programCount, stored.programCount);
    EXPECT_EQ(s.vendorText, stored.vendorText);
    EXPECT_EQ(s.textD, stored.textD);
    EXPECT_EQ(s.productText, stored.productText);
}
