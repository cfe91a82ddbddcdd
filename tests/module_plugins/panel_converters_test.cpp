// The panel converters' panel parts through their GUI pins, headless: the
// text pair converter, text to volts, voltage to list and to text, and the
// number format they share; the voltage sampler's reports in the engine.
#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "document/CPlugin.h"
#include "document/CVarnolaDocBase.h"
#include "document/DocumentCodes.h"
#include "document/GuiBindingTypes.h"
#include "module_plugins/qrx_common/NumberFormat.h"
#include "registry/IPlug.h"
#include "testkit/ChannelRig.h"
#include "testkit/ModuleLibraries.h"
#include "testkit/ProjectBuilder.h"
#include "tests/module_plugins/LibraryRig.h"

namespace {

using vn::testkit::ChannelRig;
using TextSource = variable<CString, MetaData_filename>;
using ListSource = variable<short, MetaData_enum>;

// A converter's document module, made as a user inserts it.
struct Panel {
    // Registers the module libraries, then inserts the module with this id. If the result is not a
    // CPlugin2, module stays null, so each test asserts on it before it touches a pin.
    explicit Panel(const char16_t* id)
    {
        // Registration has to come first, because AddModule looks the module up by its id.
        vn::testkit::RegisterBuiltModuleLibraries();
        module = dynamic_cast<CPlugin2*>(b.AddModule(b.Root(), CString(id)));
    }
    IPlug* Pin(int i) { return module->GetPlug(i); }
    // An output's own variable (a panel input) of that type.
    template <class V>
    V* Own(int i)
    {
        // Gives null if the pin's variable is of another type. The helpers below use the result
        // unchecked, so each must be called on a pin of its own type: Choice on an enumeration,
        // Number on a float, Flag on a bool.
        return dynamic_cast<V*>(Pin(i)->GetGuiVariable());
    }
    // Sets a panel input as a wired control would.
    void Text(int i, const char16_t* text) { Own<GuiTextVariable>(i)->SetValue(CString(text), nullptr); }
    // Like the other setters, this takes effect within the call: the tests read the outcome
    // straight afterwards, with no engine or message loop running.
    void Choice(int i, short v) { Own<GuiEnumVariable>(i)->SetValue(v, nullptr); }
    void Number(int i, float v) { Own<GuiFloatVariable>(i)->SetValue(v, nullptr); }
    void Flag(int i, bool v) { Own<GuiBoolVariable>(i)->SetValue(v, nullptr); }
    CString TextOf(int i) { return Own<GuiTextVariable>(i)->GetValue(); }
    float NumberOf(int i) { return Own<GuiFloatVariable>(i)->GetValue(); }
    // A panel output (the document's input) observing a value of the test's.
    void Observe(int i, generic_feature& source) { Pin(i)->GetGuiControl()->ConnectTo(&source); }

    // Holds the project that module lives in, so the pointer is good only as long as this Panel.
    vn::testkit::ProjectBuilder b;
    CPlugin2* module = nullptr;
};

// ---------------------------------------------------------------- text pairs

enum PairPin { PP_MODE, PP_LEFT, PP_RIGHT, PP_DIRECTION, PP_CONVERSIONS_1, PP_CONVERSIONS_2 };

TEST(TextPairConverter, ANewModuleAddsItsSixPinsWithTheirLists)
{
    Panel p(u"QRX GuiText2GuiText");
    ASSERT_NE(p.module, nullptr);
    ASSERT_TRUE(p.module->HasGuiPart());
    struct Expected {
        const char16_t* name;
        int datatype;
        // Directions are reversed from the panel's view: what the panel reads is DR_OUT here. Only
        // the second "Text", the right side, is DR_IN.
        int direction;  // the document's side
        bool minimised;
    };
    const Expected kPins[] = {
        {u"Passing Mode", DT_ENUM, DR_OUT, true},     {u"Text", DT_STRING, DR_OUT, false},
        {u"Text", DT_STRING, DR_IN, false},           {u"Interpret Direction", DT_ENUM, DR_OUT, false},
        {u"Conversions 1", DT_STRING, DR_OUT, false}, {u"Conversions 2", DT_STRING, DR_OUT, false}};
    ASSERT_EQ(p.module->GetPlugCount(), 6);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(p.Pin(i)->GetName(), kPins[i].name);
        EXPECT_EQ(p.Pin(i)->GetDatatype(), kPins[i].datatype);
        EXPECT_EQ(p.Pin(i)->GetDirection(), kPins[i].direction);
        EXPECT_EQ(p.Pin(i)->IsMinimised(), kPins[i].minimised);
    }
    // No entry gives its own number, so the values count from 0. The translation cases rely on
    // this: mode 3 is "L->R w/FB" and direction 1 is "A<-B".
    EXPECT_EQ(p.Own<GuiEnumVariable>(PP_MODE)->GetMetaData().GetEnumList(),
              u"L->R,L<-R,L<->R,L->R w/FB,L<-R w/FB,L<->R w/FB");
    EXPECT_EQ(p.Own<GuiEnumVariable>(PP_DIRECTION)->GetMetaData().GetEnumList(), u"A->B,A<-B,A<->B");
}

