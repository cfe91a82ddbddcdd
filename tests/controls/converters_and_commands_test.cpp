// The invisible pin converters, the file-dialog object and the system
// command module: values cross between types both ways without echoes,
// and the two triggers act on release through the modal services.
#include <gtest/gtest.h>

#include <string>

#include "controls/GuiSideModule.h"
#include "controls/ui_conv_automation_text.h"
#include "controls/ui_conv_bool_int.h"
#include "controls/ui_conv_float_text.h"
#include "controls/ui_conv_int_text.h"
#include "controls/ui_file_dialog.h"
#include "platform/wnd/ModalServices.h"
#include "shell/CVarnolaAppBase.h"
#include "shell/PluginFiles.h"
#include "testkit/LocaleTest.h"
#include "testkit/MessageCapture.h"
#include "tests/controls/GuiSideRig.h"

using namespace guiside;
using vn::testkit::ProjectBuilder;

TEST(AutomationText, NamesEachKindOfIdentifier)
{
    // Packs the kind into the top byte and the number below it: id(2, 7) is 0x02000007. The shift
    // is done unsigned because a kind such as 0xFE would overflow a signed int; the result is then
    // a negative int32_t.
    auto id = [](int type, int number) { return static_cast<int32_t>((static_cast<uint32_t>(type) << 24) | number); };
    const struct {
        int32_t id;
        const char16_t* text;
    } cases[] = {
        {id(2, 7), u"7 - Volume"},
        {id(2, 64), u"64 - Hold Pedal"},
        {id(3, 10), u"RPN 10"},
        {id(4, 300), u"NRPN 300"},
        {id(1, 0), u"ERROR: CT1"},
        {id(99, 0), u"ERROR: CT99"},
        {-1, u"<none>"},  // the top byte all ones
        {id(0xFE, 0xFFFF), u"<waiting...>"},
        {id(6, 0), u"Bender"},
        {id(27, 3), u"Poly Virtual VoiceId"},
    };
    ui_conv_automation_text converter;
    IntSource source;
    converter.Id().ConnectTo(&source);
    Watch<CString, MetaData_none> shown(&converter.Text());
    // One converter serves all the cases, so each text must also replace the one before it.
    for (const auto& c : cases) {
        source.SetValue(c.id, nullptr);
        EXPECT_EQ(converter.Text().GetValue(), CString(c.text)) << std::hex << c.id;
    }
    EXPECT_GT(shown.told, 0);
}

TEST(BoolIntConverter, CrossesBothWays)
{
    ui_conv_bool_int converter;
    BoolSource source;
    converter.Bool().ConnectTo(&source);
    Watch<bool, MetaData_none> source_listener(&source);
    source.SetValue(true, nullptr);
    EXPECT_EQ(converter.Int().GetValue(), 1);
    converter.Int().SetValue(0, nullptr);  // from the connected side
    EXPECT_FALSE(source.GetValue());
    // Any nonzero integer counts as true, negative ones included.
    converter.Int().SetValue(-7, nullptr);
    EXPECT_TRUE(source.GetValue());
    // One notification for each of the three writes: true at the source, then 0 and -7 from the
    // integer side. If a converted value echoed back as a new change, the count would be higher.
    EXPECT_EQ(source_listener.told, 3);
}

// Numbers as text are the same under every locale a host may set.
class NumberTextConverters : public LocaleTest {};

