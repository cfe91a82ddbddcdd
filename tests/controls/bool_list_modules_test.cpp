// The bool and list modules: the fan-out of one bool, the row of bools that
// shows or selects a list entry, and the two steppers through a list.
// Momentary buttons act on release.
#include <gtest/gtest.h>

#include <vector>

#include "controls/ExtraPins.h"
#include "controls/GuiSideModule.h"
#include "controls/ListStepper.h"
#include "document/CPlugSdk2Dynamic.h"
#include "tests/controls/GuiSideRig.h"

using namespace guiside;
using vn::testkit::PinNamed;
using vn::testkit::ProjectBuilder;

namespace {

// The values have gaps, so a value can't be mistaken for a position: B is 5 but stands at position
// 1. The gaps also leave numbers such as 3 that no entry has.
constexpr const char16_t* kABC = u"A=0,B=5,C=9";

// One step from the value from, and the value expected after it. Where the two are equal, the step
// is held at an end of the list. A start of 3 is on no entry: going up then lands on the first
// entry, 0, and going down on the last, 9, with or without wrap.
struct StepCase {
    int from;
    StepDirection direction;
    bool wrap;
    int to;
};

// A, B and C with the values 0, 5 and 9.
constexpr StepCase kStepCases[] = {
    {9, StepDirection::kUp, false, 9},   {9, StepDirection::kUp, true, 0},   {0, StepDirection::kDown, true, 9},
    {0, StepDirection::kDown, false, 0}, {0, StepDirection::kUp, false, 5},  {5, StepDirection::kUp, true, 9},
    {5, StepDirection::kDown, false, 0}, {3, StepDirection::kUp, false, 0},  {3, StepDirection::kDown, false, 9},
    {3, StepDirection::kUp, true, 0},    {3, StepDirection::kDown, true, 9},
};

// Used in failure messages to tell apart rows with the same start value.
const char* Name(StepDirection d)
{
    return d == StepDirection::kUp ? "up" : "down";
}

}  // namespace

TEST(EnumStep, WalksTheListWithAndWithoutWrap)
{
    // The result is an optional, so a row also fails if no value comes back.
    for (const StepCase& c : kStepCases)
        EXPECT_EQ(StepListValue(CString(kABC), c.from, c.direction, c.wrap), c.to)
            << c.from << " " << Name(c.direction) << (c.wrap ? " wrap" : "");
    // With no entries there is nothing to step to, and wrap doesn't change that: the result is
    // empty, not the 3 passed in.
    EXPECT_FALSE(StepListValue(CString(), 3, StepDirection::kUp, true).has_value());
    // A repeated value: the step goes on from its last appearance.
    EXPECT_EQ(StepListValue(CString(u"a=1,b=2,c=1,d=4"), 1, StepDirection::kUp, false), 4);
    // A list may also be given as a range. 4 is its upper end, so wrapping upwards gives the lower
    // end, 2.
    EXPECT_EQ(StepListValue(CString(u"range 2,4"), 4, StepDirection::kUp, true), 2);
}

// The three pins are inputs here, fed from variables that the test owns. Writing up or down stands
// for a neighbour's button, and the step comes back through the shared value.
TEST(Increment, StepsOnTheButtonsReleaseOnly)
{
    ProjectBuilder b;
    CUG* module = b.AddModule(b.Root(), u"Increment");
    ASSERT_NE(module, nullptr);
    EnumSource value;
    value.GetMetaData().SetEnumList(kABC);
    BoolSource up;
    BoolSource down;
    Feed(module, u"Value", &value);
    Feed(module, u"Increment", &up);
    Feed(module, u"Decrement", &down);
    auto* wrap = VariableOf<variable_base<bool, MetaData_none>>(module, u"Wrap");
    ASSERT_NE(wrap, nullptr);
    Watch<short, MetaData_enum> listener(&value);
    for (const StepCase& c : kStepCases) {
        // The previous row left the value on its own result, so the start is set again before the
        // button is touched.
        value.SetValue(static_cast<short>(c.from), nullptr);
        wrap->SetValue(c.wrap, nullptr);
        BoolSource& button = c.direction == StepDirection::kUp ? up : down;
        button.SetValue(true, nullptr);
        EXPECT_EQ(value.GetValue(), c.from) << "the press does not step";
        // Setting the start value may already have told the listener. Clearing the count here
        // leaves only what the release causes.
        listener.told = 0;
        button.SetValue(false, nullptr);
        EXPECT_EQ(value.GetValue(), c.to) << c.from << " " << Name(c.direction) << (c.wrap ? " wrap" : "");
        // A step held at an end, such as 9 up without wrap, must send nothing. A real step, such
        // as 0 down to 9 with wrap, is told exactly once.
        EXPECT_EQ(listener.told, c.to == c.from ? 0 : 1);
    }
}