TEST(TextPairConverter, TranslatesByThePairTableInTheModesDirection)
{
    struct Case {
        const char* what;
        short mode;
        short direction;
        const char16_t* conversions_1;
        const char16_t* conversions_2;
        // Chooses the side that is changed: true sets the module's left text, false sets the
        // test's variable wired to the right side.
        bool left_changes;
        const char16_t* text;
        const char16_t* left;  // both sides afterwards
        const char16_t* right;
    };
    const char16_t* const kColours = u"Red=Rot,Blue=Blau";
    // In the first case "  blue " finds the pair Blue=Blau once outer spaces and letter case are
    // ignored, so the right side becomes "Blau" while the left keeps what was typed. With
    // feedback, mode 3, the changed side is overwritten too and both end as "Blau". Spaces are
    // ignored only in the comparison: "Red = Rot" matches "red" but yields " Rot" with its space.
    // A mode that ignores the changed side leaves the other side empty.
    const Case kCases[] = {
        {"trimmed and folded", 0, 0, kColours, u"", true, u"  blue ", u"  blue ", u"Blau"},
        {"no pair: unchanged", 0, 0, kColours, u"", true, u"Green", u"Green", u"Green"},
        {"A<-B", 0, 1, kColours, u"", true, u"rot", u"rot", u"Red"},
        {"A<->B, second word", 0, 2, kColours, u"", true, u"BLAU", u"BLAU", u"Blue"},
        {"both conversion pins", 0, 0, u"Red=Rot", u"Blue=Blau", true, u"blue", u"blue", u"Blau"},
        {"an item starting with = is a first word", 0, 0, u"=x", u"", true, u"=X", u"=X", u""},
        {"a= maps a to nothing", 0, 0, u"a=", u"", true, u"a", u"a", u""},
        {"words keep their spaces", 0, 0, u"Red = Rot", u"", true, u"red", u"red", u" Rot"},
        {"L<-R ignores the left text", 1, 0, kColours, u"", true, u"blue", u"blue", u""},
        {"L->R ignores the right text", 0, 0, kColours, u"", false, u"Rot", u"", u"Rot"},
        {"L<-R", 1, 1, kColours, u"", false, u"Blau", u"Blue", u"Blau"},
        {"L<->R from the right", 2, 2, kColours, u"", false, u"rot", u"Red", u"rot"},
        {"L->R w/FB writes back", 3, 0, kColours, u"", true, u"blue", u"Blau", u"Blau"},
        {"L<-R w/FB writes back", 4, 1, kColours, u"", false, u"rot", u"Red", u"Red"},
        {"L<->R w/FB from the left", 5, 0, kColours, u"", true, u"red", u"Rot", u"Rot"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        Panel p(u"QRX GuiText2GuiText");
        ASSERT_NE(p.module, nullptr);
        TextSource right;
        p.Observe(PP_RIGHT, right);
        // Mode, direction and both tables are set before the text, so that the change of text is
        // translated with the whole setup in place.
        p.Choice(PP_MODE, c.mode);
        p.Choice(PP_DIRECTION, c.direction);
        p.Text(PP_CONVERSIONS_1, c.conversions_1);
        p.Text(PP_CONVERSIONS_2, c.conversions_2);
        if (c.left_changes)
            p.Text(PP_LEFT, c.text);
        else
            right.SetValue(CString(c.text), nullptr);
        // Both sides are checked, which shows the translation as well as whether the changed side
        // was written back or left alone.
        EXPECT_EQ(p.TextOf(PP_LEFT), c.left);
        EXPECT_EQ(right.GetValue(), c.right);
    }
}

// ---------------------------------------------------------------- the panel host

// The panel host's pin calls, made as a panel part makes them.
TEST(PanelHostPins, PinsAddedRemovedReadAndWrittenThroughTheHostCallback)
{
    namespace sdk = vn::sdk;
    Panel p(u"QRX GuiText2GuiText");
    ASSERT_NE(p.module, nullptr);
    // The module's own block goes back in as the first argument of each host callback.
    void* block = p.module->GuiBlock();
    // Fills in the arguments a call doesn't need. The result is wide enough for a pointer, which
    // GUIHOST_GET_PIN_TEXT returns through it.
    const auto call = [&](int32_t opcode, intptr_t index = 0, intptr_t value = 0, void* pointer = nullptr,
                          float opt = 0.0f) {
        return p.module->GuiHostCallback(block, opcode, index, value, pointer, opt);
    };
    // New pins go to the end of the list, so A, B and C are found at count, count + 1 and count +
    // 2.
    const int count = p.module->GetPlugCount();
    ASSERT_EQ(count, 6);

    // Direction codes seen from the panel: 1 its output (the document's
    // input), 0 its input, anything else an output shown only when wired.
    call(sdk::GUIHOST_ADD_PIN, DT_FLOAT, 1, const_cast<char*>("A"));
    call(sdk::GUIHOST_ADD_PIN, DT_FLOAT, 0, const_cast<char*>("B"));
    call(sdk::GUIHOST_ADD_PIN, DT_INT, 3, const_cast<char*>("C"));
    ASSERT_EQ(p.module->GetPlugCount(), count + 3);
    EXPECT_EQ(p.Pin(count)->GetName(), u"A");
    EXPECT_EQ(p.Pin(count)->GetDirection(), DR_IN);
    EXPECT_EQ(p.Pin(count + 1)->GetDirection(), DR_OUT);
    EXPECT_FALSE(p.Pin(count + 1)->IsMinimised());
    EXPECT_EQ(p.Pin(count + 2)->GetDirection(), DR_OUT);
    EXPECT_TRUE(p.Pin(count + 2)->IsMinimised());

    // Values by the pin's type; a position outside the list answers 1 and
    // writes nothing.
    int32_t out = 77;
    // Tries both edges of the range: one below the first pin and one past the last. The 77 in out
    // would change if a refused read still wrote something.
    for (intptr_t bad : {intptr_t{-1}, intptr_t{p.module->GetPlugCount()}}) {
        EXPECT_EQ(call(sdk::GUIHOST_GET_PIN_VALUE, bad, 0, &out), 1);
        EXPECT_EQ(out, 77);
    }
    call(sdk::GUIHOST_SET_PIN_VALUE, PP_MODE, 0x00010002);  // an enumeration keeps the low 16 bits
    EXPECT_EQ(p.Own<GuiEnumVariable>(PP_MODE)->GetValue(), 2);
    EXPECT_EQ(call(sdk::GUIHOST_GET_PIN_VALUE, PP_MODE, 0, &out), 0);
    EXPECT_EQ(out, 2);
    // A float travels in the last argument, not in value. When reading, the pointer must fit the
    // pin's type: a float here, an int32_t for enumerations and integers.
    call(sdk::GUIHOST_SET_PIN_VALUE, count + 1, 0, nullptr, 0.75f);
    float number = 0.0f;
    EXPECT_EQ(call(sdk::GUIHOST_GET_PIN_VALUE, count + 1, 0, &number), 0);
    EXPECT_EQ(number, 0.75f);
    // Text written to an integer pin is converted, so the same pin then answers with the number
    // -12 and with the text "-12".
    call(sdk::GUIHOST_SET_PIN_TEXT, count + 2, 0, const_cast<char*>("-12"));
    EXPECT_EQ(call(sdk::GUIHOST_GET_PIN_VALUE, count + 2, 0, &out), 0);
    EXPECT_EQ(out, -12);
    EXPECT_STREQ(reinterpret_cast<const char*>(call(sdk::GUIHOST_GET_PIN_TEXT, count + 2)), "-12");
    // An input whose control is not wired keeps nothing.
    call(sdk::GUIHOST_SET_PIN_TEXT, count, 0, const_cast<char*>("3"));
    EXPECT_STREQ(reinterpret_cast<const char*>(call(sdk::GUIHOST_GET_PIN_TEXT, count)), "");

    // C is last in the list, so removing it leaves the other indexes alone. Position 999 doesn't
    // exist and is ignored, which leaves 6 + 3 - 1 = 8 pins.
    call(sdk::GUIHOST_REMOVE_PIN, count + 2);
    call(sdk::GUIHOST_REMOVE_PIN, 999);
    EXPECT_EQ(p.module->GetPlugCount(), count + 2);
    CVarnolaDocBase* document = p.module->GetDocument();
    // A module without a document answers 1 as well, just like one whose document is loaded.
    EXPECT_EQ(call(sdk::GUIHOST_GET_DOC_FLAG), !document || document->IsLoaded() ? 1 : 0);
    EXPECT_EQ(call(sdk::GUIHOST_CALL_VST_HOST, 0, 0, nullptr), 0);  // no host call without a record
}

// ---------------------------------------------------------------- text to volts

enum TextToVoltsPin { TV_GUI_TO_DSP, TV_TEXT, TV_VOLTS, TV_FEEDBACK };

TEST(TextToVolts, TheTextBecomesTheNumberForTheProcessingPart)
{
    struct Case {
        const char16_t* text;
        bool feedback;
        float number;
        // With feedback the text is rewritten in the shared number format, so "2" becomes "2." and
        // "volts" becomes "0."; without it the text stays as typed. Reading skips leading spaces
        // and stops at the first character that doesn't fit: " -1e3x" gives -1000.
        const char16_t* text_after;
    };
    const Case kCases[] = {
        {u"2.5", false, 2.5f, u"2.5"},     {u"2.5", true, 2.5f, u"2.5"},  {u"2", true, 2.0f, u"2."},
        {u"volts", false, 0.0f, u"volts"}, {u"volts", true, 0.0f, u"0."}, {u" -1e3x", true, -1000.0f, u"-1000."},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(CString(c.text).ToUtf8() + (c.feedback ? " feedback" : ""));
        Panel p(u"QRX GuiText2Volts");
        ASSERT_NE(p.module, nullptr);
        // Set before the text, so that feedback is already on when the text changes.
        if (c.feedback) p.Flag(TV_FEEDBACK, true);
        p.Text(TV_TEXT, c.text);
        EXPECT_EQ(p.NumberOf(TV_GUI_TO_DSP), c.number);
        EXPECT_EQ(p.TextOf(TV_TEXT).ToUtf8(), CString(c.text_after).ToUtf8());
    }
}

TEST(TextToVolts, DisconnectingTheTextResetsTheVoltage)
{
    Panel p(u"QRX GuiText2Volts");
    ASSERT_NE(p.module, nullptr);
    p.Text(TV_TEXT, u"7");
    ASSERT_EQ(p.NumberOf(TV_GUI_TO_DSP), 7.0f);
    // Calls the module's disconnect handler directly; there was no wire. The handler must clear
    // both the number passed on and the text itself.
    p.module->OnDisconnect(p.Pin(TV_TEXT));
    EXPECT_EQ(p.NumberOf(TV_GUI_TO_DSP), 0.0f);
    EXPECT_EQ(p.TextOf(TV_TEXT), u"");
}

TEST(TextToVolts, TheProcessingPartOutputsATenthOfTheNumber)
{
    // These indexes count the processing part's pins, which differ from the panel's: the volts
    // output is 1 here but 2 in TextToVoltsPin, where the text pin comes before it.
    enum Pin { PN_GUI_TO_DSP, PN_VOLTS };
    for (const auto& [number, volts] : std::vector<std::pair<float, float>>{{2.5f, 0.25f}, {-10.0f, -1.0f}}) {
        ChannelRig rig(library_test::MakeModule(u"QRX GuiText2Volts"), 44100.0f, 64);
        ASSERT_NE(rig.module, nullptr);
        rig.Record(PN_VOLTS);
        // The engine is started first and the number queued after that, so it comes in as an event
        // during the run and not as a start value.
        rig.Start();
        // The panel's number arrives as a change of the private pin.
        library_test::QueueFloat(rig, PN_GUI_TO_DSP, number);
        const auto out = rig.Run(256)[0];
        // A signal value of 1 stands for 10 volts, so 2.5 comes out as 0.25. The first sample must
        // already have it, and the last must still hold it.
        EXPECT_FLOAT_EQ(out.front(), volts);
        EXPECT_FLOAT_EQ(out.back(), volts);
        EXPECT_TRUE(rig.module->IsIdle());
    }
}

// ---------------------------------------------------------------- voltage to list

enum ListPin {
    // The processing part's report leaves by this pin and enters the panel by the next one. The
    // panel tests write to VL_REPORT_IN themselves, in place of a running engine.
    VL_REPORT_OUT,
    VL_REPORT_IN,
    VL_VOLTS,
    VL_LIST,
    VL_METHOD,
    VL_RATE,
    VL_ROUNDING,
    VL_CHOOSE_BY,
    VL_CHECK
};

TEST(PanelHostPins, AnotherPinsTextBecomesItsDefault)
{
    namespace sdk = vn::sdk;
    Panel p(u"QRX Volts2GuiList");
    ASSERT_NE(p.module, nullptr);
    void* block = p.module->GuiBlock();
    // "Sampling Method" is a processing setting, not a panel pin.
    p.module->GuiHostCallback(block, sdk::GUIHOST_SET_PIN_TEXT, VL_METHOD, 0, const_cast<char*>("3"), 0.0f);
    // The written text is kept as the pin's default, and the value calls below convert it by the
    // pin's type: an integer for the method, a float for the rate.
    EXPECT_EQ(p.Pin(VL_METHOD)->GetDefault(), u"3");
    int32_t out = 0;
    EXPECT_EQ(p.module->GuiHostCallback(block, sdk::GUIHOST_GET_PIN_VALUE, VL_METHOD, 0, &out, 0.0f), 0);
    EXPECT_EQ(out, 3);
    p.module->GuiHostCallback(block, sdk::GUIHOST_SET_PIN_VALUE, VL_RATE, 0, nullptr, 12.5f);
    float rate = 0.0f;
    p.module->GuiHostCallback(block, sdk::GUIHOST_GET_PIN_VALUE, VL_RATE, 0, &rate, 0.0f);
    EXPECT_EQ(rate, 12.5f);
}

TEST(VoltsToList, ChoosesByValueOrIndexWithEachRoundingMode)
{
    struct Case {
        short rounding;   // Truncate, Round Off, Round Up
        short choose_by;  // Value, Index
        // When set, a value that isn't in the list is replaced by one that is: 20 becomes 11,
        // which is 9 away where 32 is 12 away, and 40 becomes 32. When clear, a value passes
        // through even if the list lacks it, as with -2. An index is limited to the list either
        // way: 5 picks the last entry, 32, and -3 the first, 10.
        bool check_valid;
        // The voltage is rounded before the choice is made. Truncate goes down, not towards zero,
        // so -1.5 becomes -2; Round Up turns 10.2 into 11.
        float volts;
        short choice;
    };
    // Low=10, Mid=11, High=32.
    const Case kCases[] = {
        {1, 0, false, 10.6f, 11}, {1, 0, true, 20.0f, 11},  {0, 1, true, 5.0f, 32}, {0, 0, false, -1.5f, -2},
        {2, 0, false, 10.2f, 11}, {0, 0, false, 10.9f, 10}, {1, 1, true, 1.0f, 11}, {1, 1, false, -3.0f, 10},
        {1, 0, true, 40.0f, 32},  {1, 0, true, 10.4f, 10},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::to_string(c.rounding) + " " + std::to_string(c.choose_by) + " " +
                     std::to_string(c.check_valid) + " " + std::to_string(c.volts));
        Panel p(u"QRX Volts2GuiList");
        ASSERT_NE(p.module, nullptr);
        ListSource list;
        // The list must be in place before OnConnect below, which lets the panel part learn of it.
        // An entry without a number is one more than the entry before, so Mid is 11.
        list.GetMetaData().SetEnumList(CString(u"Low=10,Mid,High=0x20"));
        p.Observe(VL_LIST, list);
        p.module->OnConnect(p.Pin(VL_LIST));  // the wire reaches the panel part
        p.Choice(VL_ROUNDING, c.rounding);
        p.Choice(VL_CHOOSE_BY, c.choose_by);
        p.Flag(VL_CHECK, c.check_valid);
        // The voltage comes last, after rounding, choice and check are set, so the result reflects
        // all three.
        p.Number(VL_REPORT_IN, c.volts);
        EXPECT_EQ(list.GetValue(), c.choice);
    }
}

