// The panel control base: value texts by datatype, the number of programs a
// value is kept for, the panel rectangle, panel rebuilds, the hint and the
// archive form.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "controls/CControl.h"
#include "controls/Ctl_PushButton.h"
#include "controls/Ctl_Slider.h"
#include "controls/IndicatorControls.h"
#include "document/DocumentCodes.h"
#include "document/GuiBindingTypes.h"
#include "document/ProjectFileVersion.h"
#include "modules/utility/ug_slider.h"
#include "modules/utility/ug_volt_meter.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CException.h"
#include "registry/ModuleRegistry.h"
#include "testkit/ArchiveBytes.h"
#include "testkit/LocaleTest.h"
#include "tests/controls/ControlRig.h"

using namespace controls_test;
using vn::testkit::ArchiveBytes;
using vn::testkit::LoadArchive;
using vn::testkit::PinNamed;

namespace {

// A control of any datatype and programs field that records what the base
// routes to the typed setters.
class ProbeControl : public CControl {
public:
    // A null type gives a control without pins. Datatype and programs field are set directly, so a
    // test can combine values that no real control class needs to have.
    ProbeControl(Module_Info* type, int datatype, int32_t patch_count = kDefaultPatchCount) : CControl(type)
    {
        datatype_ = datatype;
        patch_count_ = patch_count;
    }
    // The setters only record and do not touch enum_value or float_value. Reads return what the
    // test put there, which keeps the two directions independent of each other.
    void SetEnumValue(int, int value) override { enum_writes.push_back(value); }
    void SetFloatValue(int, double value) override { float_writes.push_back(value); }
    int GetEnumValue(int) override { return enum_value; }
    float GetFloatValue(int) override { return float_value; }

    std::vector<int> enum_writes;
    std::vector<double> float_writes;
    int enum_value = 0;
    float float_value = 0.0f;
};

// Runs its tests under several locales, since a number's text must keep its decimal point when the
// locale would write a comma.
class ControlTexts : public LocaleTest {};

}  // namespace

// The decimals are chosen by the signed value before rounding: below 1 three, below 100 two, from
// 100 on one. So -20 counts as below 1 and reads "-20.000", while 12.5 reads "12.50". Likewise
// 0.9999 gets three decimals first and then rounds to "1.000", not "1.00".
TEST_P(ControlTexts, ReadoutsHaveThreeTwoOrOneDecimalsBySize)
{
    ControlRig rig;
    auto* meter = rig.Add<Ctl_VoltMeter>(u"Volt Meter");
    ASSERT_NE(meter, nullptr);
    auto* reading = VariableOf<GuiFloatVariable>(meter, ug_volt_meter::PN_PATCH_VALUE_GUI);
    ASSERT_NE(reading, nullptr);
    const struct {
        float value;
        const char16_t* text;
    } cases[] = {
        {0.5f, u"0.500"},     {1.0f, u"1.00"},   {99.99f, u"99.99"},  {100.0f, u"100.0"},
        {-20.0f, u"-20.000"}, {0.25f, u"0.250"}, {12.5f, u"12.50"},   {230.0f, u"230.0"},
        {-0.4f, u"-0.400"},   {0.0f, u"0.000"},  {0.9999f, u"1.000"},
    };
    for (const auto& c : cases) {
        reading->SetValue(c.value, nullptr);
        EXPECT_EQ(meter->GetValueText(), c.text) << c.value;
        EXPECT_EQ(meter->GetDisplayText(), c.text) << c.value;
    }
}

TEST_P(ControlTexts, TypedTextsAreReadAsTheirLeadingNumber)
{
    ProbeControl floats(nullptr, DT_DOUBLE);
    ProbeControl enums(nullptr, DT_ENUM);
    const struct {
        const char16_t* text;
        double number;
        int integer;
    } cases[] = {
        {u"3.3", 3.3, 3}, {u"  -2.5 V", -2.5, -2}, {u"42abc", 42.0, 42},
        {u"abc", 0.0, 0}, {u"", 0.0, 0},           {u"1e2", 100.0, 1},
    };
    for (const auto& c : cases) {
        // Emptied for each case, so that comparing with a one-element list also proves that each
        // text causes exactly one write.
        floats.float_writes.clear();
        enums.enum_writes.clear();
        floats.SetValueText(CString(c.text));
        enums.SetValueText(CString(c.text));
        EXPECT_EQ(floats.float_writes, std::vector<double>{c.number}) << Utf8(c.text);
        EXPECT_EQ(enums.enum_writes, std::vector<int>{c.integer}) << Utf8(c.text);
    }
    ProbeControl singles(nullptr, DT_FLOAT);
    singles.SetValueText(CString(u"0.125"));
    // 0.125 is exact in binary, so it can be compared for equality even if it passed through a
    // float on the way.
    EXPECT_EQ(singles.float_writes, std::vector<double>{0.125});
    singles.float_value = 12.5f;
    EXPECT_EQ(singles.GetValueText(), u"12.50");
}