// Unlike in the Increment test, the buttons are variables that the module itself binds to its
// pins, so they are fetched from it and written directly. Only Value is fed from outside.
TEST(Increment2, StepsWhenItsOutputIsReleasedFromOutside)
{
    ProjectBuilder b;
    CUG* module = b.AddModule(b.Root(), u"Increment2");
    ASSERT_NE(module, nullptr);
    EnumSource value;
    value.GetMetaData().SetEnumList(kABC);
    Feed(module, u"Value", &value);
    auto* up = VariableOf<UiBoolVariable>(module, u"Increment");
    auto* down = VariableOf<UiBoolVariable>(module, u"Decrement");
    auto* wrap = VariableOf<variable_base<bool, MetaData_none>>(module, u"Wrap");
    ASSERT_TRUE(up && down && wrap);
    for (const StepCase& c : kStepCases) {
        value.SetValue(static_cast<short>(c.from), nullptr);
        wrap->SetValue(c.wrap, nullptr);
        UiBoolVariable* button = c.direction == StepDirection::kUp ? up : down;
        button->SetValue(true, nullptr);
        EXPECT_EQ(value.GetValue(), c.from) << "the press does not step";
        button->SetValue(false, nullptr);
        EXPECT_EQ(value.GetValue(), c.to) << c.from << " " << Name(c.direction) << (c.wrap ? " wrap" : "");
    }
}

namespace {

std::vector<IPlug*> Extra(CUG* module)
{
    return ExtraPins(*module);
}

// Wires count bool outputs of neighbours to the module's spare input, one
// after the other (each wire makes a new spare), and gives back the
// neighbours' output variables in that order.
std::vector<UiBoolVariable*> WireBoolSources(ProjectBuilder& b, CUG* module, int count)
{
    std::vector<UiBoolVariable*> sources;
    for (int i = 0; i < count; ++i) {
        CUG* neighbour = b.AddModule(b.Root(), u"Bool Splitter");
        // The pin named In is the source end of the wire here: its variable is the one a test
        // later writes or reads.
        IPlug* out = PinNamed(neighbour, u"In");
        // Fetched again in each round, because the wire made in the round before turned the old
        // spare into an ordinary pin and put a new one last.
        IPlug* spare = Extra(module).back();
        EXPECT_TRUE(spare->IsSpare());
        b.Connect(b.Root(), out, spare);
        // This follows Connect because the binding needs the wire. It ties the GUI side of the pin
        // to the neighbour's variable, through which the tests exchange values with the module.
        spare->ConnectGuiBinding();
        sources.push_back(dynamic_cast<UiBoolVariable*>(out->GetGuiVariable()));
    }
    return sources;
}

}  // namespace

TEST(BoolSplitter, InReachesEveryConnectedPinButTheSpare)
{
    ProjectBuilder b;
    CUG* module = b.AddModule(b.Root(), u"Bool Splitter");
    ASSERT_NE(module, nullptr);
    const std::vector<UiBoolVariable*> sources = WireBoolSources(b, module, 3);
    // Read after the wiring, so that the list includes the spare added by the last wire.
    const std::vector<IPlug*> extra = Extra(module);
    ASSERT_EQ(extra.size(), 4u) << "three wired pins and the spare";
    ASSERT_TRUE(extra.back()->IsSpare());
    // The spare is tied to a variable by hand, without a wire, so it stays a spare while a write
    // to it would still be seen.
    auto* spare = dynamic_cast<control_std<bool, MetaData_none>*>(extra.back()->GetGuiControl());
    ASSERT_NE(spare, nullptr);
    BoolSource spare_source;
    spare->ConnectTo(&spare_source);  // a value behind the spare is not written
    auto* in = VariableOf<UiBoolVariable>(module, u"In");
    ASSERT_NE(in, nullptr);

    in->SetValue(true, nullptr);
    for (UiBoolVariable* source : sources) EXPECT_TRUE(source->GetValue());
    EXPECT_FALSE(spare_source.GetValue()) << "the trailing spare is left alone";

    // One pin changed: In follows, the others keep their values.
    Watch<bool, MetaData_none> in_listener(in);
    // Only the middle source changes. In takes the false but must not fan it out again, so sources
    // 0 and 2 stay true while In is false.
    sources[1]->SetValue(false, nullptr);
    EXPECT_FALSE(in->GetValue());
    EXPECT_EQ(in_listener.told, 1);
    EXPECT_TRUE(sources[0]->GetValue());
    EXPECT_TRUE(sources[2]->GetValue());
}

