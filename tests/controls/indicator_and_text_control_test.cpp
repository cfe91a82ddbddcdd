// The display-only controls show what the audio side reports, for every
// program alike; "Text Entry" keeps a text per program, and titled "Program
// Name" it lists the programs by their stored texts.
#include <gtest/gtest.h>

#include "controls/Ctl_Text.h"
#include "controls/IndicatorControls.h"
#include "document/EnumList.h"
#include "document/GuiBindingTypes.h"
#include "modules/utility/ug_led.h"
#include "modules/utility/ug_text_entry.h"
#include "modules/utility/ug_volt_meter.h"
#include "tests/controls/ControlRig.h"

using namespace controls_test;
using vn::testkit::PinNamed;

// The peak meter's reading is divided by 100 for the panel (50 becomes 0.5); the other two pass
// unchanged. The text loses decimals as the number grows: 0.500, 1.00, 230.0.
TEST(IndicatorControls, EachShowsItsReadingScaledForThePanel)
{
    ControlRig rig;
    const struct {
        const char16_t* type;
        int pin;
        float reading;
        float shown;
        const char16_t* text;
    } cases[] = {
        {u"LED Indicator", ug_led::PN_PATCH_VALUE_GUI, 1.0f, 1.0f, u"1.00"},
        {u"Peak Meter", ug_peak_meter::PN_PATCH_VALUE_GUI, 50.0f, 0.5f, u"0.500"},
        {u"Peak Meter", ug_peak_meter::PN_PATCH_VALUE_GUI, 100.0f, 1.0f, u"1.00"},
        {u"Volt Meter", ug_volt_meter::PN_PATCH_VALUE_GUI, 230.0f, 230.0f, u"230.0"},
    };
    for (const auto& c : cases) {
        auto* control = rig.Add<CControl>(c.type);
        ASSERT_NE(control, nullptr) << Utf8(c.type);
        auto* reading = VariableOf<GuiFloatVariable>(control, c.pin);
        ASSERT_NE(reading, nullptr) << Utf8(c.type);
        CountingWatcher face;
        face.SetParameter(control);
        // Cleared after attaching, so the single read expected below is the one caused by the new
        // reading.
        face.reads = 0;
        reading->SetValue(c.reading, nullptr);  // as the audio side's value arrives
        EXPECT_FLOAT_EQ(control->GetFloatValue(-1), c.shown) << Utf8(c.type);
        EXPECT_EQ(control->GetValueText(), c.text) << Utf8(c.type);
        EXPECT_EQ(face.reads, 1) << Utf8(c.type);
        EXPECT_EQ(control->GetPatchCount(), 1);
        EXPECT_FALSE(control->IsPerPatch());
        EXPECT_EQ(control->GetDatatype(), DT_DOUBLE);
    }
    // The loop asks only for the common base class; these lines pin the class created for each
    // module type.
    EXPECT_NE(rig.Add<Ctl_LED>(u"LED Indicator"), nullptr);
    EXPECT_NE(rig.Add<Ctl_PeakMeter>(u"Peak Meter"), nullptr);
    EXPECT_NE(rig.Add<Ctl_VoltMeter>(u"Volt Meter"), nullptr);
}

// An indicator holds one value instead of one per program, so choosing another program must
// neither blank the reading nor bring back an older one.
TEST(IndicatorControls, ProgramChangesLeaveTheReadingAlone)
{
    ControlRig rig;
    auto* meter = rig.Add<Ctl_VoltMeter>(u"Volt Meter");
    ASSERT_NE(meter, nullptr);
    auto* reading = VariableOf<GuiFloatVariable>(meter, ug_volt_meter::PN_PATCH_VALUE_GUI);
    ASSERT_NE(reading, nullptr);
    reading->SetValue(12.5f, nullptr);
    rig.Patches().SetCurrentPatch(5);
    EXPECT_EQ(meter->GetValueText(), u"12.50");
    rig.Patches().SetCurrentPatch(0);
    EXPECT_EQ(meter->GetValueText(), u"12.50");
}