TEST(VoltsToList, WithoutAListTheOnlyValidChoiceIsZero)
{
    Panel p(u"QRX Volts2GuiList");
    ASSERT_NE(p.module, nullptr);
    ListSource list;
    list.GetMetaData().SetEnumList(CString(u"A=5,B"));
    p.Observe(VL_LIST, list);
    p.module->OnConnect(p.Pin(VL_LIST));
    p.Number(VL_REPORT_IN, 6.0f);
    EXPECT_EQ(list.GetValue(), 6);
    // Only the handler is called, so the variable from Observe still receives the output. That
    // lets the test see that 5, valid in the old list as A, now gives 0.
    p.module->OnDisconnect(p.Pin(VL_LIST));
    p.Number(VL_REPORT_IN, 5.0f);
    EXPECT_EQ(list.GetValue(), 0);  // "<NO LIST>"
}

// ---------------------------------------------------------------- voltage to text, number format

enum TextPin { VT_REPORT_OUT, VT_REPORT_IN, VT_VOLTS, VT_TEXT };

TEST(VoltsToText, ShowsTheReportedVoltageInTheNumberFormat)
{
    struct Case {
        float volts;
        const char16_t* text;
    };
    // The value is the pin's float, written with 10 digits of its double.
    const Case kCases[] = {{2.5f, u"2.5"},
                           {2.0f, u"2."},
                           {0.0f, u"0."},
                           {-0.5f, u"-0.5"},
                           {0.0625f, u"6.25e-002"},
                           {0.05f, u"5.000000075e-002"},
                           {0x1p40f, u"1.099511628e+012"}};
    // One panel serves all the cases, so each report must also replace the text left by the one
    // before.
    Panel p(u"QRX Volts2GuiText");
    ASSERT_NE(p.module, nullptr);
    TextSource text;
    p.Observe(VT_TEXT, text);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.volts);
        p.Number(VT_REPORT_IN, c.volts);
        EXPECT_EQ(text.GetValue().ToUtf8(), CString(c.text).ToUtf8());
    }
}