TEST(BoolsToList, OneNamedBoolPerEntryAndABoolSetTrueSelectsIt)
{
    ProjectBuilder b;
    CUG* module = b.AddModule(b.Root(), u"Bools to List");
    ASSERT_NE(module, nullptr);
    EnumSource value;
    value.GetMetaData().SetEnumList(u"Off=0,On=1,Auto=2");
    value.StoreValue(1);
    Feed(module, u"Value", &value);
    std::vector<IPlug*> extra = Extra(module);
    // One pin for each of the three entries, with no trailing spare, unlike the Bool Splitter.
    ASSERT_EQ(extra.size(), 3u);
    std::vector<UiBoolVariable*> bools;
    for (IPlug* pin : extra) bools.push_back(dynamic_cast<UiBoolVariable*>(pin->GetGuiVariable()));
    const char16_t* names[] = {u"Off", u"On", u"Auto"};
    for (size_t i = 0; i < 3; ++i) {
        ASSERT_NE(bools[i], nullptr);
        EXPECT_EQ(extra[i]->GetName(), CString(names[i]));
    }
    // The stored value is already 1, so it goes to 0 first to make the return to 1 a real change.
    // Bool 0, selected in between, must be off again afterwards.
    value.SetValue(0, nullptr);
    value.SetValue(1, nullptr);
    EXPECT_FALSE(bools[0]->GetValue());
    EXPECT_TRUE(bools[1]->GetValue());
    EXPECT_FALSE(bools[2]->GetValue());

    bools[2]->SetValue(true, nullptr);  // Auto chosen on the panel
    EXPECT_EQ(value.GetValue(), 2);
    // The bool writes Value, and the change of Value in turn clears the bool of the entry left
    // behind.
    EXPECT_FALSE(bools[1]->GetValue());
    // False, or true on the current entry, changes nothing.
    bools[2]->SetValue(false, nullptr);
    EXPECT_EQ(value.GetValue(), 2);

    // A shorter list: the third pin keeps its name; unwired pins after it go.
    CPlugSdk2Dynamic::Create(module, CString(u"Extra"), DT_BOOL, DR_OUT, false);
    // The three entry pins plus the unwired one just made, which gives the shorter list something
    // to remove.
    ASSERT_EQ(Extra(module).size(), 4u);
    EnumSource two;
    two.GetMetaData().SetEnumList(u"No,Yes");
    Feed(module, u"Value", &two);
    extra = Extra(module);
    // Four pins meet a list of two: positions 0 and 1 are renamed, position 2 stays as Auto, and
    // the added pin at position 3 goes.
    ASSERT_EQ(extra.size(), 3u);
    EXPECT_EQ(extra[0]->GetName(), u"No");
    EXPECT_EQ(extra[1]->GetName(), u"Yes");
    EXPECT_EQ(extra[2]->GetName(), u"Auto");
}

TEST(ListToBools, ValueMovesTheSelectedBoolAndAnyRemovedPinSelectsTheFirst)
{
    ProjectBuilder b;
    CUG* module = b.AddModule(b.Root(), u"List To Bools");
    ASSERT_NE(module, nullptr);
    const std::vector<UiBoolVariable*> sources = WireBoolSources(b, module, 3);
    const std::vector<IPlug*> extra = Extra(module);
    ASSERT_EQ(extra.size(), 4u);
    // Here Value is the module's own variable, and it holds the position of a pin, counted from 0.
    auto* value = VariableOf<UiEnumVariable>(module, u"Value");
    ASSERT_NE(value, nullptr);

    sources[0]->SetValue(true, nullptr);  // a bool turned on selects its position
    EXPECT_EQ(value->GetValue(), 0);
    sources[2]->SetValue(true, nullptr);
    EXPECT_EQ(value->GetValue(), 2);
    EXPECT_TRUE(sources[0]->GetValue()) << "the previous bool is not written";
    sources[2]->SetValue(false, nullptr);
    EXPECT_EQ(value->GetValue(), 2) << "a bool turned off changes nothing";

    value->SetValue(1, nullptr);
    EXPECT_TRUE(sources[1]->GetValue());
    EXPECT_FALSE(sources[2]->GetValue()) << "the bool selected before turns off";
    // With three wired pins the valid positions are 0 to 2. Any of these values leaves the last
    // selected bool, at position 1, on.
    for (const short nowhere : {3, 7, -1}) {  // the spare's position, past the pins, negative
        value->SetValue(nowhere, nullptr);
        EXPECT_TRUE(sources[1]->GetValue()) << nowhere;
    }

    // Source 0 has been true since the first step of the test. It is cleared so that finding it
    // true below proves the module wrote it.
    sources[0]->SetValue(false, nullptr);
    // The removed pin is not the selected one, yet the selection still returns to position 0.
    // Value is -1 by now, but bool 1 is turned off all the same.
    module->RemovePlug(extra[2]);
    EXPECT_EQ(value->GetValue(), 0);
    EXPECT_TRUE(sources[0]->GetValue()) << "the first bool is selected";
    EXPECT_FALSE(sources[1]->GetValue());
}
