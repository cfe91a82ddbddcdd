// Scrambling of the embedded project: round trips, and the stored format.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "platform/resource/ProjectScramble.h"

namespace {

TEST(ProjectScramble, RoundTripsRandomBuffers)
{
    std::mt19937 random(20261221);
    for (size_t size : {size_t{0}, size_t{1}, size_t{2}, size_t{3}, size_t{17}, size_t{4096}, size_t{100003}}) {
        SCOPED_TRACE(size);
        for (int round = 0; round < 4; ++round) {
            std::vector<uint8_t> original(size);
            for (uint8_t& b : original) b = static_cast<uint8_t>(random());
            std::vector<uint8_t> bytes = original;
            ScrambleProject(bytes.data(), bytes.size());
            if (size > 0) {
                EXPECT_NE(bytes[0], original[0]);
            }
            UnscrambleProject(bytes.data(), bytes.size());
            EXPECT_EQ(bytes, original);
            // And the other way round: stored bytes of any value unscramble and scramble back.
            UnscrambleProject(bytes.data(), bytes.size());
            ScrambleProject(bytes.data(), bytes.size());
            EXPECT_EQ(bytes, original);
        }
    }
    UnscrambleProject(nullptr, 5);  // no buffer: nothing happens
    ScrambleProject(nullptr, 5);
}

TEST(ProjectScramble, StoredFormatIsFixed)
{
    // Packed libraries depend on these bytes: key 0xA7; after a stored byte
    // with bit 4 set the next byte is skipped.
    std::vector<uint8_t> bytes = {0x00, 0x01, 0x02, 0xB7, 0x04, 0x05, 0x10, 0xFF};
    ScrambleProject(bytes.data(), bytes.size());
    const std::vector<uint8_t> stored = {0xA7, 0xA6, 0xA5, 0x10, 0x04, 0xA2, 0xB7, 0xFF};
    EXPECT_EQ(bytes, stored);
    UnscrambleProject(bytes.data(), bytes.size());
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0x00, 0x01, 0x02, 0xB7, 0x04, 0x05, 0x10, 0xFF}));
}

}  // namespace