// The text is written through one watcher's parameter and read by both, once each: the writer is
// told like any other. The comma, space and point in it must come back untouched.
TEST(TextEntryControl, KeepsATextPerProgramAndTellsEveryWatcher)
{
    ControlRig rig;
    auto* entry = rig.Add<Ctl_Text>(u"Text Entry", u"Label");
    ASSERT_NE(entry, nullptr);
    auto* value = VariableOf<GuiTextVariable>(entry, ug_text_entry::PN_PATCH_VALUE_GUI);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(entry->GetDatatype(), DT_STRING);
    CountingWatcher edit_box;
    CountingWatcher label;
    edit_box.SetParameter(entry);
    label.SetParameter(entry);
    edit_box.reads = label.reads = 0;
    edit_box.GetParameter()->SetValueText(CString(u"take 1, 2.5"));
    EXPECT_EQ(value->GetValue(), u"take 1, 2.5");
    EXPECT_EQ(entry->GetValueText(), u"take 1, 2.5");
    EXPECT_EQ(entry->GetDisplayText(), u"take 1, 2.5");
    EXPECT_EQ(edit_box.reads, 1);
    EXPECT_EQ(label.reads, 1);

    // The second program gets its own text while the first is out of use. Back in program 0 the
    // old text returns, and program 2 can still be read by its index without being selected.
    rig.Patches().SetCurrentPatch(2);
    entry->SetValueText(CString(u"other"));
    rig.Patches().SetCurrentPatch(0);
    EXPECT_EQ(entry->GetValueText(), u"take 1, 2.5");
    EXPECT_EQ(entry->GetProgramText(2), u"other");
    // Another title keeps the base answers.
    EXPECT_EQ(entry->GetEnumList(), u"");
}

// The names are joined into one enum list, where a comma separates entries and an equals sign
// assigns a value. Names holding these characters are changed for the list, otherwise one program
// would become two entries or take a wrong number.
TEST(TextEntryControl, ProgramNameListsEveryProgramByItsStoredText)
{
    ControlRig rig;
    auto* names = rig.Add<Ctl_Text>(u"Text Entry", Ctl_Text::kProgramNameTitle);
    ASSERT_NE(names, nullptr);
    const char16_t* texts[] = {u"Saw Lead", u"Pluck, soft", u"=5", u"Pad"};
    for (int i = 0; i < 4; ++i) {
        rig.Patches().SetCurrentPatch(i);
        names->SetValueText(CString(texts[i]));
    }
    rig.Patches().SetCurrentPatch(0);
    // Programs count from 0, so 128 of them give a maximum of 127.
    const int count = names->GetPatchCount();
    ASSERT_EQ(count, 128);
    EXPECT_EQ(names->GetEnumMaximum(), count - 1);
    it_enum_list it(names->GetEnumList());
    EXPECT_EQ(it.Count(), count);
    // The comma becomes a space next to the one already there, hence two spaces, and "=5" loses
    // its sign.
    const char16_t* expected[] = {u"Saw Lead", u"Pluck  soft", u"5", u"Pad"};
    int i = 0;
    // Each entry's value must equal its position. The third program therefore keeps the value 2,
    // although its name would otherwise read as an assignment of 5. Past the four named programs
    // only the numbering is checked.
    for (it.First(); !it.IsDone(); it.Next(), ++i) {
        EXPECT_EQ(it.Current()->value, i);
        if (i < 4) EXPECT_EQ(it.Current()->text, expected[i]) << i;
    }
    EXPECT_EQ(i, count);
    // Ignoring program changes leaves one entry.
    PinNamed(names, CString(u"Ignore Program Change"))->SetDefault(CString(u"1"));
    // With program changes ignored there is one text for all programs, so the highest choice is 0.
    EXPECT_EQ(names->GetEnumMaximum(), 0);
    EXPECT_EQ(it_enum_list(names->GetEnumList()).Count(), 1);
}

// The wire decides this, not the title: the entry is called "File" from the start, yet the answer
// turns true only once its output reaches the player's file name pin.
TEST(TextEntryControl, OnlyAFileNameInputGetsABrowseButton)
{
    ControlRig rig;
    auto* entry = rig.Add<Ctl_Text>(u"Text Entry", u"File");
    ASSERT_NE(entry, nullptr);
    EXPECT_FALSE(entry->FeedsFilenamePin());
    CUG* player = rig.b.AddModule(rig.patch, CString(u"Wave Player"), CString(u"Player"));
    ASSERT_NE(rig.b.Connect(rig.patch, PinNamed(entry, CString(u"Text Out")), PinNamed(player, CString(u"File Name"))),
              nullptr);
    EXPECT_TRUE(entry->FeedsFilenamePin());
}
