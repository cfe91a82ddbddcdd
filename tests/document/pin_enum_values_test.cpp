// The enumeration values a document module reports for a pin: for an
// output, those of the list of the input it is wired to ("Voltage To List"
// reads them when the graph is built), in list order, up to a limit.
#include <gtest/gtest.h>

#include <vector>

#include "document/CUG.h"
#include "modules/utility/ug_voltage_to_enum.h"
#include "shell/Startup.h"
#include "testkit/ProjectBuilder.h"

namespace {

using vn::testkit::PinNamed;
using vn::testkit::ProjectBuilder;

struct Case {
    const char16_t* target_type;
    const char16_t* target_pin;
    std::vector<int> values;
};

TEST(PinEnumValues, AnOutputReportsTheListOfTheInputItDrives)
{
    StartUpGlobals();
    vn::testkit::RegisterTestModuleTypes();
    const Case cases[] = {
        {u"Test Enum In", u"Choice", {0, 1}},       // "X,Y"
        {u"Volt Meter", u"Update Rate", {2, 5}},    // "Regular=2, Fast=5"
        {u"VCA", u"Response Curve", {1, 2, 3, 0}},  // "Exponential=1,Linear,Decibel,Decibel (old)=0"
    };
    for (const Case& c : cases) {
        ProjectBuilder b;
        CUG* chooser = b.AddModule(b.Root(), u"Voltage To List", u"Chooser");
        CUG* target = b.AddModule(b.Root(), c.target_type, u"Target");
        ASSERT_NE(chooser, nullptr);
        ASSERT_NE(target, nullptr);
        // Unwired: no list.
        EXPECT_TRUE(chooser->GetPinEnumValues(ug_voltage_to_enum::PN_LIST_OUT, 100).empty());
        b.Connect(b.Root(), PinNamed(chooser, u"List Out"), PinNamed(target, c.target_pin));
        EXPECT_EQ(chooser->GetPinEnumValues(ug_voltage_to_enum::PN_LIST_OUT, 100), c.values)
            << std::u16string_view(c.target_type).size();
        EXPECT_EQ(chooser->GetPinEnumValues(ug_voltage_to_enum::PN_LIST_OUT, 1).size(), 1u);
        EXPECT_TRUE(chooser->GetPinEnumValues(99, 100).empty());
    }
}

// A range list names every value from one end to the other; one with equal
// ends names one value, and a long one is cut at the limit.
TEST(PinEnumValues, RangesAreWalkedUpToTheLimit)
{
    StartUpGlobals();
    ProjectBuilder b;
    CUG* chooser = b.AddModule(b.Root(), u"Voltage To List", u"Chooser");
    CUG* slider = b.AddModule(b.Root(), u"Slider", u"Slider");
    b.Connect(b.Root(), PinNamed(chooser, u"List Out"), PinNamed(slider, u"MIDI NRPN"));  // "range 0,16255"
    const std::vector<int> values =
        chooser->GetPinEnumValues(ug_voltage_to_enum::PN_LIST_OUT, ug_voltage_to_enum::kMaxEntries);
    ASSERT_EQ(values.size(), ug_voltage_to_enum::kMaxEntries);
    for (size_t i = 0; i < values.size(); ++i) ASSERT_EQ(values[i], static_cast<int>(i));
}

}  // namespace
