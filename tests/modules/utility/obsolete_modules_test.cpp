// Obsolete module types keep their registrations and pin lists unchanged, so
// that old patches load with their wires.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "modules/utility/ug_obsolete.h"
#include "registry/ModuleRegistry.h"
#include "registry/ModuleTypeFlags.h"
#include "registry/Module_Info.h"
#include "tests/modules/utility/ModuleTables.h"

namespace {

using utility_test::PinShape;

// One obsolete type: the id it is looked up by, the class its factory must create, and its pins in
// list order.
struct ObsoleteCase {
    const char* name;
    const char16_t* id;
    const char* class_name;
    // The order is part of the expectation, so a pin added in the middle or moved fails the row
    // even if its own data is right.
    std::vector<PinShape> pins;
};

class ObsoleteModule : public ::testing::TestWithParam<ObsoleteCase> {};

TEST_P(ObsoleteModule, KeepsItsRegistrationAndPins)
{
    const ObsoleteCase& c = GetParam();
    // The three numbers are the same for every row. A type registered with other values needs them
    // as fields of the case first.
    utility_test::ExpectRegistration({c.id, 0x108, 0, 32829, c.class_name});
    // The lookup result is used directly, so each id in the table must be registered. The
    // unique_ptr takes over the new object, which is never started: listing pins needs no running
    // engine.
    std::unique_ptr<ug_base> dsp(LookupModuleInfo(CString(c.id))->CreateDspObject());
    PinList pins;
    dsp->ListPins(pins);
    utility_test::ExpectPins(pins, 0, c.pins);
}

// Each pin row gives name, direction, data type, default text and flags. The two switches mirror
// each other: the first has one input and four outputs, the second four inputs and one output,
// both behind a "Choice" pin at index 0. "Button" has eleven pins, and the test below relies on
// their positions.
INSTANTIATE_TEST_SUITE_P(Types, ObsoleteModule,
                         ::testing::Values(ObsoleteCase{"Switch_obs",
                                                        u"Switch_obs",
                                                        "ug_obs_USwitch_v1",
                                                        {{u"Choice", DR_IN, DT_ENUM, u"0", 0x1},
                                                         {u"Input", DR_IN, DT_FSAMPLE, u"", IO_LINEAR_INPUT},
                                                         {u"Output 1", DR_OUT, DT_FSAMPLE, u"", 0},
                                                         {u"Output 2", DR_OUT, DT_FSAMPLE, u"", 0},
                                                         {u"Output 3", DR_OUT, DT_FSAMPLE, u"", 0},
                                                         {u"Output 4", DR_OUT, DT_FSAMPLE, u"", 0}}},
                                           ObsoleteCase{"Switch2_obs",
                                                        u"Switch2_obs",
                                                        "ug_obs_USwitch2_v1",
                                                        {{u"Choice", DR_IN, DT_ENUM, u"0", 0x1},
                                                         {u"Input 1", DR_IN, DT_FSAMPLE, u"", IO_LINEAR_INPUT},
                                                         {u"Input 2", DR_IN, DT_FSAMPLE, u"", IO_LINEAR_INPUT},
                                                         {u"Input 3", DR_IN, DT_FSAMPLE, u"", IO_LINEAR_INPUT},
                                                         {u"Input 4", DR_IN, DT_FSAMPLE, u"", IO_LINEAR_INPUT},
                                                         {u"Output", DR_OUT, DT_FSAMPLE, u"", 0}}},
                                           ObsoleteCase{"Button",
                                                        u"Button",
                                                        "ug_obs_UPushButton",
                                                        {{u"Channel", DR_IN, DT_ENUM, u"-1", 0x3},
                                                         {u"MIDI In", DR_IN, DT_MIDI, u"0", 0},
                                                         {u"MIDI Out", DR_OUT, DT_MIDI, u"", 0},
                                                         {u"MIDI Controller ID", DR_IN, DT_ENUM, u"11", 0x1},
                                                         {u"Ignore Program Change", DR_IN, DT_BOOL, u"0", 0},
                                                         {u"MIDI NRPN", DR_IN, DT_ENUM, u"0", 0},
                                                         {u"Signal Out", DR_OUT, DT_FSAMPLE, u"", 0},
                                                         {u"Inverse Out", DR_OUT, DT_FSAMPLE, u"", 0},
                                                         {u"Lo Value", DR_IN, DT_FSAMPLE, u"0", 0},
                                                         {u"Hi Value", DR_IN, DT_FSAMPLE, u"10", 0},
                                                         {u"Toggle", DR_IN, DT_BOOL, u"0", 0}}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Checks texts that the pin rows above don't carry: the choice lists and the notes.
TEST(ObsoleteModule, SwitchChoiceAndButtonListsAreTheOldOnes)
{
    PinList sw, button;
    // The temporary module is gone after this statement while its pin list is still read below, so
    // the texts must not live inside the module object.
    ug_obs_USwitch_v1().ListPins(sw);
    ug_obs_UPushButton().ListPins(button);
    EXPECT_EQ(std::u16string_view(sw[0].enum_list), u"1,2,3,4");
    // The Channel pin's default "-1" in the table is the value this list gives to "All", so the
    // two must change together.
    EXPECT_EQ(std::u16string_view(button[0].enum_list), u"All=-1,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16");
    EXPECT_EQ(std::u16string_view(button[0].notes), u"MIDI Channel");
    // Index 5 is "MIDI NRPN", which offers a numeric range instead of named choices.
    EXPECT_EQ(std::u16string_view(button[5].enum_list), u"range 0,16255");
    // Only one entry of the controller list is looked for: the one that the pin's default "11"
    // selects. The other entries may change without failing here.
    EXPECT_NE(std::u16string_view(button[3].enum_list).find(u"11 - Expression=11"), std::u16string_view::npos);
    // Index 10 is "Toggle", the last pin of the list.
    EXPECT_EQ(std::u16string_view(button[10].notes), u"One click for ON one for OFF");
}

}  // namespace
