// "List Entry": a 16-bit choice among the entries of the list input its
// "Choice" feeds, the step buttons' walk through that list and the place of
// each entry around a rotary switch.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "controls/Ctl_Combo.h"
#include "controls/EnumStep.h"
#include "controls/RotarySwitchLayout.h"
#include "document/DocumentCodes.h"
#include "document/GuiBindingTypes.h"
#include "modules/utility/ug_combobox.h"
#include "tests/controls/ControlRig.h"

using namespace controls_test;
using vn::testkit::PinNamed;

namespace {

// Either pointer may be null if the module or its variable is not found; the constructor does not
// check, so a test asserts the ones it uses before going on.
struct ListRig : ControlRig {
    ListRig()
    {
        list = Add<Ctl_Combo>(u"List Entry", u"Mode");
        value = VariableOf<GuiEnumVariable>(list, ug_combobox::PN_PATCH_VALUE_GUI);
    }
    Ctl_Combo* list = nullptr;
    GuiEnumVariable* value = nullptr;
};

}  // namespace

// The choice is stored as a short, so a wider number wraps: 70000 - 65536 = 4464, and 32768
// becomes -32768. The value read back and its text follow the stored number, not the written one.
TEST(ListEntryControl, ValuesAreSixteenBitsWithTheirSign)
{
    ListRig rig;
    ASSERT_TRUE(rig.list && rig.value);
    EXPECT_EQ(rig.list->GetDatatype(), DT_ENUM);
    const struct {
        int written;
        short stored;
        const char16_t* text;
    } cases[] = {
        {70000, 4464, u"4464"}, {-1, -1, u"-1"}, {32768, -32768, u"-32768"}, {65535, -1, u"-1"}, {3, 3, u"3"},
    };
    for (const auto& c : cases) {
        rig.list->SetEnumValue(-1, c.written);
        EXPECT_EQ(rig.value->GetValue(), c.stored) << c.written;
        EXPECT_EQ(rig.list->GetEnumValue(-1), c.stored) << c.written;
        EXPECT_EQ(rig.list->GetValueText(), c.text) << c.written;
    }
    // Text is read as a leading number: the space in front is skipped and reading stops at the
    // first character that is no digit.
    rig.list->SetValueText(CString(u" 12 apples"));
    EXPECT_EQ(rig.value->GetValue(), 12);
}

TEST(ListEntryControl, ItsListIsTheWiredInputsAndPatchMemoryKeepsTheChoice)
{
    ListRig rig;
    ASSERT_TRUE(rig.list && rig.value);
    EXPECT_EQ(rig.list->GetEnumList(), u"<none>");
    CUG* osc = rig.b.AddModule(rig.patch, CString(u"Test Osc"), CString(u"Osc"));
    rig.b.Connect(rig.patch, PinNamed(rig.list, CString(u"Choice")), PinNamed(osc, CString(u"Mode")));
    EXPECT_EQ(rig.list->GetEnumList(), u"Sine,Saw,Square");

    CountingWatcher combo;
    combo.SetParameter(rig.list);
    combo.reads = 0;
    rig.list->SetValueText(CString(u"2"));
    EXPECT_EQ(combo.reads, 1);
    EXPECT_EQ(rig.list->GetDisplayText(), u"Square");
    PatchParameter_base* parameter = rig.ParameterOf(rig.list);
    ASSERT_NE(parameter, nullptr);
    // Program 4 gets a different choice so that going back to 0 and then to 4 proves both are
    // kept.
    rig.Patches().SetCurrentPatch(4);
    rig.list->SetValueText(CString(u"1"));
    rig.Patches().SetCurrentPatch(0);
    EXPECT_EQ(rig.list->GetEnumValue(-1), 2);
    rig.Patches().SetCurrentPatch(4);
    EXPECT_EQ(rig.list->GetEnumValue(-1), 1);
    EXPECT_EQ(rig.list->GetDisplayText(), u"Saw");
}