// A TEST_P body runs only through an instantiation such as this one, which supplies the locales.
VN_INSTANTIATE_LOCALE_TESTS(ControlTexts);

// A datatype other than the enum and floating ones has no value text. Reading gives a fixed
// message, and writing must reach neither typed setter, although "1" would be a valid number for
// both.
TEST(ControlBase, OtherDatatypesReadUnsupportedAndIgnoreTexts)
{
    ProbeControl three(nullptr, DT_ENUM);
    three.enum_value = 3;
    EXPECT_EQ(three.GetValueText(), u"3");
    for (int datatype : {DT_STRING, DT_BOOL, DT_MIDI, DT_INT}) {
        ProbeControl control(nullptr, datatype);
        EXPECT_EQ(control.GetValueText(), u"UnSupported Datatype") << datatype;
        control.SetValueText(CString(u"1"));
        EXPECT_TRUE(control.enum_writes.empty() && control.float_writes.empty()) << datatype;
        EXPECT_EQ(control.GetDatatype(), datatype);
    }
}

// A setting of exactly "1", or a missing pin, limits the count to one; any other text, even " 1"
// or "yes", leaves the field as it is. It is a limit and not a replacement: a field of 0 stays 0
// in every row.
TEST(ControlBase, IgnoreProgramChangeDecidesHowManyProgramsKeepTheValue)
{
    Module_Info* slider = LookupModuleInfo(CString(u"Slider"));
    ASSERT_NE(slider, nullptr);
    const struct {
        const char16_t* setting;  // null: a module without the pin
        int32_t field;
        int expected;
    } cases[] = {
        {u"1", 128, 1},    {u"0", 128, 128}, {u"", 128, 128}, {u"yes", 128, 128}, {u" 1", 128, 128},
        {nullptr, 128, 1}, {u"1", 0, 0},     {u"0", 0, 0},    {nullptr, 0, 0},    {u"0", 1, 1},
    };
    for (const auto& c : cases) {
        // The type decides whether the pin exists: the "Slider" type brings "Ignore Program
        // Change", a null type brings no pins.
        ProbeControl control(c.setting ? slider : nullptr, DT_DOUBLE, c.field);
        if (c.setting) PinNamed(&control, CString(u"Ignore Program Change"))->SetDefault(CString(c.setting));
        const char16_t* shown = c.setting ? c.setting : u"(no pin)";
        EXPECT_EQ(control.GetPatchCount(), c.expected) << Utf8(shown) << " " << c.field;
        // Per-program means more than one kept value, so a field of 1 with the setting "0" is not
        // per-program.
        EXPECT_EQ(control.IsPerPatch(), c.expected > 1) << Utf8(shown);
    }
}

// The meter reports program 0 although the container is at 3, because it keeps one value for all
// programs. The slider does the same as soon as its pin is set to "1", without another program
// change, so the answer has to follow the pin's present setting.
TEST(ControlBase, CurrentProgramIsTheContainersOnlyWhenKeptPerProgram)
{
    ControlRig rig;
    auto* slider = rig.Add<Ctl_Slider>(u"Slider");
    auto* meter = rig.Add<Ctl_VoltMeter>(u"Volt Meter");
    ASSERT_TRUE(slider && meter);
    rig.Patches().SetCurrentPatch(3);
    EXPECT_EQ(slider->GetCurrentPatch(), 3);
    EXPECT_EQ(meter->GetCurrentPatch(), 0);
    PinNamed(slider, CString(u"Ignore Program Change"))->SetDefault(CString(u"1"));
    EXPECT_EQ(slider->GetCurrentPatch(), 0);
}

