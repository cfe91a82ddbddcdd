/*
 * Checks how CRiffFile walks small RIFF images that are built in memory. The usual path is
 * OpenFromCFile, which yields the form code, then AddChunk for each wanted chunk, then one
 * ReadChunks call that fills the outputs through the registered pointers. Those outputs must
 * therefore outlive the walk. Sample supplies the common image, and its bytes are also the
 * reference for the reported offsets. The later tests cut, corrupt or deeply nest such images and
 * check the reported problem as well as the data.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "platform/mfc/CFile.h"
#include "platform/mfc/CMemFile.h"
#include "platform/riff/CRiffFile.h"
#include "testkit/RiffBytes.h"
#include "testkit/TempFolder.h"

namespace {

using namespace vn::testkit;

// What one walk found of the chunks a test asks for.
struct Found {
    std::vector<uint8_t> data;
    // The value -1 marks an output that the walk never wrote, which a counted 0 could not show.
    int64_t count = -1;
    int64_t offset = -1;
};

struct Walk {
    CRiffFile riff;
    uint32_t form = 0;
    int open = -1;
};

// Inside the EXPECT macros the parentheses of this call keep the commas of the list from splitting
// the macro's arguments.
Bytes Data(std::initializer_list<uint8_t> b)
{
    return Bytes(b);
}

// A small "TEST" form: a top-level "abcd", a LIST "one" holding "item" and
// "odd " (3 bytes, padded), a LIST "two" holding another "item".
Bytes Sample()
{
    // With the RIFF header of 12 bytes, "abcd" has its data at 20 to 29. List "one" starts at 30,
    // with "item" data at 50 and "odd " data at 60 plus a pad byte at 63. List "two" starts at 64
    // and its "item" data fills 84 to 87, so the image is 88 bytes long and ends with that chunk.
    return Riff("TEST", {Chunk("abcd", Data({1, 2, 3, 4, 5, 6, 7, 8, 9, 10})),
                         List("one", {Chunk("item", Data({11, 12})), Chunk("odd ", Data({21, 22, 23}))}),
                         List("two", {Chunk("item", Data({31, 32, 33, 34}))})});
}

TEST(RiffFile, FillsEveryExpectedChunkOfItsListAndSkipsTheRest)
{
    Bytes bytes = Sample();
    CMemFile file(bytes.data(), static_cast<unsigned>(bytes.size()));
    CRiffFile riff;
    uint32_t form = 0;
    ASSERT_EQ(riff.OpenFromCFile(file, form), 0);
    EXPECT_EQ(form, RiffCode("TEST"));
    Found abcd, one_item, odd, two_item, missing;
    // A chunk outside any LIST is registered under the form code, here "TEST". The element size of
    // 4 affects the count but not the number of bytes read.
    riff.AddChunk({CString(u"a"), "TEST", "abcd", &abcd.data, &abcd.count, 4, &abcd.offset});
    riff.AddChunk({CString(u"b"), "one", "item", &one_item.data, &one_item.count, 1, &one_item.offset});
    riff.AddChunk({CString(u"c"), "one", "odd ", &odd.data, &odd.count, 1, nullptr});
    // An output pointer may be null when that result is not wanted. Without a data pointer the
    // chunk is still counted: 4 bytes at element size 2 give 2.
    riff.AddChunk({CString(u"d"), "two", "item", nullptr, &two_item.count, 2, &two_item.offset});
    riff.AddChunk({CString(u"e"), "one", "none", &missing.data, &missing.count, 1, &missing.offset});
    EXPECT_EQ(riff.ReadChunks(), 0);
    EXPECT_EQ(riff.GetProblem(), CRiffFile::Problem::NONE);
    // Size 10, element size 4: two elements.
    EXPECT_EQ(abcd.count, 2);
    // All 10 bytes are delivered, although two elements of 4 cover just 8 of them.
    EXPECT_EQ(abcd.data, Data({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(abcd.offset, 20);  // RIFF header 12, chunk header 8
    EXPECT_EQ(one_item.data, Data({11, 12}));
    // The pad byte that follows an odd chunk is not part of its data.
    EXPECT_EQ(odd.data, Data({21, 22, 23}));
    // Not read, but counted and placed.
    EXPECT_EQ(two_item.count, 2);
    EXPECT_EQ(bytes[static_cast<size_t>(two_item.offset)], 31);
    // Outputs of a chunk that does not appear are left alone.
    EXPECT_EQ(missing.count, -1);
    EXPECT_EQ(missing.offset, -1);
    EXPECT_TRUE(missing.data.empty());
}

TEST(RiffFile, TheEntryAddedLastWinsAndAnotherListsChunkIsNotTaken)
{
    Bytes bytes = Sample();
    CMemFile file(bytes.data(), static_cast<unsigned>(bytes.size()));
    CRiffFile riff;
    uint32_t form = 0;
    ASSERT_EQ(riff.OpenFromCFile(file, form), 0);
    Found first, last;
    // Both entries name the same chunk. The later one receives it and the earlier one keeps its
    // start values.
    riff.AddChunk({CString(u"first"), "two", "item", &first.data, &first.count, 1, nullptr});
    riff.AddChunk({CString(u"last"), "two", "item", &last.data, &last.count, 1, nullptr});
    riff.ReadChunks();
    EXPECT_EQ(first.count, -1);
    EXPECT_EQ(last.data, Data({31, 32, 33, 34}));  // not the "item" of list "one"
}

TEST(RiffFile, DataOffsetsAreFilePositionsOnDiskAndInMemory)
{
    Bytes bytes = Sample();
    TempFolder folder;
    const auto path = folder / "sample.riff";
    // The stream is a temporary that is destroyed at the end of this statement, so the file is
    // flushed and closed before CFile opens it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    CFile disk;
    ASSERT_TRUE(disk.Open(CString::FromUtf8(path.string()), CFile::modeRead));
    CMemFile memory(bytes.data(), static_cast<unsigned>(bytes.size()));
    for (CFile* file : {static_cast<CFile*>(&disk), static_cast<CFile*>(&memory)}) {
        CRiffFile riff;
        uint32_t form = 0;
        ASSERT_EQ(riff.OpenFromCFile(*file, form), 0);
        Found two;
        riff.AddChunk({CString(u"two"), "two", "item", nullptr, nullptr, 1, &two.offset});
        riff.ReadChunks();
        ASSERT_GT(two.offset, 0);
        EXPECT_EQ(bytes[static_cast<size_t>(two.offset)], 31);
        // The caller's file stays open.
        EXPECT_NO_THROW(file->SeekToBegin());
    }
}

TEST(RiffFile, RefusesWhatIsNotRiff)
{
    // The four inputs are an empty file, one shorter than the four-byte code, a whole chunk with
    // another code than RIFF, and a header that ends in the middle of the form code.
    for (Bytes bytes : {Bytes{}, Bytes{'R', 'I', 'F'}, Chunk("LIST", Data({'T', 'E', 'S', 'T'})),
                        Bytes{'R', 'I', 'F', 'F', 2, 0, 0, 0, 'T', 'E'}}) {
        CMemFile file(bytes.data(), static_cast<unsigned>(bytes.size()));
        CRiffFile riff;
        // Starting from 123 shows that a refusal sets the form to 0 and does not just leave it
        // alone.
        uint32_t form = 123;
        EXPECT_EQ(riff.OpenFromCFile(file, form), 1);
        EXPECT_EQ(form, 0u);
    }
}

// Cut at every chunk boundary (and one byte either side): the walk stops
// without reading past the end, keeps what it had and says the file is
// damaged; only the whole file is whole.
TEST(RiffFile, AFileCutAnywhereIsDamagedAndNeverReadPastItsEnd)
{
    const Bytes whole = Sample();
    std::vector<size_t> cuts;
    for (size_t b : ChunkBoundaries(whole))
        for (size_t c : {b - 1, b, b + 1, b + 5}) cuts.push_back(c);
    for (size_t cut = 12; cut < whole.size(); ++cut) cuts.push_back(cut);
    for (size_t cut : cuts) {
        // This drops cuts that leave the file whole, and also the huge value that b - 1 would give
        // for a boundary of 0.
        if (cut >= whole.size()) continue;
        // A copy of exactly the cut size, so that ASan sees any read past it.
        std::vector<uint8_t> part(whole.begin(), whole.begin() + static_cast<long>(cut));
        CMemFile file(part.data(), static_cast<unsigned>(part.size()));
        CRiffFile riff;
        uint32_t form = 0;
        Found found;
        // A file that is cut too short to open skips the walk, but the problem check below still
        // applies to it.
        if (riff.OpenFromCFile(file, form) == 0) {
            riff.AddChunk({CString(u"two"), "two", "item", &found.data, &found.count, 1, &found.offset});
            riff.ReadChunks();
        }
        EXPECT_NE(riff.GetProblem(), CRiffFile::Problem::NONE) << "cut at " << cut;
        // The wanted "item" is the last chunk of the image, so every cut takes at least one byte
        // from it. Part of a chunk must not be handed over.
        EXPECT_TRUE(found.data.empty()) << "cut at " << cut;
    }
}

TEST(RiffFile, AChunkLargerThanItsListIsDamagedButALastMissingPadByteIsNot)
{
    // "item" claims 9 bytes inside a list that holds 4.
    Bytes inner = Chunk("item", Data({1, 2, 3, 4}));
    // The size field follows the four-byte code in little-endian order, so index 4 is its lowest
    // byte.
    inner[4] = 9;
    Bytes bytes = Riff("TEST", {List("one", {inner}), Chunk("more", Data({5, 6}))});
    CMemFile file(bytes.data(), static_cast<unsigned>(bytes.size()));
    CRiffFile riff;
    uint32_t form = 0;
    ASSERT_EQ(riff.OpenFromCFile(file, form), 0);
    Found item;
    riff.AddChunk({CString(u"item"), "one", "item", &item.data, nullptr, 1, nullptr});
    riff.ReadChunks();
    EXPECT_EQ(riff.GetProblem(), CRiffFile::Problem::CHUNK_PAST_END);
    EXPECT_TRUE(riff.IsDamaged());
    EXPECT_TRUE(item.data.empty());

    // An odd last chunk whose pad byte the writer counted but left out.
    Bytes odd = Riff("TEST", {Chunk("last", Data({7, 8, 9}))});
    // The file now has 23 bytes while its header counts the pad byte as the 24th. The data itself
    // is complete, so this is accepted.
    odd.pop_back();
    CMemFile file2(odd.data(), static_cast<unsigned>(odd.size()));
    CRiffFile riff2;
    ASSERT_EQ(riff2.OpenFromCFile(file2, form), 0);
    Found last;
    riff2.AddChunk({CString(u"last"), "TEST", "last", &last.data, nullptr, 1, nullptr});
    riff2.ReadChunks();
    EXPECT_FALSE(riff2.IsDamaged());
    EXPECT_EQ(last.data, Data({7, 8, 9}));
}

TEST(RiffFile, ListsNestedDeeperThanTheStackAreSkippedNotOverrun)
{
    Bytes deepest = List("L", {Chunk("deep", Data({42}))});
    // Together with the innermost one this makes 41 lists, one inside the other.
    for (int i = 0; i < 40; ++i) deepest = List("L", {deepest});
    Bytes bytes = Riff("TEST", {deepest, Chunk("tail", Data({1}))});
    CMemFile file(bytes.data(), static_cast<unsigned>(bytes.size()));
    CRiffFile riff;
    uint32_t form = 0;
    ASSERT_EQ(riff.OpenFromCFile(file, form), 0);
    Found deep, tail;
    riff.AddChunk({CString(u"deep"), "L", "deep", &deep.data, nullptr, 1, nullptr});
    riff.AddChunk({CString(u"tail"), "TEST", "tail", &tail.data, nullptr, 1, nullptr});
    riff.ReadChunks();
    EXPECT_EQ(riff.GetProblem(), CRiffFile::Problem::TOO_DEEP);
    EXPECT_TRUE(deep.data.empty());
    EXPECT_EQ(tail.data, Data({1}));  // the walk goes on after the skipped list
}

TEST(RiffFile, SeededRandomDamageNeverCrashes)
{
    const Bytes whole = Sample();
    std::mt19937 random(1234);
    for (int round = 0; round < 2000; ++round) {
        Bytes bytes = whole;
        const int changes = 1 + static_cast<int>(random() % 6);
        for (int k = 0; k < changes; ++k) bytes[random() % bytes.size()] = static_cast<uint8_t>(random());
        CMemFile file(bytes.data(), static_cast<unsigned>(bytes.size()));
        CRiffFile riff;
        uint32_t form = 0;
        Found a, b;
        // Damage to the header may make the file refusable, which is a valid result here.
        if (riff.OpenFromCFile(file, form) != 0) continue;
        riff.AddChunk({CString(u"a"), "TEST", "abcd", &a.data, &a.count, 4, &a.offset});
        // Element size 0 would be a division by zero if the count were worked out without a check.
        riff.AddChunk({CString(u"b"), "two", "item", &b.data, &b.count, 0, &b.offset});
        riff.ReadChunks();
        if (!a.data.empty()) {
            // Whatever the damaged size fields claim, the delivered bytes must lie inside the
            // image.
            EXPECT_LE(static_cast<size_t>(a.offset) + a.data.size(), bytes.size());
        }
        // The count is 0 when the chunk was found and still -1 when damage kept it from being
        // found.
        EXPECT_LE(b.count, 0);  // element size 0 counts nothing
    }
}

}  // namespace
