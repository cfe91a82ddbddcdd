// "Slider": button faces snap to a bound, the normalised view works between
// the value's bounds, and every write reaches patch memory and every watcher.
#include <gtest/gtest.h>

#include <cmath>

#include "controls/Ctl_Slider.h"
#include "document/GuiBindingTypes.h"
#include "modules/utility/ug_slider.h"
#include "tests/controls/ControlRig.h"

using namespace controls_test;
using vn::testkit::PinNamed;

namespace {

// Adds one slider to the patch and finds the variable behind its patch value pin, so tests can
// write the stored value directly and read it back through the slider. ASSERT cannot be used in a
// constructor, so tests check the pointers themselves before using them.
struct SliderRig : ControlRig {
    SliderRig()
    {
        slider = Add<Ctl_Slider>(u"Slider", u"Volume");
        value = VariableOf<GuiFloatVariable>(slider, ug_slider::PN_PATCH_VALUE_GUI);
    }
    // The face is chosen as a user's pin setting would be: the enumerator's number, written as
    // text into the pin's default.
    void Appearance(int kind) { PinNamed(slider, CString(u"Appearance"))->SetDefault(IntText(kind)); }
    static CString IntText(int v)
    {
        CString text;
        text.Format(u"%d", v);
        return text;
    }

    Ctl_Slider* slider = nullptr;
    GuiFloatVariable* value = nullptr;
};

}  // namespace

// With bounds 0 and 10 the middle is 5: a button face reads 4.9 as 0 and 5.0 as 10, and values
// outside the bounds, such as 12 or -3, read as the bound they passed. Knob, plain slider and
// faceless kinds return the stored number unchanged.
TEST(SliderControl, ButtonFacesReadTheNearerBound)
{
    SliderRig rig;
    ASSERT_TRUE(rig.slider && rig.value);
    const struct {
        int appearance;
        float stored;
        float read;
        const char16_t* readout;
    } cases[] = {
        {Ctl_Slider::kButton, 6.0f, 10.0f, u"10.00"},
        {Ctl_Slider::kButton, 5.0f, 10.0f, u"10.00"},  // equally far: the upper bound
        {Ctl_Slider::kButton, 4.9f, 0.0f, u"0.000"},
        {Ctl_Slider::kButtonToggle, 7.0f, 10.0f, u"10.00"},
        {Ctl_Slider::kPlainButton, 2.0f, 0.0f, u"0.000"},
        {Ctl_Slider::kSmallButton, 12.0f, 10.0f, u"10.00"},
        {Ctl_Slider::kSmallButtonToggle, -3.0f, 0.0f, u"0.000"},
        {Ctl_Slider::kSmallKnob, 6.0f, 6.0f, u"6.00"},
        {Ctl_Slider::kKnob, 4.9f, 4.9f, u"4.90"},
        {Ctl_Slider::kPlainSlider, 0.5f, 0.5f, u"0.500"},
        {Ctl_Slider::kNone, 6.0f, 6.0f, u"6.00"},
    };
    for (const auto& c : cases) {
        rig.Appearance(c.appearance);
        rig.value->SetValue(c.stored, nullptr);
        EXPECT_EQ(rig.slider->GetFloatValue(-1), c.read) << c.appearance << " " << c.stored;
        EXPECT_EQ(rig.slider->GetValueText(), c.readout) << c.appearance << " " << c.stored;
    }
    // The snap follows the value's own bounds.
    rig.Appearance(Ctl_Slider::kButton);
    // The middle is now 0, and -1 lies 4 from the lower bound but 6 from the upper, so it reads
    // -5. Bounds still fixed at 0 and 10 would give 0.
    rig.value->GetMetaData().SetRange(-5.0f, 5.0f);
    rig.value->SetValue(-1.0f, nullptr);
    EXPECT_EQ(rig.slider->GetFloatValue(-1), -5.0f);
}

TEST(SliderControl, NormalisedViewRunsBetweenTheBounds)
{
    SliderRig rig;
    ASSERT_TRUE(rig.slider && rig.value);
    // Position is (value - low) / (high - low), so 2.5 in 0 to 10 reads 0.25. Reading clamps: 12
    // gives 1 and -3 gives 0, unlike the setter below.
    const struct {
        float stored;
        float normalized;
    } reads[] = {{12.0f, 1.0f}, {-3.0f, 0.0f}, {2.5f, 0.25f}, {10.0f, 1.0f}, {0.0f, 0.0f}};
    for (const auto& r : reads) {
        rig.value->SetValue(r.stored, nullptr);
        EXPECT_FLOAT_EQ(rig.slider->GetNormalized(), r.normalized) << r.stored;
    }
    rig.slider->SetNormalized(1.5f);  // not clamped
    EXPECT_FLOAT_EQ(rig.value->GetValue(), 15.0f);
    rig.slider->SetNormalized(0.25f);
    EXPECT_FLOAT_EQ(rig.value->GetValue(), 2.5f);
    EXPECT_EQ(rig.slider->NormalizedToText(0.25f), u"2.500");
    // The stored value is 2.5 here, so the text follows the position passed in. It has three
    // decimals even at 10, where GetValueText() shows "10.00".
    EXPECT_EQ(rig.slider->NormalizedToText(1.0f), u"10.000");

    rig.value->GetMetaData().SetRange(-10.0f, 10.0f);
    rig.value->SetValue(5.0f, nullptr);
    // A lower bound other than zero must be taken off first: (5 + 10) / 20 = 0.75. The way back
    // adds it again: -10 + 0.5 * 20 = 0.
    EXPECT_FLOAT_EQ(rig.slider->GetNormalized(), 0.75f);
    EXPECT_EQ(rig.slider->NormalizedToText(0.5f), u"0.000");
    // Equal bounds leave no span: the view reads the top.
    rig.value->GetMetaData().SetRange(3.0f, 3.0f);
    // The plain formula would divide 0 by 0 here and give NaN, which equals nothing, so equal
    // bounds need a case of their own.
    rig.value->SetValue(3.0f, nullptr);
    EXPECT_EQ(rig.slider->GetNormalized(), 1.0f);
}

