#include <gtest/gtest.h>

#include <vector>

#include "engine/MidiByteFifo.h"

namespace {

std::vector<uint8_t> Bytes(int n, int seed)
{
    std::vector<uint8_t> b(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) b[static_cast<size_t>(i)] = static_cast<uint8_t>(seed + i);
    return b;
}

// Reads one record whole (joining the two spans) and skips past it.
std::vector<uint8_t> ReadOne(MidiByteFifo& f, uint32_t* time = nullptr)
{
    MidiByteFifo::Record r;
    const int padded = f.Read(r);
    std::vector<uint8_t> out(r.data1, r.data1 + r.size1);
    if (r.size2) out.insert(out.end(), r.data2, r.data2 + r.size2);
    EXPECT_EQ(static_cast<int>(out.size()), r.length);
    if (time) *time = r.time;
    f.Skip(padded);
    return out;
}

TEST(MidiByteFifo, RecordSizes)
{
    struct Case {
        int length;
        int ring_bytes;
    };
    for (Case c : {Case{0, 12}, Case{1, 12}, Case{3, 12}, Case{4, 16}, Case{5, 16}, Case{8, 20}}) {
        MidiByteFifo f;
        f.Init(64);
        const int before = f.FreeSpace();
        ASSERT_TRUE(f.Write(1, Bytes(c.length, 0).data(), c.length));
        EXPECT_EQ(before - f.FreeSpace(), c.ring_bytes) << c.length;
        EXPECT_EQ(MidiByteFifo::RecordBytes(c.length), c.ring_bytes);
    }
}

TEST(MidiByteFifo, FillsToCapacityAndRefusesWholeRecordsPastIt)
{
    MidiByteFifo f;
    f.Init(64);  // 63 free: five 12-byte records fit, leaving 3
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(f.Write(static_cast<uint32_t>(i), Bytes(3, i * 10).data(), 3)) << i;
    EXPECT_EQ(f.FreeSpace(), 3);
    // The unpadded size (3 + 8 = 11) would not fit either; a 0-byte record
    // needs 12.
    EXPECT_FALSE(f.Write(9, Bytes(3, 99).data(), 3));
    EXPECT_FALSE(f.Write(9, nullptr, 0));
    EXPECT_EQ(f.FreeSpace(), 3);

    for (int i = 0; i < 5; ++i) {
        uint32_t time = 0;
        EXPECT_EQ(ReadOne(f, &time), Bytes(3, i * 10));
        EXPECT_EQ(time, static_cast<uint32_t>(i));
    }
    EXPECT_TRUE(f.IsEmpty());
}

TEST(MidiByteFifo, PaddingIsCountedAgainstFreeSpace)
{
    // Free space 15 after one 48-byte record in a 64-byte ring: a 4-byte
    // record is 12 bytes unpadded but takes 16, so it must be refused whole.
    MidiByteFifo f;
    f.Init(64);
    ASSERT_TRUE(f.Write(1, Bytes(37, 1).data(), 37));  // 8 + 36 + 4 = 48
    ASSERT_EQ(f.FreeSpace(), 15);
    EXPECT_FALSE(f.Write(2, Bytes(4, 2).data(), 4));
    EXPECT_TRUE(f.Write(2, Bytes(3, 2).data(), 3));  // 12 bytes fit
    EXPECT_EQ(ReadOne(f), Bytes(37, 1));
    EXPECT_EQ(ReadOne(f), Bytes(3, 2));
}

TEST(MidiByteFifo, RecordsWrapAroundTheRing)
{
    MidiByteFifo f;
    f.Init(64);
    for (int round = 0; round < 20; ++round) {
        const int length = 5 + round % 17;  // sysex-sized records that wrap
        ASSERT_TRUE(f.Write(static_cast<uint32_t>(round), Bytes(length, round).data(), length));
        EXPECT_EQ(f.PeekTime(), static_cast<uint32_t>(round));
        uint32_t time = 0;
        EXPECT_EQ(ReadOne(f, &time), Bytes(length, round));
        EXPECT_EQ(time, static_cast<uint32_t>(round));
    }
}

TEST(MidiByteFifo, EmptyAndBadArguments)
{
    MidiByteFifo f;
    MidiByteFifo::Record r;
    EXPECT_EQ(f.Read(r), 0);  // never initialised
    EXPECT_FALSE(f.Write(0, Bytes(3, 0).data(), 3));
    f.Init(30);  // rounded up to 32
    EXPECT_EQ(f.Size(), 32);
    EXPECT_EQ(f.PeekTime(), 0u);
    EXPECT_EQ(f.Read(r), 0);
    EXPECT_EQ(r.length, 0);
    EXPECT_EQ(r.time, 0u);
    EXPECT_FALSE(f.Write(0, Bytes(3, 0).data(), -1));
    EXPECT_FALSE(f.Write(0, nullptr, 3));
    EXPECT_FALSE(f.Write(0, Bytes(100, 0).data(), 100));
    EXPECT_TRUE(f.IsEmpty());
}

}  // namespace
