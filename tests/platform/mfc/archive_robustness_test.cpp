/*
 * Loads archives that are complete, cut short or carry absurd lengths, and checks that the loader
 * returns the right values or raises endOfFile. EveryForm builds one byte fixture and
 * ReadEveryForm reads it back in the same order, so the two must change together. The complete
 * read and the truncation test share that pair, while the huge-length test brings its own small
 * inputs. Damaged input runs over a file that knows its length and over UnsizedFile, since a
 * length can be refused up front only where the size is known.
 */
#include "TestClasses.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CObList.h"
#include "platform/mfc/CStringArray.h"
#include "testkit/ArchiveBytes.h"

#include <gtest/gtest.h>

#include <set>

using vn::testkit::ArchiveBytes;
using vn::testkit::LengthForm;
using vn::testkit::LoadArchive;

namespace {

using Bytes = std::vector<std::uint8_t>;

// A memory file that does not tell its length, as a pipe would not: the
// archive must then rely on reading in steps.
class UnsizedFile : public CMemFile {
public:
    using CMemFile::CMemFile;
    // No value means "unknown"; a 0 here would instead say that the file is at its end.
    std::optional<std::uint64_t> GetRemainingLength() const override { return std::nullopt; }
};

// A fixture with every form: primitives, counts with escape, narrow and wide
// strings with each length escape, null, new class, class and object
// references, big tags and a list.
ArchiveBytes EveryForm()
{
    ArchiveBytes b;
    // 70000 does not fit in 16 bits, so this count takes the escape to a wider field, while 3 is
    // stored directly.
    b.Int(-5).Float(0.5f).Double(2.0).Count(3).Count(70000);
    // The explicit forms store a length of 1 or 2 in a wider field than it needs, which a reader
    // must accept as well.
    b.Narrow("abc").Narrow("de", LengthForm::Word).Narrow("f", LengthForm::Dword).Narrow("g", LengthForm::Qword);
    b.Wide(u"h\u00E4").Wide(u"ij", LengthForm::Word).Wide(u"k", LengthForm::Dword).Wide(u"l", LengthForm::Qword);
    b.NullObject();
    b.NewClass("TNode", 1).Int(1).NullObject().ObjectRef(2);     // 1 class, 2 node (self reference)
    b.ClassRef(1, true).Int(2).ObjectRef(2, true).NullObject();  // 3 node
    b.Count(2).ObjectRef(3).NewClass("TOther", 1);               // list: 3 and a new TOther (4 class, 5 object)
    return b;
}

// Reads EveryForm back; the objects go to owned.
void ReadEveryForm(CArchive& ar, std::set<CObject*>& owned)
{
    // The reads follow the order of EveryForm exactly, because the stream carries no marks that
    // would let a reader find its place again.
    int i = 0;
    float f = 0;
    double d = 0;
    ar >> i >> f >> d;
    EXPECT_EQ(i, -5);
    EXPECT_EQ(ar.ReadCount(), 3u);
    EXPECT_EQ(ar.ReadCount(), 70000u);
    // Narrow and wide entries come back as the same UTF-16 text, so one loop covers both.
    for (const char16_t* expected : {u"abc", u"de", u"f", u"g", u"h\u00E4", u"ij", u"k", u"l"})
        EXPECT_EQ(ar.ReadCString(), expected);
    EXPECT_EQ(ar.ReadObject(nullptr), nullptr);
    // These are objects 2 and 3. The first refers to itself and the second to the first, so
    // neither reference yields a further object.
    for (int k = 0; k < 2; ++k) owned.insert(ar.ReadObject(RUNTIME_CLASS(TNode)));
    CObList list;
    list.Serialize(ar);
    // The list gives object 3 again and the new object 5. The set drops the repeat, which leaves
    // three objects: 2, 3 and 5.
    for (POSITION p = list.GetHeadPosition(); p;) owned.insert(list.GetNext(p));
}

// Deletes each collected object once, however many references led to it. As this happens in the
// destructor, objects gathered before an exception are freed too.
struct OwnedSet {
    std::set<CObject*> objects;
    ~OwnedSet()
    {
        for (CObject* o : objects) delete o;
    }
};

TEST(ArchiveRobustness, CompleteFixtureReads)
{
    const ArchiveBytes fixture = EveryForm();
    LoadArchive load(fixture, &TestRegistry());
    OwnedSet owned;
    ReadEveryForm(load.ar(), owned.objects);
    // Three distinct objects from four insertions show that references were resolved to existing
    // objects and not loaded as copies.
    EXPECT_EQ(owned.objects.size(), 3u);
    EXPECT_EQ(load.Remaining(), 0u);
}

TEST(ArchiveRobustness, EveryTruncationRaisesEndOfFile)
{
    const Bytes full = EveryForm().bytes();
    // The loop stops one byte short of the full size, because the complete fixture would read
    // without an exception.
    for (std::size_t cut = 0; cut < full.size(); ++cut) {
        for (const bool sized : {true, false}) {
            Bytes part(full.begin(), full.begin() + static_cast<long>(cut));
            UnsizedFile unsized(part.data(), static_cast<unsigned>(part.size()));
            CMemFile memory(part.data(), static_cast<unsigned>(part.size()));
            CArchive ar(sized ? static_cast<CFile*>(&memory) : &unsized, CArchive::load);
            ar.SetClassRegistry(&TestRegistry());
            OwnedSet owned;
            // The value -1 stands for "nothing thrown", so a truncated archive that reads to its
            // end fails the comparison below.
            int cause = -1;
            try {
                ReadEveryForm(ar, owned.objects);
            } catch (const CArchiveException& e) {
                cause = e.m_cause;
            }
            EXPECT_EQ(cause, CArchiveException::endOfFile) << "cut at " << cut << (sized ? "" : " (unsized)");
        }
    }
}

// Each case announces far more data than follows it. The loader must come to endOfFile from the
// bytes really present, whether or not the file can tell its size.
TEST(ArchiveRobustness, HugeStoredLengthsFailWithoutHugeAllocations)
{
    // The lengths sit near the limits of their fields, where arithmetic on them can wrap. The wide
    // length of ~0ull, for instance, has no byte count that fits in 64 bits, as each unit takes
    // two bytes.
    const struct {
        const char* name;
        ArchiveBytes bytes;
        std::function<void(CArchive&)> read;
    } cases[] = {
        {"narrow dword length", ArchiveBytes().NarrowLength(0xFFFFFFF0u).Raw("abc"),
         [](CArchive& ar) { ar.ReadCString(); }},
        {"narrow qword length", ArchiveBytes().NarrowLength(~0ull >> 1, LengthForm::Qword),
         [](CArchive& ar) { ar.ReadCString(); }},
        {"wide qword length", ArchiveBytes().WideLength(~0ull, LengthForm::Qword),
         [](CArchive& ar) { ar.ReadCString(); }},
        {"wide dword length", ArchiveBytes().WideLength(0x7FFFFFFF).Word(u'a'), [](CArchive& ar) { ar.ReadCString(); }},
        {"object list count", ArchiveBytes().Count(0xFFFFFFF0u).NullObject(),
         [](CArchive& ar) {
             CObList list;
             list.Serialize(ar);
         }},
        {"object list qword count", ArchiveBytes().Count(~0ull, LengthForm::Qword),
         [](CArchive& ar) {
             CObList list;
             list.Serialize(ar);
         }},
        {"string array count", ArchiveBytes().Count(0xFFFFFFF0u).Byte(0),
         [](CArchive& ar) {
             CStringArray array;
             array.Serialize(ar);
         }},
        {"raw block", ArchiveBytes().Dword(0xFFFFFFF0u).Raw("ab"),
         [](CArchive& ar) {
             unsigned size = 0;
             ar >> size;
             ar.ReadBytes(size);
         }},
        {"class name", ArchiveBytes().Word(0xFFFF).Word(1).Word(0xFFFF).Raw("TNode"),
         [](CArchive& ar) { delete ar.ReadObject(nullptr); }},
    };
    for (const auto& c : cases) {
        for (const bool sized : {true, false}) {
            // The files work on the caller's buffer, so this copy has to outlive both of them and
            // the archive.
            Bytes data = c.bytes.bytes();
            UnsizedFile unsized(data.data(), static_cast<unsigned>(data.size()));
            CMemFile memory(data.data(), static_cast<unsigned>(data.size()));
            CArchive ar(sized ? static_cast<CFile*>(&memory) : &unsized, CArchive::load);
            ar.SetClassRegistry(&TestRegistry());
            int cause = -1;
            try {
                c.read(ar);
            } catch (const CArchiveException& e) {
                cause = e.m_cause;
            }
            EXPECT_EQ(cause, CArchiveException::endOfFile) << c.name << (sized ? "" : " (unsized)");
        }
    }
}

TEST(ArchiveRobustness, ReadBytesGivesTheBlock)
{
    Bytes big(200000);
    // The pattern is k * 31 modulo 256, so the block starts 0, 31, 62 and a shifted or repeated
    // step of the read would show up.
    for (std::size_t k = 0; k < big.size(); ++k) big[k] = static_cast<std::uint8_t>(k * 31);
    UnsizedFile file(big.data(), static_cast<unsigned>(big.size()));
    CArchive ar(&file, CArchive::load);
    EXPECT_EQ(ar.ReadBytes(3), (Bytes{0, 31, 62}));
    // The remaining 199997 bytes start inside what the archive has already buffered, so the result
    // must join buffered bytes and later file reads without a gap.
    EXPECT_EQ(ar.ReadBytes(big.size() - 3), Bytes(big.begin() + 3, big.end()));
    EXPECT_TRUE(ar.ReadBytes(0).empty());
    EXPECT_TRUE(ar.IsBufferEmpty());
}

TEST(ArchiveRobustness, EnsureAvailableKnowsBufferedAndFileBytes)
{
    LoadArchive load(Bytes(10, 0));
    unsigned char b = 0;
    load.ar() >> b;  // the rest is now buffered
    // One of the ten bytes is consumed, so a request for 9 just fits and one for 10 is one too
    // many.
    EXPECT_NO_THROW(load.ar().EnsureAvailable(9));
    EXPECT_THROW(load.ar().EnsureAvailable(10), CArchiveException);
    // The two arguments are multiplied: 3 times 3 is 9, the exact rest. With ~0ull times 2 the
    // product exceeds 64 bits and must still be refused.
    EXPECT_NO_THROW(load.ar().EnsureAvailable(3, 3));
    EXPECT_THROW(load.ar().EnsureAvailable(~0ull, 2), CArchiveException);
}

}  // namespace
