/*
 * Checks how a row of per-patch values stores, resizes and marks changes, through the interface
 * shared by its variable-size and fixed-size kinds. Each TEST_P runs twice, and its bool parameter
 * goes to MakeRow, which picks the kind. The plain tests at the end build one kind directly, for
 * behaviour that depends on the value size.
 */
#include "parameters/PatchStorage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

std::unique_ptr<PatchStorageBase> MakeRow(bool variable, int32_t patches)
{
    if (variable) return std::make_unique<PatchStorageVariableSize>(patches);
    // The fixed kind gets 4 bytes per patch, so the shared tests write 4-byte values.
    return std::make_unique<PatchStorageFixedSize>(patches, 4);
}

class PatchStorageKinds : public ::testing::TestWithParam<bool> {};

TEST_P(PatchStorageKinds, SameBytesTwiceIsOneChange)
{
    auto row = MakeRow(GetParam(), 128);
    const int32_t v = 0x01020304;
    EXPECT_TRUE(row->SetValue(&v, 4, 5));
    EXPECT_FALSE(row->SetValue(&v, 4, 5));
    EXPECT_EQ(row->GetSize(5), 4);
    EXPECT_EQ(std::memcmp(row->GetData(5), &v, 4), 0);
}

TEST_P(PatchStorageKinds, PatchOutsideRowChangesNothing)
{
    auto row = MakeRow(GetParam(), 128);
    const int32_t v = 7;
    for (int32_t patch : {128, -1, 1000000}) EXPECT_FALSE(row->SetValue(&v, 4, patch)) << patch;
    EXPECT_EQ(row->GetSize(128), 0);
    EXPECT_EQ(row->GetData(-1), nullptr);
}

TEST_P(PatchStorageKinds, GrowingCopiesPatchZeroShrinkingKeepsIt)
{
    auto row = MakeRow(GetParam(), 1);
    const int32_t v = 42;
    row->SetValue(&v, 4, 0);
    row->SetPatchCount(128);
    ASSERT_EQ(row->GetPatchCount(), 128);
    for (int32_t p = 0; p < 128; ++p) {
        ASSERT_EQ(row->GetSize(p), 4);
        EXPECT_EQ(std::memcmp(row->GetData(p), &v, 4), 0) << p;
    }
    const int32_t w = 9;
    // Patch 1 gets a different value first, so that shrinking to one patch must keep patch 0, not
    // the latest write.
    row->SetValue(&w, 4, 1);
    row->SetPatchCount(1);
    ASSERT_EQ(row->GetPatchCount(), 1);
    EXPECT_EQ(std::memcmp(row->GetData(0), &v, 4), 0);
}

TEST_P(PatchStorageKinds, SameCountKeepsValuesAndChangedBits)
{
    auto row = MakeRow(GetParam(), 128);
    const int32_t a = 1, b = 2;
    row->SetValue(&a, 4, 0);
    row->SetValue(&b, 4, 3);
    row->SetDirty(3, true);
    // Setting the count a row already has must not rebuild it: values and changed bits stay.
    row->SetPatchCount(128);
    EXPECT_TRUE(row->IsDirty(3));
    EXPECT_FALSE(row->IsDirty(0));
    EXPECT_EQ(std::memcmp(row->GetData(3), &b, 4), 0);
    EXPECT_FALSE(row->IsDirty(500));
    row->SetDirty(500, true);  // outside: ignored
}

INSTANTIATE_TEST_SUITE_P(FixedAndVariable, PatchStorageKinds, ::testing::Bool());

TEST(PatchStorageVariable, PrefixTextOfOtherLengthIsAChange)
{
    PatchStorageVariableSize row(1);
    const std::u16string abc = u"abc", ab = u"ab";
    EXPECT_TRUE(row.SetValue(abc.data(), 6, 0));
    // Sizes are in bytes: 6 for three char16_t, 4 for two. The first 4 bytes match what is stored,
    // so the change shows only in the size.
    EXPECT_TRUE(row.SetValue(ab.data(), 4, 0));
    EXPECT_EQ(row.GetSize(0), 4);
    EXPECT_TRUE(row.SetValue(nullptr, 0, 0));
    EXPECT_FALSE(row.SetValue(nullptr, 0, 0));
    EXPECT_EQ(row.GetData(0), nullptr);
    // The row is already empty, so storing empty again is no change.
    EXPECT_FALSE(row.SetValue(abc.data(), -5, 0));  // a negative size stores an empty value
}

TEST(PatchStorageFixed, BoolRowHasOneBytePerPatch)
{
    PatchStorageFixedSize row(128, 1);
    const uint8_t on = 1;
    EXPECT_TRUE(row.SetValue(&on, 1, 127));
    EXPECT_EQ(row.GetSize(127), 1);
    EXPECT_EQ(*row.GetData(127), 1);
    EXPECT_EQ(*row.GetData(0), 0);  // a new row reads zero, never garbage
}

}  // namespace