TEST(NumberFormat, TenDigitsFixedOrWithAThreeDigitExponentInAnyLocale)
{
    struct Case {
        // The cases mark the limits of the format. Values from 0.1 up to below 1e10 are written
        // fixed, others except zero with an exponent; trailing zeros go but the point stays. The
        // form is chosen after rounding to ten digits: 9999999999.4 stays fixed as "9999999999.",
        // while 9999999999.6 rounds up to 1e10 and becomes "1.e+010".
        double value;
        const char* text;
    };
    const Case kCases[] = {
        {2.0, "2."},
        {0.0, "0."},
        {1.5, "1.5"},
        {0.05, "5.e-002"},
        {1.2e10, "1.2e+010"},
        {-0.5, "-0.5"},
        {0.1, "0.1"},
        {123.456789012, "123.456789"},
        {9999999999.4, "9999999999."},
        {9999999999.6, "1.e+010"},
        {1e-300, "1.e-300"},
        {-1e300, "-1.e+300"},
        {0.123456789012, "0.123456789"},
    };
    // The German locale has a decimal comma, so C library calls that follow the locale would write
    // and read numbers differently there. The results must not change.
    for (const char* locale : {"C", "de_DE.UTF-8"}) {
        SCOPED_TRACE(locale);
        if (!std::setlocale(LC_ALL, locale)) continue;  // only where the machine has it
        for (const Case& c : kCases) EXPECT_EQ(qrx::FormatNumber(c.value), c.text) << c.value;
        // Reading stops at the comma in both locales. A reader that followed the German locale
        // would return 2.5.
        EXPECT_EQ(qrx::ReadNumber("  2,5"), 2.0);
        EXPECT_EQ(qrx::ReadNumber("-1.25e2x"), -125.0);
    }
    // The locale belongs to the whole process, so it is set back for the tests that run later.
    std::setlocale(LC_ALL, "C");
}

