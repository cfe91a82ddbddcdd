#pragma once
// Checks a module's pin list against a table of expected pins.
#include <gtest/gtest.h>

#include <cstddef>
#include <span>

#include "engine/PinDescription.h"

namespace utility_test {

struct PinShape {
    const char16_t* name;
    int direction;
    int datatype;
    const char16_t* def;
    int flags;
};

// The pins from index `first` on are the expected ones, in order.
inline void ExpectPins(const PinList& pins, size_t first, std::span<const PinShape> expected)
{
    ASSERT_EQ(pins.size(), first + expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const PinDescription& p = pins[first + i];
        EXPECT_EQ(p.name, expected[i].name) << first + i;
        EXPECT_EQ(p.direction, expected[i].direction) << first + i;
        EXPECT_EQ(p.datatype, expected[i].datatype) << first + i;
        EXPECT_EQ(p.default_text, expected[i].def) << first + i;
        EXPECT_EQ(p.flags, expected[i].flags) << first + i;
    }
}

}  // namespace utility_test