TEST(ControlBase, PanelRectangleMovesAnnounceThemselvesOnce)
{
    ProbeControl control(nullptr, DT_DOUBLE);
    Recorder module_listener;
    // A control can be listened to both as a document object and as a parameter. The cast picks
    // the document side, which is where rectangle changes are announced.
    static_cast<CDocOb&>(control).AddListener(&module_listener);
    const DocRect place{10, 20, 110, 60};
    control.SetRect(VIEW_PANEL, place);
    // Setting the rectangle it already has must stay silent, so the recorder below holds a single
    // code. Its data word names the view that moved.
    control.SetRect(VIEW_PANEL, place);
    EXPECT_EQ(module_listener.codes, std::vector<int>{NOTIFY_RECT});
    EXPECT_EQ(module_listener.data_words, std::vector<intptr_t>{VIEW_PANEL});
    EXPECT_EQ(control.GetRect(VIEW_PANEL), place);
    // Each view has its own rectangle, so moving the control on the panel leaves the structure
    // view's one empty.
    EXPECT_EQ(control.GetRect(VIEW_STRUCTURE), DocRect{});
}

// A rebuild is observed from outside: the container announces a changed child once, and the
// control then sends its value notification. Pins such as "Lo Value" and "MIDI NRPN" do not change
// which widgets are built and must cause no rebuild.
TEST(ControlBase, PinsThatShapeTheFaceAndRenamesRebuildThePanelOnce)
{
    const struct {
        const char16_t* pin;  // null: rename the module
        const char16_t* setting;
        int rebuilds;
    } cases[] = {
        {u"Appearance", u"3", 1}, {u"Show Readout", u"0", 1}, {u"Show Title On Panel", u"0", 1},
        {u"Hint", u"Turn me", 1}, {nullptr, u"Volume", 1},    {u"Lo Value", u"2", 0},
        {u"MIDI NRPN", u"3", 0},
    };
    for (const auto& c : cases) {
        // A new rig for each row keeps the counts from including the rebuilds of earlier rows.
        ControlRig rig;
        auto* slider = rig.Add<Ctl_Slider>(u"Slider");
        ASSERT_NE(slider, nullptr);
        Recorder container;
        Recorder value;
        rig.patch->AddListener(&container);
        // The parameter side is a separate notifier from the container, so a second recorder is
        // needed to see that widgets are told to read the value again.
        static_cast<generic_parameter*>(slider)->AddListener(&value);
        if (c.pin) {
            IPlug* pin = PinNamed(slider, CString(c.pin));
            ASSERT_NE(pin, nullptr) << Utf8(c.pin);
            pin->SetDefault(CString(c.setting));
        } else
            slider->SetLabel(CString(c.setting));
        const std::string what = Utf8(c.pin ? c.pin : u"(rename)");
        EXPECT_EQ(container.Count(NOTIFY_CHILD_CHANGED), c.rebuilds) << what;
        if (c.rebuilds > 0) {
            // A rebuild ends in a flagged value notification, so widgets re-read.
            EXPECT_GE(value.Count(NOTIFY_VALUE), 1) << what;
            // The data word 1 is the flag that sets a rebuild's notification apart. It is searched
            // for in the whole list, since other notifications may come before it.
            EXPECT_NE(std::find(value.data_words.begin(), value.data_words.end(), 1), value.data_words.end()) << what;
        }
    }
}

TEST(ControlBase, HintLabelAndEditability)
{
    ControlRig rig;
    auto* slider = rig.Add<Ctl_Slider>(u"Slider", u"Cutoff");
    ASSERT_NE(slider, nullptr);
    // Starts with a leftover text, so the test fails if GetHint leaves its argument alone when
    // there is nothing to report.
    CString hint = u"stale";
    slider->GetHint(hint);
    EXPECT_EQ(hint, u"");
    PinNamed(slider, CString(u"Hint"))->SetDefault(CString(u"Filter cutoff"));
    slider->GetHint(hint);
    EXPECT_EQ(hint, u"Filter cutoff");
    EXPECT_EQ(slider->GetLabel(), u"Cutoff");
    EXPECT_TRUE(slider->IsEditable());
    EXPECT_TRUE(slider->ShowTitleOnPanel());
    // A module without a "Hint" pin has an empty hint.
    auto* meter = rig.Add<Ctl_VoltMeter>(u"Volt Meter");
    hint = u"stale";
    meter->GetHint(hint);
    EXPECT_EQ(hint, u"");
}

// A watcher holds a plain pointer to the control. When the control is destroyed first, the
// watcher's pointer must become null instead of dangling.
TEST(ControlBase, WatchersLetGoWhenTheControlGoes)
{
    auto control = std::make_unique<ProbeControl>(nullptr, DT_DOUBLE);
    CountingWatcher watcher;
    watcher.SetParameter(control.get());
    EXPECT_EQ(watcher.GetParameter(), control.get());
    control.reset();
    EXPECT_EQ(watcher.GetParameter(), nullptr);
}

