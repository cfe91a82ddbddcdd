/*
 * Checks that texts registered under a number are found again, that an unknown number differs from
 * an empty text, and that a number already taken keeps its first text.
 */
#include "platform/win/StringResources.h"

#include <gtest/gtest.h>

namespace {
using namespace vn::win;

// A namespace-scope object, so both texts are registered before the tests run.
const StringResourceRegistrar registered{{900001, u"Oscillator"}, {900002, u"Waveform"}};

TEST(StringResources, RegisteredTextsAreFoundByIdOthersAreMissing)
{
    EXPECT_EQ(FindStringResource(900001), u"Oscillator");
    EXPECT_EQ(FindStringResource(900002), u"Waveform");
    EXPECT_FALSE(FindStringResource(900003).has_value());
    EXPECT_TRUE(RegisterStringResource(900003, u""));
    EXPECT_EQ(FindStringResource(900003), u"");  // present but empty
    EXPECT_FALSE(RegisterStringResource(900001, u"Other"));
    EXPECT_EQ(FindStringResource(900001), u"Oscillator");  // the first stays
}

}  // namespace
