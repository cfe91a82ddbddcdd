// "Inverter", "Denormal Detector", "Denormal Cleaner" and "Thrasher" on the
// bit patterns that matter: subnormals of every kind, zeros, normals, NaN.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "modules/utility/UThrasher.h"
#include "tests/modules/utility/ModuleUnderTest.h"

namespace {

constexpr uint32_t kSign = 0x80000000u;

struct BitsCase {
    const char* what;
    uint32_t in;
    bool subnormal;
};

// Samples by their bits: 2^-140 has a low mantissa bit only, 2^-127 the
// highest one, 0x007FFFFF is the largest subnormal, 0x00800000 the
// smallest normal.
const BitsCase kCases[] = {
    {"2^-140", 0x00000200u, true},
    {"2^-127", 0x00400000u, true},
    {"2^-149, the smallest", 0x00000001u, true},
    {"-2^-130", kSign | 0x00080000u, true},
    {"the largest subnormal", 0x007FFFFFu, true},
    {"the smallest normal", 0x00800000u, false},
    {"0", 0x00000000u, false},
    {"-0", kSign, false},
    {"1 V", std::bit_cast<uint32_t>(0.1f), false},
    {"-3 V", std::bit_cast<uint32_t>(-0.3f), false},
    {"a NaN with a payload", 0x7FC00123u, false},
    {"infinity", 0x7F800000u, false},
};

// Runs a one-input module over the table (one case per sample) and gives
// the output's bits.
std::vector<uint32_t> RunBits(const char16_t* id)
{
    ModuleUnderTest mut(CreateModule(id));
    mut.Stream(0, [](uint32_t t) { return std::bit_cast<float>(kCases[t % std::size(kCases)].in); });
    mut.Start(ModuleUnderTest::kBlock);
    mut.Run(ModuleUnderTest::kBlock);
    std::vector<uint32_t> bits;
    for (size_t i = 0; i < std::size(kCases); ++i) bits.push_back(std::bit_cast<uint32_t>(mut.Output(0)[i]));
    return bits;
}

TEST(SmallUtilities, DenormalDetectorFlagsEverySubnormalWith50Volts)
{
    const std::vector<uint32_t> out = RunBits(u"Denormal Detector");
    for (size_t i = 0; i < std::size(kCases); ++i)
        EXPECT_EQ(std::bit_cast<float>(out[i]), kCases[i].subnormal ? 5.0f : 0.0f) << kCases[i].what;
}

TEST(SmallUtilities, DenormalCleanerClearsSubnormalsAndZerosToPlusZero)
{
    const std::vector<uint32_t> out = RunBits(u"Denormal Cleaner");
    for (size_t i = 0; i < std::size(kCases); ++i) {
        const bool cleared = kCases[i].subnormal || (kCases[i].in & ~kSign) == 0;
        EXPECT_EQ(out[i], cleared ? 0u : kCases[i].in) << kCases[i].what;
    }
}

TEST(SmallUtilities, InverterFlipsTheSignBitOfEverySample)
{
    // 1 V gives -1 V, 0 gives -0, a NaN keeps its payload.
    const std::vector<uint32_t> out = RunBits(u"Inverter");
    for (size_t i = 0; i < std::size(kCases); ++i) EXPECT_EQ(out[i], kCases[i].in ^ kSign) << kCases[i].what;
}

TEST(SmallUtilities, ThrasherDoesNothing)
{
    ModuleUnderTest mut(CreateModule(u"Thrasher"));
    ASSERT_EQ(mut.Inputs(), 1);
    ASSERT_EQ(mut.Outputs(), 2);
    mut.Stream(0, [](uint32_t t) { return 0.1f * static_cast<float>(t % 9); });
    mut.Start(4 * ModuleUnderTest::kBlock);
    mut.Run(4 * ModuleUnderTest::kBlock);
    for (int k = 0; k < 2; ++k) {
        for (float x : mut.Output(k)) ASSERT_EQ(x, 0.0f);
        EXPECT_TRUE(mut.States(k).empty());
    }
    PinList pins;
    UThrasher().ListPins(pins);
    ASSERT_EQ(pins.size(), 4u);
    EXPECT_EQ(std::u16string_view(pins[UThrasher::PN_TEST_POINTS].name), u"Number of test points");
    EXPECT_EQ(pins[UThrasher::PN_TEST_POINTS].datatype, DT_DOUBLE);
    EXPECT_EQ(std::u16string_view(pins[UThrasher::PN_TEST_POINTS].default_text), u"20");
}

}  // namespace