namespace {

// The plain module part (no type, handle 5, no pins, named, enabled, its
// structure rectangle) as the current version writes it.
ArchiveBytes& ModulePart(ArchiveBytes& b, const char16_t* name)
{
    // The archive has no field names, so these values must come in exactly this order: type
    // object, handle, pin count, title, the enabled state, then the four sides of the structure
    // rectangle.
    b.NullObject().Int(5).Int(0).Text(name).Short(0);
    return b.Int(1).Int(2).Int(3).Int(4);
}

// Reads one object of whatever class the bytes name. The caller owns the result. The version scope
// must be alive during the read, and the bytes left over are asked for while the archive still
// exists.
CObject* ReadOne(const ArchiveBytes& bytes, uint64_t* remaining)
{
    ProjectFileVersionScope scope(CURRENT_FILE_VERSION);
    LoadArchive archive(bytes);
    CObject* object = archive.ar().ReadObject(nullptr);
    if (remaining) *remaining = archive.Remaining();
    return object;
}

// Returns the cause of a failed read, or none. An object that does load is deleted at once, so a
// wrongly accepted archive does not leak.
int LoadFailure(const ArchiveBytes& bytes)
{
    try {
        delete ReadOne(bytes, nullptr);
    } catch (CArchiveException& e) {
        return e.m_cause;
    }
    return CArchiveException::none;
}

// Writes under the same version scope as ReadOne, which is what makes stored and original bytes
// comparable.
std::vector<uint8_t> StoreOne(const CObject* object)
{
    ProjectFileVersionScope scope(CURRENT_FILE_VERSION);
    return vn::testkit::StoreBytes([&](CArchive& ar) { ar.WriteObject(object); });
}

}  // namespace

TEST(ControlBase, EveryControlClassKeepsItsPanelRectangleAfterTheModulePart)
{
    // The name goes into the archive as the class to create, so this list also checks that each of
    // these classes can be made from its stored name.
    const char* names[] = {"CControl",      "Ctl_Slider",    "Ctl_Combo", "Ctl_LED",
                           "Ctl_PeakMeter", "Ctl_VoltMeter", "Ctl_Text",  "Ctl_PushButton"};
    for (const char* name : names) {
        ArchiveBytes bytes;
        bytes.NewClass(name, 1);
        ModulePart(bytes, u"Knob").Int(10).Int(20).Int(110).Int(70);
        // Starts at a value other than the expected one, so the check for zero cannot pass by
        // accident.
        uint64_t remaining = 1;
        std::unique_ptr<CObject> object(ReadOne(bytes, &remaining));
        auto* control = dynamic_cast<CControl*>(object.get());
        ASSERT_NE(control, nullptr) << name;
        EXPECT_STREQ(object->GetRuntimeClass()->m_lpszClassName, name);
        EXPECT_EQ(remaining, 0u) << name;
        EXPECT_EQ(control->GetRect(VIEW_PANEL), (DocRect{10, 20, 110, 70})) << name;
        EXPECT_EQ(control->GetTitle(), u"Knob") << name;
        // Storing the loaded control has to give back the very bytes it was read from, which shows
        // that nothing was lost or reordered on the way in.
        EXPECT_EQ(StoreOne(control), bytes.bytes()) << name;

        // A rectangle cut short is the archive's end-of-file error.
        ArchiveBytes short_rect;
        short_rect.NewClass(name, 1);
        // Three of the rectangle's four sides are present, so the read runs out of bytes at the
        // last one.
        ModulePart(short_rect, u"Knob").Int(10).Int(20).Int(110);
        EXPECT_EQ(LoadFailure(short_rect), CArchiveException::endOfFile) << name;
    }
}

// The button has a floating datatype and the usual programs field, but no value behind them. It
// reads as zero, shown with three decimals because zero is below 1, and a typed "5" changes
// nothing.
TEST(ControlBase, LegacyPushButtonKeepsProgramsAndBuildsNothing)
{
    Ctl_PushButton button;
    EXPECT_EQ(button.GetPatchCountField(), CControl::kDefaultPatchCount);
    EXPECT_EQ(button.GetDatatype(), DT_DOUBLE);
    EXPECT_EQ(button.GetValueText(), u"0.000");
    button.SetValueText(CString(u"5"));
    EXPECT_EQ(button.GetFloatValue(-1), 0.0f);
}