TEST_P(NumberTextConverters, FloatTextKeepsTheSourcesPrecisionWhileTheTextIsUnchanged)
{
    ui_conv_float_text converter;
    PinFloatSource source;
    IntSource places;
    // The places are stored before anything is connected, so the first conversion already uses
    // three decimals: 0.123456 becomes "0.123".
    places.StoreValue(3);
    converter.Float().ConnectTo(&source);
    converter.DecimalPlaces().ConnectTo(&places);
    source.SetValue(0.123456f, nullptr);
    EXPECT_EQ(converter.Text().GetValue(), u"0.123");

    // The text as shown, typed again: the source keeps its full value.
    converter.Text().SetValue(CString(u"0.123"), nullptr);
    // Compared exactly on purpose. Parsing the shown text would store 0.123 and lose the remaining
    // digits, so text equal to what is displayed must not be written back.
    EXPECT_EQ(source.GetValue(), 0.123456f);
    converter.Text().SetValue(CString(u"0.5"), nullptr);
    EXPECT_EQ(source.GetValue(), 0.5f);
    EXPECT_EQ(converter.Text().GetValue(), u"0.5") << "the typed text is not re-formatted";
    converter.Text().SetValue(CString(u"x"), nullptr);
    EXPECT_EQ(source.GetValue(), 0.0f) << "not a number reads as 0";

    places.SetValue(-1, nullptr);  // chosen from the magnitude
    source.SetValue(1234.56f, nullptr);
    EXPECT_EQ(converter.Text().GetValue(), u"1234.6");
    places.SetValue(1, nullptr);
    source.SetValue(-2.25f, nullptr);
    // -2.25 is exact in binary and lies halfway between two one-decimal texts. The tie goes to the
    // even digit, giving -2.2 and not -2.3.
    EXPECT_EQ(converter.Text().GetValue(), u"-2.2");
}

TEST_P(NumberTextConverters, IntTextReadsTheLeadingNumber)
{
    ui_conv_int_text converter;
    IntSource source;
    converter.Int().ConnectTo(&source);
    source.SetValue(-42, nullptr);
    EXPECT_EQ(converter.Text().GetValue(), u"-42");
    const struct {
        const char16_t* typed;
        int value;
    } cases[] = {{u"12abc", 12}, {u"abc", 0}, {u"7", 7}, {u"-3", -3}};
    // Reading stops at the first character that does not belong to the number, so "12abc" gives
    // 12, and no leading number gives 0. Neighbouring cases expect different values, so an update
    // that never reaches the source cannot pass.
    for (const auto& c : cases) {
        converter.Text().SetValue(CString(c.typed), nullptr);
        EXPECT_EQ(source.GetValue(), c.value) << CString(c.typed).ToUtf8();
    }
}

// Runs each TEST_P above once per locale in the table, which catches a conversion that picks up
// the host's decimal comma.
INSTANTIATE_TEST_SUITE_P(Locales, NumberTextConverters, testing::ValuesIn(vn::testkit::kTableLocales), LocaleTestName);

namespace {

// The headless modal services are shared state. They are reset on both sides of a test so that
// scripts and recorded requests neither arrive from an earlier test nor leak into the next.
class ModalServicesTest : public testing::Test {
protected:
    void SetUp() override { vn::wnd::Headless().Reset(); }
    void TearDown() override { vn::wnd::Headless().Reset(); }
};

}  // namespace

class FileDialogObject : public ModalServicesTest {};

TEST_F(FileDialogObject, OpensOnReleaseAndWritesTheChoice)
{
    CVarnolaAppBase app;
    ProjectBuilder b(&app);
    CUG* module = b.AddModule(b.Root(), u"VN FileDialog");
    ASSERT_NE(module, nullptr);
    ui_file_dialog dialog;
    dialog.SetUG(module);
    PinTextSource file_name;
    PinTextSource extension;
    BoolSource save_mode;
    // Name and extension are stored before connecting, and the watcher is added last, so its count
    // covers only what happens once the dialog is used.
    file_name.StoreValue(CString(u"/tmp/first.wav"));
    extension.StoreValue(CString(u"wav"));
    dialog.FileName().ConnectTo(&file_name);
    dialog.FileExtension().ConnectTo(&extension);
    dialog.SaveMode().ConnectTo(&save_mode);
    Watch<CString, MetaData_none> name_listener(&file_name);

    std::u16string answer = u"/tmp/elsewhere/take.wav";
    // The script stands in for the user's choice. It captures answer by reference, so answer must
    // stay alive for as long as this script can be called.
    vn::wnd::Headless().fileScript = [&](const vn::wnd::FileDialogRequest&) {
        return vn::wnd::FileDialogResult{.path = answer, .error = {}};
    };
    dialog.Trigger().SetValue(true, nullptr);
    EXPECT_TRUE(vn::wnd::Headless().fileRequests.empty()) << "the press opens nothing";
    dialog.Trigger().SetValue(false, nullptr);
    ASSERT_EQ(vn::wnd::Headless().fileRequests.size(), 1u);
    EXPECT_TRUE(vn::wnd::Headless().fileRequests[0].open);
    EXPECT_EQ(file_name.GetValue(), CString(answer));
    EXPECT_EQ(name_listener.told, 1);

    // Save mode, cancelled: a Save dialog, and the name stays.
    save_mode.SetValue(true, nullptr);
    // A result without a path is how a cancelled dialog is reported.
    vn::wnd::Headless().fileScript = [](const vn::wnd::FileDialogRequest&) { return vn::wnd::FileDialogResult{}; };
    dialog.Trigger().SetValue(true, nullptr);
    dialog.Trigger().SetValue(false, nullptr);
    // Requests pile up over the whole test, so the second dialog is entry 1 and the total is 2.
    ASSERT_EQ(vn::wnd::Headless().fileRequests.size(), 2u);
    EXPECT_FALSE(vn::wnd::Headless().fileRequests[1].open);
    EXPECT_EQ(file_name.GetValue(), CString(answer));
    // Still 1 from the first choice: a cancel must not even rewrite the same name, since that
    // would notify the watchers again.
    EXPECT_EQ(name_listener.told, 1);
}