// ---------------------------------------------------------------- the sampler

TEST(VoltageSampler, ReportsTheLastSampleOfEachStretchAtTheRate)
{
    // Indexes of the processing part's pins, not the panel's: the volts input is 1 here but 2 in
    // TextPin, where the panel's report input comes before it.
    enum Pin { PN_REPORT, PN_VOLTS, PN_PANEL, PN_METHOD, PN_RATE };
    struct Case {
        const char16_t* rate;
        // Samples between two reports, cut to a whole number: 44100 / 40 = 1102.5 gives 1102, and
        // 44100 / 500 = 88.2 gives 88. The limit of 500 itself still counts as given; 600 falls
        // back to 100 Hz, which is 441.
        uint32_t period;
    };
    // 40 Hz at 44.1 kHz: 1102 samples; above 500 Hz the rate is 100 Hz.
    const Case kCases[] = {{u"40", 1102}, {u"600", 441}, {u"500", 88}};
    constexpr int kBlock = 64;
    // Long enough for the slowest case: 6000 / 1102 leaves room for five full periods, and the
    // checks need at least three reports.
    constexpr int kFrames = 6000;
    std::vector<float> ramp(kFrames);
    // A steady rise gives each sample its own value, so a reported value tells which sample it was
    // taken from.
    for (int i = 0; i < kFrames; ++i) ramp[static_cast<size_t>(i)] = static_cast<float>(i) * 1e-5f;
    for (const Case& c : kCases) {
        SCOPED_TRACE(CString(c.rate).ToUtf8());
        ChannelRig rig(library_test::MakeModule(u"QRX Volts2GuiText"), 44100.0f, kBlock);
        ASSERT_NE(rig.module, nullptr);
        rig.Stream(PN_VOLTS, 0);
        rig.Set(PN_RATE, c.rate);
        auto* probe = rig.h.Add(new ug_test_probe());
        rig.h.Connect(rig.module, PN_REPORT, probe, ug_test_probe::PN_VALUE);
        rig.Start();
        rig.Run(kFrames, {ramp});
        std::vector<uint32_t> reports;
        // The probe logs more than reports. Only entries of kind 's' with the state ST_STATIC
        // count, and their clock is the time of the report.
        for (const ug_test_probe::Entry& e : probe->log)
            if (e.kind == 's' && e.b == ST_STATIC) reports.push_back(e.clock);
        ASSERT_GE(reports.size(), 3u);
        // Starts at 2, so the gap between the first two reports is not checked. With fewer than
        // three reports the loop would check nothing, hence the assertion before it.
        for (size_t i = 2; i < reports.size(); ++i) EXPECT_EQ(reports[i] - reports[i - 1], c.period) << i;
        // Each report is ten times the last sample of the stretch before it.
        const uint32_t last = reports.back();
        // A report at clock t belongs to sample t - 1. If t were 1102, that sample would be
        // 0.01101 and the report 0.1101 volts.
        EXPECT_NEAR(probe->value, 10.0f * ramp[last - 1], 1e-4f);
    }
}

TEST(VoltageSampler, AStaticInputIsReportedAtOnceAndTheModuleSleeps)
{
    enum Pin { PN_REPORT, PN_VOLTS };
    // Both modules must report in the same way, so one test covers the two.
    for (const char16_t* module : {u"QRX Volts2GuiText", u"QRX Volts2GuiList"}) {
        SCOPED_TRACE(CString(module).ToUtf8());
        ChannelRig rig(library_test::MakeModule(module), 44100.0f, 64);
        ASSERT_NE(rig.module, nullptr);
        // The input gets a fixed setting and no stream, so it never changes. The run below is just
        // 256 samples long, and the report must have arrived by then.
        rig.Set(PN_VOLTS, u"2");
        auto* probe = rig.h.Add(new ug_test_probe());
        rig.h.Connect(rig.module, PN_REPORT, probe, ug_test_probe::PN_VALUE);
        rig.Start();
        rig.Run(4 * 64);
        EXPECT_FLOAT_EQ(probe->value, 2.0f);  // volts
        // With an unchanging input there is nothing more to sample, so the module must stop
        // running after its report.
        EXPECT_TRUE(rig.module->IsIdle());
    }
}

}  // namespace