TEST(ListEntryControl, ListChangesRebuildEveryFaceButTheComboBox)
{
    // A new rig for each appearance keeps one round's settings and notices out of the next.
    for (int appearance = Ctl_Combo::kComboBox; appearance <= Ctl_Combo::kUpDownSelect; ++appearance) {
        ListRig rig;
        ASSERT_NE(rig.list, nullptr);
        CString setting;
        setting.Format(u"%d", appearance);
        PinNamed(rig.list, CString(u"Appearance"))->SetDefault(setting);
        Recorder container;
        // Added after the appearance is set, so the notice from that change is not counted as a
        // rebuild.
        rig.patch->AddListener(&container);
        IPlug* choice = PinNamed(rig.list, CString(u"Choice"));
        rig.list->OnPlugNotify(choice, choice, PLUG_EVENT_ENUM_LIST_CHANGED);
        EXPECT_EQ(container.Count(NOTIFY_CHILD_CHANGED), appearance == Ctl_Combo::kComboBox ? 0 : 1) << appearance;
    }
}

// The control reads the new setting from the far pin, passed as the second argument, and makes it
// its own choice.
TEST(ListEntryControl, FollowsASettingChangedAtTheOtherEndOfItsWire)
{
    ListRig rig;
    ASSERT_NE(rig.list, nullptr);
    CUG* sink = rig.b.AddModule(rig.patch, CString(u"Test Enum In"), CString(u"Sink"));
    IPlug* input = PinNamed(sink, CString(u"Choice"));
    rig.b.Connect(rig.patch, PinNamed(rig.list, CString(u"Choice")), input);
    input->SetDefault(CString(u"1"));
    CountingWatcher combo;
    // The watcher is attached after the far pin was changed, so the one read counted comes from
    // the explicit notice below.
    combo.SetParameter(rig.list);
    combo.reads = 0;
    rig.list->OnPlugNotify(PinNamed(rig.list, CString(u"Choice")), input, PLUG_EVENT_SETTING_CHANGED);
    EXPECT_EQ(rig.list->GetEnumValue(-1), 1);
    EXPECT_EQ(combo.reads, 1);
}

