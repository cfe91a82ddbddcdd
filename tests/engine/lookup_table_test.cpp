/*
 * Checks the lookup tables, the registry that shares them, the sinc table built through it and the
 * stream state names. Tables are filled by whoever asks first, who then sets `initialised`; later
 * callers read that flag to know whether to fill. The registry matches on name, kind, size tag
 * and, where given, count, and it must not alter a table that somebody still holds.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "engine/LookupTableRegistry.h"
#include "engine/SincInterpolationTable.h"
#include "engine/StreamStateText.h"

namespace {

ULookup Ramp(int count)
{
    ULookup t;
    t.SetSize(count);
    for (int i = 0; i < count; ++i) t.SetValue(i, static_cast<float>(i));
    return t;
}

TEST(LookupTables, ValuesAndDenormalGuard)
{
    ULookup t;
    EXPECT_EQ(t.GetCount(), 0);
    EXPECT_FALSE(t.initialised);
    t.SetSize(4);
    // Tiny values are stored as zero well before they become true denormals: 1e-25 and 1e-21 are
    // dropped whatever their sign, and 1e-19 is kept.
    t.SetValue(0, 1e-25f);
    t.SetValue(1, -1e-21f);
    t.SetValue(2, 1e-19f);
    t.SetValue(3, -2.5f);
    t.SetValue(4, 9.0f);  // outside: ignored
    t.SetValue(-1, 9.0f);
    EXPECT_EQ(t.GetValue(0), 0.0f);
    EXPECT_EQ(t.GetValue(1), 0.0f);
    EXPECT_EQ(t.GetValue(2), 1e-19f);
    EXPECT_EQ(t.GetValue(3), -2.5f);
    // A read outside the table gives 0, and the write to this index above changed nothing.
    EXPECT_EQ(t.GetValue(4), 0.0f);

    ULookup_Integer ti;
    ti.SetSize(2);
    ti.SetValue(1, -7);
    EXPECT_EQ(ti.GetValue(1), -7);
    EXPECT_EQ(ti.GetValue(2), 0);

    Uwavetable w;
    EXPECT_EQ(w.GetCount(), 0);
    EXPECT_EQ(w.unused, -1);
}

TEST(LookupTables, InterpolatedReads)
{
    const ULookup t = Ramp(513);
    struct Case {
        float x;
        float expected;
    };
    // Converting NaN, infinity or 1e30 to an integer index is undefined in C++, so limiting has to
    // come before the conversion. NaN ends at the first entry and everything from 1 up at the
    // last.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (Case c : {Case{0.0f, 0.0f}, Case{0.5f, 256.0f}, Case{1.0f / 1024, 0.5f}, Case{0.999f, 511.488f},
                   Case{-0.5f, 0.0f}, Case{1.0f, 512.0f}, Case{1.5f, 512.0f}, Case{1e30f, 512.0f}, Case{inf, 512.0f},
                   Case{-inf, 0.0f}, Case{nan, 0.0f}}) {
        EXPECT_NEAR(t.GetValueInterpolated(c.x), c.expected, 1e-3) << c.x;
    }
    ULookup empty;
    EXPECT_EQ(empty.GetValueInterpolated(0.5f), 0.0f);
    // One entry has no neighbour to blend with; the read must still stay inside the table.
    const ULookup one = Ramp(1);
    EXPECT_EQ(one.GetValueInterpolated(0.5f), 0.0f);
}

TEST(LookupTables, SharedByNameAndKind)
{
    LookupTableRegistry registry;
    auto a = registry.FindOrCreate(CString(u"db Curve"), 44100);
    auto b = registry.FindOrCreate(CString(u"db Curve"), 44100);
    EXPECT_EQ(a, b);
    auto other = registry.FindOrCreate(CString(u"db curve"), 44100);  // names are case-sensitive
    EXPECT_NE(a, other);
    auto integer = registry.FindOrCreateInteger(CString(u"db Curve"), 44100);
    // Both are compared as the common base, since the pointer types differ. Float and integer
    // tables may share a name without sharing a table.
    EXPECT_NE(static_cast<LookupTable*>(integer.get()), static_cast<LookupTable*>(a.get()));
    EXPECT_EQ(registry.TableCount(), 3);
}

TEST(LookupTables, AnotherSizeTagDoesNotDisturbAHeldTable)
{
    LookupTableRegistry registry;
    auto held = registry.FindOrCreate(CString(u"1 pole l"), 44100);
    held->SetSize(514);
    held->SetValue(10, 0.25f);
    held->initialised = true;
    // Kept to show below that the storage was neither moved nor refilled.
    const float* data = held->Data();

    auto at_48k = registry.FindOrCreate(CString(u"1 pole l"), 48000);
    EXPECT_NE(at_48k, held);
    EXPECT_FALSE(at_48k->initialised);
    // The first holder's table is untouched.
    EXPECT_TRUE(held->initialised);
    EXPECT_EQ(held->Data(), data);
    EXPECT_EQ(held->GetCount(), 514);
    EXPECT_EQ(held->GetValue(10), 0.25f);

    // The name now stands for the newest table.
    at_48k->SetSize(514);
    at_48k->initialised = true;
    EXPECT_EQ(registry.FindOrCreate(CString(u"1 pole l"), 48000), at_48k);
    // The older table has left the registry and lives on only through its holder; the name counts
    // once.
    EXPECT_EQ(registry.TableCount(), 1);
}

TEST(LookupTables, AnotherCountDoesNotDisturbAHeldTable)
{
    LookupTableRegistry registry;
    auto held = registry.FindOrCreate(CString(u"plugin table"), 44100, 100);
    // The size is set to the count asked for, so the next request for 100 finds this same table.
    held->SetSize(100);
    held->initialised = true;
    auto same = registry.FindOrCreate(CString(u"plugin table"), 44100, 100);
    EXPECT_EQ(same, held);
    auto bigger = registry.FindOrCreate(CString(u"plugin table"), 44100, 200);
    EXPECT_NE(bigger, held);
    EXPECT_FALSE(bigger->initialised);
    EXPECT_EQ(held->GetCount(), 100);
    EXPECT_TRUE(held->initialised);
}

TEST(LookupTables, UnheldTableIsRefilledInPlace)
{
    LookupTableRegistry registry;
    LookupTable* first = nullptr;
    {
        auto t = registry.FindOrCreate(CString(u"Moog LP kp"), 44100);
        t->SetSize(4);
        t->initialised = true;
        // A raw pointer does not hold the table, so after this block the registry alone has it and
        // may reuse it.
        first = t.get();
    }
    auto again = registry.FindOrCreate(CString(u"Moog LP kp"), 96000);
    EXPECT_EQ(again.get(), first);
    // Reuse for another size tag clears the flag, which tells the caller to fill the table again.
    EXPECT_FALSE(again->initialised);
    auto same_tag = registry.FindOrCreate(CString(u"Moog LP kp"), 96000);
    EXPECT_EQ(same_tag, again);
}

TEST(SincTable, MatchesWindowedSincReference)
{
    LookupTableRegistry registry;
    auto t = GetInterpolationTable(registry);
    ASSERT_TRUE(t->initialised);
    ASSERT_EQ(t->GetCount(), kSincTableSize);
    EXPECT_EQ(GetInterpolationTable(registry), t);

    // Double-precision reference of each phase, normalised.
    for (int j = 0; j < kSincPhases; ++j) {
        double taps[kSincTaps];
        double sum = 0;
        for (int k = 0; k < kSincTaps; ++k) {
            // Distance from the centre in 1/32 of a tap. For phase 0 and k = 4 it is -128 + 128 =
            // 0, the peak; taps are stored in reverse, so that lands at entry 7 - 4 = 3.
            const int b = j - 128 + 32 * k;
            const double x = b * std::numbers::pi / 32;
            const double w = std::cos(b * std::numbers::pi / 256);
            // The centre is set to 1 because sin(x) / x would be 0 / 0 there. The squared cosine
            // is the window, which reaches zero at b = -128.
            taps[k] = b == 0 ? 1.0 : std::sin(x) / x * w * w;
            sum += taps[k];
        }
        for (int k = 0; k < kSincTaps; ++k)
            EXPECT_NEAR(t->GetValue(8 * j + 7 - k), taps[k] / sum, 1e-6) << j << "," << k;
    }
    // Phase 0 has its peak at entry 3; block 32 is block 0 shifted by one tap.
    EXPECT_NEAR(t->GetValue(3), 1.0f, 1e-6);
    EXPECT_EQ(t->GetValue(256), 0.0f);
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(t->GetValue(257 + i), t->GetValue(i), 1e-6) << i;
    // One block more than there are phases: the shifted copy of block 0 must also sum to 1.
    for (int block = 0; block <= kSincPhases; ++block) {
        double s = 0;
        for (int i = 0; i < 8; ++i) {
            const float v = t->GetValue(8 * block + i);
            EXPECT_TRUE(v == 0.0f || std::fabs(v) >= 1e-20f);
            s += v;
        }
        EXPECT_NEAR(s, 1.0, 1e-5) << block;
    }
    for (int i = 265; i < kSincTableSize; ++i) EXPECT_EQ(t->GetValue(i), 0.0f);
}

TEST(StreamStateNames, Texts)
{
    // Wrapped in string views because comparing the bare pointers would compare addresses, not
    // text.
    EXPECT_EQ(std::u16string_view(GetStatString(0)), u"ST_STOP");
    EXPECT_EQ(std::u16string_view(GetStatString(1)), u"ST_STATIC");
    EXPECT_EQ(std::u16string_view(GetStatString(2)), u"ST_RUN");
    EXPECT_EQ(std::u16string_view(GetStatString(3)), u"GetStatString ERROR");
    EXPECT_EQ(std::u16string_view(GetStatString(-1)), u"GetStatString ERROR");
}

}  // namespace