class SystemCommand2 : public ModalServicesTest {};

TEST_F(SystemCommand2, ReleaseRunsTheVerbOnTheCompletedNameAndARefusalIsToldOnce)
{
    vn::testkit::MessageCapture messages;
    CVarnolaAppBase app;
    ProjectBuilder b(&app);
    CUG* module = b.AddModule(b.Root(), u"System Command2");
    ASSERT_NE(module, nullptr);
    auto* trigger = VariableOf<UiBoolVariable>(module, u"Trigger");
    auto* command = VariableOf<UiEnumVariable>(module, u"Command");
    auto* file_name = VariableOf<UiTextVariable>(module, u"Filename");
    ASSERT_TRUE(trigger && command && file_name);
    // The list starts with an empty entry, so the command numbers used below are positions in it:
    // 0 is no verb, 1 edit, 2 explore, 3 find, 4 open, 5 print.
    EXPECT_EQ(command->GetMetaData().GetEnumList(), u",edit,explore,find,open,print,properties");
    file_name->SetValue(CString(u"notes.txt"), nullptr);
    const std::u16string folder = GetPluginDataFolder().str();
    // A reference to the live list, so clearing it here empties the service's own record and new
    // requests show up without fetching it again.
    auto& requests = vn::wnd::Headless().commandRequests;

    const struct {
        short command;
        const char16_t* verb;
    } verbs[] = {{0, u""}, {4, u"open"}, {1, u"edit"}, {2, u"explore"}};
    for (const auto& v : verbs) {
        // Cleared for each row so that the size check after the release counts that row's request
        // alone.
        requests.clear();
        command->SetValue(v.command, nullptr);
        trigger->SetValue(true, nullptr);
        EXPECT_TRUE(requests.empty()) << "the press runs nothing";
        trigger->SetValue(false, nullptr);
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].verb, v.verb);
        const std::u16string& target = requests[0].target;
        // The bare name lies in the data folder.
        EXPECT_FALSE(folder.empty());
        // Only both ends of the path are compared. The check above that the folder is not empty
        // matters, because every string starts with an empty one.
        EXPECT_TRUE(target.starts_with(folder) && target.ends_with(u"/notes.txt")) << CString(target).ToUtf8();
    }
    EXPECT_EQ(messages.Count(), 0u) << "other failures stay silent";

    // Refused verbs: one message for the module, whatever follows.
    command->SetValue(5, nullptr);  // print
    // Print is refused twice and find once afterwards, yet the three refusals give a single
    // message. It names print, the first verb refused.
    for (int i = 0; i < 2; ++i) {
        trigger->SetValue(true, nullptr);
        trigger->SetValue(false, nullptr);
    }
    command->SetValue(3, nullptr);  // find
    trigger->SetValue(true, nullptr);
    trigger->SetValue(false, nullptr);
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_NE(messages.Last().text.find(u"print"), std::u16string::npos);
    // Only the message is held back after the first refusal: the later find still reached the
    // command service.
    EXPECT_EQ(requests.back().verb, u"find");
}