// Steps go from entry to entry and return the entry's value, not its position: from 20 in
// Lo=10,Mid=20,Hi=30 the next is 30. A value outside the list starts at the first entry going
// forward and at the last going back. With an empty list, or a mode of 0, the value stays as it
// is.
TEST(ListEntryControl, StepButtonsWalkTheListAndWrap)
{
    const struct {
        const char16_t* list;
        int value;
        int mode;
        int selected;
    } cases[] = {
        {u"A,B,C", 0, kStepNext, 1},
        {u"A,B,C", 2, kStepNext, 0},  // the last wraps to the first
        {u"A,B,C", 0, kStepPrevious, 2},
        {u"A,B,C", 1, kStepPrevious, 0},
        {u"A,B,C", 7, kStepNext, 0},
        {u"A,B,C", 7, kStepPrevious, 2},  // not in the list
        {u"Lo=10,Mid=20,Hi=30", 20, kStepNext, 30},
        {u"Lo=10,Mid=20,Hi=30", 10, kStepPrevious, 30},
        {u"range 3,5", 5, kStepNext, 3},
        {u"<none>", 0, kStepNext, 0},
        {u"<none>", 0, kStepPrevious, 0},
        {u"", 4, kStepNext, 4},
        {u"A,B,C", 1, 0, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StepEnumValue(CString(c.list), c.value, c.mode), c.selected)
            << Utf8(c.list) << " " << c.value << " " << c.mode;
}

// Angles are measured from straight right, with y growing downwards, so the first entry has a
// negative angle. Five rows 14 apart reach 28 above and below the centre; on a radius of 35 that
// is asin(28 / 35) = 53.1 degrees, and four steps of 26.6 degrees cover the sweep.
TEST(ListEntryControl, RotarySwitchPutsFiveEntriesInOneColumn)
{
    const RotarySwitchLayout l = LayoutRotarySwitch(12.0f, 5);
    EXPECT_FALSE(l.two_columns);
    EXPECT_EQ(l.rows, 5);
    EXPECT_DOUBLE_EQ(l.radius, 35.0);
    EXPECT_DOUBLE_EQ(l.spacing, 14.0);
    EXPECT_DOUBLE_EQ(l.half_height, 28.0);
    EXPECT_DOUBLE_EQ(l.start, -std::asin(0.8));
    EXPECT_DOUBLE_EQ(l.step, 2.0 * std::asin(0.8) / 4.0);
    // Rows are evenly spaced although the angles are evenly stepped, and the two do not agree in
    // between: entry 1 points 26.6 degrees up, where the radius lies at y = -15.7, but its row is
    // -14. The row therefore has to come from the spacing.
    const double rows[] = {-28.0, -14.0, 0.0, 14.0, 28.0};
    for (int i = 0; i < 5; ++i) {
        const RotaryEntryPlace p = PlaceRotaryEntry(l, i, 10.0, 20, 12);
        EXPECT_DOUBLE_EQ(p.y, rows[i]) << i;
        EXPECT_GT(p.x, 0.0) << i;  // on the right
    }
    // The middle entry points straight right: a line from the knob's edge to
    // the radius, the label 4 pixels beyond it.
    const RotaryEntryPlace middle = PlaceRotaryEntry(l, 2, 10.0, 20, 12);
    EXPECT_EQ(middle.line, (std::vector<RotaryPoint>{{10, 0}, {35, 0}}));
    EXPECT_EQ(middle.label, (RotaryPoint{39, -6}));
    // The top entry's ray reaches its row exactly at the radius.
    const RotaryEntryPlace top = PlaceRotaryEntry(l, 0, 10.0, 20, 12);
    ASSERT_EQ(top.line.size(), 2u);
    EXPECT_EQ(top.line[0], (RotaryPoint{6, -8}));
    EXPECT_NEAR(top.line[1].x, 21, 1);
    EXPECT_NEAR(top.line[1].y, -28, 1);
    EXPECT_EQ(top.label, (RotaryPoint{25, -34}));
    // The same start and sweep as fractions of a full turn, about -0.148 and 0.295, so the knob's
    // travel ends on the first and last entries.
    EXPECT_DOUBLE_EQ(l.KnobOffset(), -std::asin(0.8) / (2.0 * std::numbers::pi));
    EXPECT_DOUBLE_EQ(l.KnobScale(), 2.0 * std::asin(0.8) / (2.0 * std::numbers::pi));
}

// In two columns the entries go round the whole circle: eight steps of 45 degrees, the first one
// and a half steps above straight right. Four rows 17.5 apart likewise put the outer ones 1.5 x
// 17.5 = 26.25 from the centre.
TEST(ListEntryControl, RotarySwitchPutsEightEntriesInTwoColumns)
{
    const RotarySwitchLayout l = LayoutRotarySwitch(12.0f, 8);
    EXPECT_TRUE(l.two_columns);
    EXPECT_EQ(l.rows, 4);
    EXPECT_DOUBLE_EQ(l.radius, 35.0);
    EXPECT_DOUBLE_EQ(l.spacing, 17.5);
    EXPECT_DOUBLE_EQ(l.half_height, 26.25);
    EXPECT_DOUBLE_EQ(l.step, std::numbers::pi / 4.0);
    EXPECT_DOUBLE_EQ(l.start, -3.0 * std::numbers::pi / 8.0);
    const double rows[] = {-26.25, -8.75, 8.75, 26.25, 26.25, 8.75, -8.75, -26.25};
    for (int i = 0; i < 8; ++i) {
        const RotaryEntryPlace p = PlaceRotaryEntry(l, i, 10.0, 20, 12);
        EXPECT_DOUBLE_EQ(p.y, rows[i]) << i;
        EXPECT_EQ(p.x > 0.0, i < 4) << i;  // right from the top down, left from the bottom up
        EXPECT_EQ(p.label.x < 0, i >= 4) << i;
    }
    // An odd count in two columns spaces the angles for one more position
    // and leaves the middle entry below the knob.
    const RotarySwitchLayout odd = LayoutRotarySwitch(20.0f, 5);
    ASSERT_TRUE(odd.two_columns);
    EXPECT_EQ(odd.rows, 2);
    EXPECT_DOUBLE_EQ(odd.step, std::numbers::pi / 3.0);
    const RotaryEntryPlace below = PlaceRotaryEntry(odd, 2, 10.0, 20, 12);
    EXPECT_EQ(below.x, 0.0);
    EXPECT_GT(below.y, odd.radius);
    EXPECT_EQ(below.label.x, -10);  // centred
    // One entry sits at angle 0.
    const RotarySwitchLayout one = LayoutRotarySwitch(12.0f, 1);
    EXPECT_EQ(one.start, 0.0);
    EXPECT_EQ(one.step, 0.0);
}