TEST(SliderControl, ItsOnlyPropertyIsTheShortNameWithoutFlags)
{
    SliderRig rig;
    ASSERT_NE(rig.slider, nullptr);
    FeatureInfo info;
    ASSERT_TRUE(rig.slider->GetFeature(0, info));
    EXPECT_EQ(info.name, u"Short Name");
    EXPECT_EQ(info.flags, 0);
    EXPECT_FALSE(rig.slider->GetFeature(1, info));
    // Editing the name through it still renames the module.
    auto* name = dynamic_cast<variable_base<CString, MetaData_none>*>(info.feature);
    // The refused request for index 1 was given the same info, which must still hold the feature
    // from index 0 for this cast to succeed.
    ASSERT_NE(name, nullptr);
    name->SetValue(CString(u"Gain"), nullptr);
    EXPECT_EQ(rig.slider->GetTitle(), u"Gain");
}

TEST(SliderControl, TypedTextReachesPatchMemoryAndEveryWatcherTheTypistIncluded)
{
    SliderRig rig;
    ASSERT_TRUE(rig.slider && rig.value);
    PatchParameter_base* parameter = rig.ParameterOf(rig.slider);
    ASSERT_NE(parameter, nullptr);
    CountingWatcher readout;  // the typing widget
    CountingWatcher knob;
    Recorder listener;
    readout.SetParameter(rig.slider);
    knob.SetParameter(rig.slider);
    static_cast<generic_parameter*>(rig.slider)->AddListener(&listener);
    // Zeroed after SetParameter so the counts cover only the writes that follow.
    readout.reads = knob.reads = 0;

    readout.GetParameter()->SetValueText(CString(u"3.3"));
    EXPECT_FLOAT_EQ(rig.value->GetValue(), 3.3f);
    EXPECT_EQ(readout.reads, 1);
    EXPECT_EQ(knob.reads, 1);
    // Exactly one notification is expected, although the write reaches both the variable and patch
    // memory; an echo from either would add a second code.
    EXPECT_EQ(listener.codes, std::vector<int>{NOTIFY_VALUE});
    EXPECT_EQ(listener.data_words, std::vector<intptr_t>{0});  // from a setter
    // Patch memory is compared as a position: 3.3 in the range 0 to 10 is 0.33.
    EXPECT_NEAR(parameter->GetNormalized(), 0.33f, 1e-6);

    // The normalised setter takes the same way.
    knob.GetParameter()->SetNormalized(0.8f);
    EXPECT_NEAR(parameter->GetNormalized(), 0.8f, 1e-6);
    // The counts run on from the typed text, so 2 means one further read for this write.
    EXPECT_EQ(readout.reads, 2);
    EXPECT_EQ(knob.reads, 2);
}

// The opposite direction to the typed text test: patch memory changes first, by automation or a
// program switch, and the slider must follow.
TEST(SliderControl, PatchMemoryMovesTheValueAndTellsTheWatchers)
{
    SliderRig rig;
    ASSERT_TRUE(rig.slider && rig.value);
    PatchParameter_base* parameter = rig.ParameterOf(rig.slider);
    ASSERT_NE(parameter, nullptr);
    CountingWatcher knob;
    knob.SetParameter(rig.slider);

    // Host automation.
    knob.reads = 0;
    parameter->SetNormalized(0.5f);
    EXPECT_FLOAT_EQ(rig.slider->GetFloatValue(-1), 5.0f);
    EXPECT_EQ(knob.reads, 1);
    EXPECT_EQ(rig.slider->GetValueText(), u"5.00");

    // Program changes.
    rig.slider->SetValueText(CString(u"7"));
    rig.Patches().SetCurrentPatch(1);
    rig.slider->SetValueText(CString(u"2"));
    knob.reads = 0;
    rig.Patches().SetCurrentPatch(0);
    EXPECT_FLOAT_EQ(rig.slider->GetFloatValue(-1), 7.0f);
    // Only a lower limit, as the test leaves open how many times a program change makes the
    // watcher read; the automation check above wants exactly one.
    EXPECT_GE(knob.reads, 1);
    rig.Patches().SetCurrentPatch(1);
    EXPECT_FLOAT_EQ(rig.slider->GetFloatValue(-1), 2.0f);
}
