/*
 * Checks how an imbedded_file record is read from and written to an archive. FileRecord builds the
 * bytes of one record by hand, Load turns such bytes into an object, and Cause reduces a read to
 * the cause of its archive exception, or none when it succeeds. The class must be registered
 * before a read can find it by name, which Load sees to. The object Load returns belongs to the
 * caller.
 */
#include "registry/imbedded_file.h"

#include "platform/mfc/CException.h"
#include "testkit/ArchiveBytes.h"

#include <gtest/gtest.h>

using vn::testkit::ArchiveBytes;
using vn::testkit::LoadArchive;

namespace {

struct Registry {
    Registry() { classes.Register(RUNTIME_CLASS(imbedded_file)); }
    CClassRegistry classes;
};

imbedded_file* Load(const ArchiveBytes& bytes)
{
    // Static, so the class is registered once, on the first call, and the class table outlives
    // each loader that points to it.
    static Registry registry;
    LoadArchive load(bytes, &registry.classes);
    return ReadArchivedObject<imbedded_file>(load.ar(), RUNTIME_CLASS(imbedded_file));
}

// The size is written as given and never compared with the data, so a test can claim 4 bytes and
// supply 3.
ArchiveBytes FileRecord(std::u16string_view name, int32_t size, std::string_view data)
{
    ArchiveBytes b;
    b.NewClass("imbedded_file", 1).Text(name).Int(size).Raw(data);
    return b;
}

int Cause(const ArchiveBytes& bytes)
{
    try {
        // Only the outcome counts here, so the object is freed at once.
        delete Load(bytes);
    } catch (const CArchiveException& e) {
        return e.m_cause;
    }
    return CArchiveException::none;
}

}  // namespace

TEST(EmbeddedFile, ReadsNameAndBytes)
{
    std::unique_ptr<imbedded_file> file(Load(FileRecord(u"Samples\\Kick.wav", 3, "abc")));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->GetName(), CString(u"Samples\\Kick.wav"));
    EXPECT_EQ(file->GetSize(), 3);
    EXPECT_EQ(std::string(file->GetData().begin(), file->GetData().end()), "abc");
}

TEST(EmbeddedFile, DamagedSizesAreArchiveErrors)
{
    struct Case {
        const char* what;
        ArchiveBytes bytes;
        int cause;
    };
    const Case cases[] = {
        {"negative size", FileRecord(u"a.vnm", -1, ""), CArchiveException::genericException},
        {"size beyond the data", FileRecord(u"a.vnm", 0x7FFFFFFF, "abc"), CArchiveException::endOfFile},
        {"one byte missing", FileRecord(u"a.vnm", 4, "abc"), CArchiveException::endOfFile},
        {"empty file", FileRecord(u"a.vnm", 0, ""), CArchiveException::none},
    };
    for (const Case& c : cases) EXPECT_EQ(Cause(c.bytes), c.cause) << c.what;
}

TEST(EmbeddedFile, EveryTruncationEndsInEndOfFile)
{
    const ArchiveBytes full = FileRecord(u"plug.dll", 5, "12345");
    // Stops one byte short of the full record; size 0 is the empty archive.
    for (std::size_t size = 0; size < full.size(); ++size) {
        ArchiveBytes cut;
        cut.Raw(std::vector<uint8_t>(full.bytes().begin(), full.bytes().begin() + static_cast<std::ptrdiff_t>(size)));
        EXPECT_EQ(Cause(cut), CArchiveException::endOfFile) << size;
    }
}

TEST(EmbeddedFile, StoresTheSameRecord)
{
    imbedded_file file(CString(u"x.mid"), {1, 2, 3});
    const auto stored = vn::testkit::StoreBytes([&](CArchive& ar) { ar.WriteObject(&file); });
    ArchiveBytes expected;
    expected.NewClass("imbedded_file", 1).Text(u"x.mid").Int(3).Raw(std::vector<uint8_t>{1, 2, 3});
    EXPECT_EQ(stored, expected.bytes());
}
