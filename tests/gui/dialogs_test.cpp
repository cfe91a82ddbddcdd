// The three modal dialogs, scripted through the headless modal services
// against real patch memory: a root container holding one stored parameter.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "document/CContainer.h"
#include "document/CVarnolaDocBase.h"
#include "gui/DialogTemplates.h"
#include "gui/PanelDialogs.h"
#include "gui/dlg_assign_controller.h"
#include "gui/dlg_patch_mgr.h"
#include "parameters/AutomationId.h"
#include "parameters/CPatchManager.h"
#include "parameters/DialogService.h"
#include "parameters/PatchParameter.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CMemFile.h"
#include "platform/win/MessageBox.h"
#include "platform/wnd/ControlCommon.h"
#include "platform/wnd/Dialogs.h"
#include "platform/wnd/Messages.h"
#include "platform/wnd/ModalServices.h"
#include "platform/wnd/Styles.h"
#include "testkit/ProjectBuilder.h"
#include "tests/platform/wnd/Gestures.h"

namespace {

using namespace vn::wnd;
using vn::wnd::test::Key;
using vn::wnd::test::Type;

// Runs the controller assignment, patch copy and about dialogs without a screen. A test puts a
// script into Headless().dialogScript, and the script plays the user while the modal call runs: it
// reads controls, chooses and types, and ends the dialog with a key. After the call the test
// checks the result code and what the parameter, the programs or the document hold. Scripts
// capture locals by reference, so they are cleared after each run and around each test.
constexpr int kPrograms = 128;

// A root container with one parameter in its patch memory.
struct Patches {
    // The members initialise in the order of declaration and each uses the ones before it:
    // builder, root, module, parameter. Moving one up would read a member that isn't set yet.
    vn::testkit::ProjectBuilder builder;
    CContainer* root = builder.Root();
    CUG* level = builder.AddModule(root, u"Test Stored Float", u"Level");
    // Null when the parameter isn't found or isn't a float; the first test that uses it asserts
    // this.
    PatchParameter_float* parameter =
        dynamic_cast<PatchParameter_float*>(root->GetOwnPatchManager()->FindParameter(level, 0));
};

class Dialogs : public ::testing::Test {
protected:
    void SetUp() override { Headless().Reset(); }
    void TearDown() override { Headless().Reset(); }
};

// Gives the row of the selected entry, or -1 when the list has no selection.
int SelectionOf(HWND dialog, int id)
{
    return static_cast<int>(SendMessage(GetDlgItem(dialog, id), LB_GETCURSEL, 0, 0));
}

// Moves a list's selection as the keyboard does (the list tells the dialog).
void Choose(HWND dialog, int id, int position)
{
    // Sending LB_SETCURSEL would move the selection without notifying the parent, so the dialog
    // would not react. Home followed by that many Downs makes the row independent of the earlier
    // selection. A position of -1 sends no Down and leaves the first row selected.
    HWND list = GetDlgItem(dialog, id);
    SetFocus(list);
    Key(list, VK_HOME);
    for (int i = 0; i < position; ++i) Key(list, VK_DOWN);
}

// Replaces an edit's text as typing does.
void TypeInto(HWND dialog, int id, std::u16string_view text)
{
    HWND edit = GetDlgItem(dialog, id);
    SetFocus(edit);
    // 0 to -1 selects the whole text, so the first typed character replaces it and nothing old
    // remains.
    SendMessage(edit, EM_SETSEL, 0, -1);
    Type(edit, text);
}

// Turns a type's text into its row. This relies on the dialog listing the types in the order of
// kTypes, without sorting.
int PositionOf(const char16_t* text)
{
    for (int i = 0; i < static_cast<int>(std::size(dlg_assign_controller::kTypes)); ++i)
        if (std::u16string_view(dlg_assign_controller::kTypes[i].text) == text) return i;
    return -1;
}

// The patch command that opens "Patch Copy".
constexpr int kCopyCommand = 1;

}  // namespace

// Opens the dialog on five stored assignments and checks which of the three value controls is
// visible and what it shows. Escape then has to leave both the id and the SysEx text as they were.
TEST_F(Dialogs, AssignControllerShowsTheStoredAssignment)
{
    struct Case {
        int type;
        int number;
        const char16_t* sysex;
        const char16_t* shown_type;
        int controller;               // the controller list's selection, -1: hidden
        const char16_t* number_text;  // null: the number edit is hidden
        const char16_t* sysex_text;   // null: the SysEx edit is hidden
    };
    // CC 7 selects row 7 of the controller list, whereas NRPN 4671 appears as typed text. The
    // stored "F0437E" is displayed in pairs, each followed by a space, the last one too. Bender
    // needs no value, so all three controls are hidden.
    const Case cases[] = {
        {AT_CONTROL_CHANGE, 7, u"", u"CC", 7, nullptr, nullptr},
        {AT_NRPN, 4671, u"", u"NRPN", -1, u"4671", nullptr},
        {AT_VOICE_AFTERTOUCH, 64, u"", u"Poly Aftertouch", -1, u"64", nullptr},
        {AT_SYSEX, 0, u"F0437E", u"SYSEX", -1, nullptr, u"F0 43 7E "},
        {AT_PITCH_BEND, 0, u"", u"Bender", -1, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        Patches p;
        ASSERT_NE(p.parameter, nullptr);
        const int32_t id = MakeAutomationId(c.type, c.number);
        p.parameter->SetAutomationId(id);
        p.parameter->SetAutomationSysex(CString(c.sysex));
        Headless().dialogScript = [&](HWND d) {
            const int type = SelectionOf(d, kIdControllerTypes);
            // Without this check a missing selection, -1, would index in front of the kTypes table
            // on the next line.
            ASSERT_GE(type, 0);
            EXPECT_EQ(dlg_assign_controller::kTypes[type].text, std::u16string_view(c.shown_type));
            HWND names = GetDlgItem(d, kIdControllerNames);
            EXPECT_EQ(IsWindowVisible(names), c.controller >= 0);
            if (c.controller >= 0) EXPECT_EQ(SelectionOf(d, kIdControllerNames), c.controller);
            EXPECT_EQ(IsWindowVisible(GetDlgItem(d, kIdControllerNumber)), c.number_text != nullptr);
            if (c.number_text) EXPECT_EQ(GetDlgItemText(d, kIdControllerNumber), c.number_text);
            EXPECT_EQ(IsWindowVisible(GetDlgItem(d, kIdSysexText)), c.sysex_text != nullptr);
            if (c.sysex_text) EXPECT_EQ(GetDlgItemText(d, kIdSysexText), c.sysex_text);
            Key(d, VK_ESCAPE, u"\x1b");
        };
        EXPECT_EQ(GetPanelDialogs().AssignController(p.root->GetOwnPatchManager(), p.parameter), IDCANCEL);
        EXPECT_EQ(Headless().dialogsRun, 1) << static_cast<const void*>(c.shown_type);
        EXPECT_EQ(p.parameter->GetAutomationId(), id);
        EXPECT_EQ(p.parameter->GetAutomationSysex(), CString(c.sysex));
        // Also sets dialogsRun back, so that each case can expect exactly 1.
        Headless().Reset();
    }
}

// Each case starts from CC 7, edits through the controls and confirms with Return. Except for the
// controller list choice, the parameter must hold the new id already while the dialog is open.
TEST_F(Dialogs, AssignControllerWritesTheChosenTypeAndNumber)
{
    struct Case {
        const char* name;
        std::function<void(HWND)> edit;
        int32_t expected;
        bool live = true;  // written before OK (a controller list choice waits for OK)
    };
    const Case cases[] = {
        {"Bender", [](HWND d) { Choose(d, kIdControllerTypes, PositionOf(u"Bender")); },
         MakeAutomationId(AT_PITCH_BEND, 0)},
        {"none", [](HWND d) { Choose(d, kIdControllerTypes, PositionOf(u"<none>")); }, int32_t(0xFF000000u)},
        {"CC 74",
         [](HWND d) {
             // The type comes first because it decides which value control is in use; the
             // controller list belongs to CC.
             Choose(d, kIdControllerTypes, PositionOf(u"CC"));
             Choose(d, kIdControllerNames, 74);
         },
         MakeAutomationId(AT_CONTROL_CHANGE, 74), false},
        {"RPN typed",
         [](HWND d) {
             // RPN takes its number from the edit, and 9000 has to survive whole, although it is
             // far above the 127 that seven bits can hold.
             Choose(d, kIdControllerTypes, PositionOf(u"RPN"));
             TypeInto(d, kIdControllerNumber, u"9000");
         },
         MakeAutomationId(AT_RPN, 9000)},
        {"Poly Gate keeps seven bits",
         [](HWND d) {
             Choose(d, kIdControllerTypes, PositionOf(u"Poly Gate"));
             TypeInto(d, kIdControllerNumber, u"60");
         },
         MakeAutomationId(AT_VOICE_GATE, 60)},
    };
    for (const Case& c : cases) {
        Patches p;
        // A known starting value that no case expects at the end, so an edit that had no effect
        // can't pass.
        p.parameter->SetAutomationId(MakeAutomationId(AT_CONTROL_CHANGE, 7));
        Headless().dialogScript = [&](HWND d) {
            c.edit(d);
            // The edits are live: the parameter has the id before OK.
            if (c.live) EXPECT_EQ(p.parameter->GetAutomationId(), c.expected) << c.name;
            Key(d, VK_RETURN, u"\r");
        };
        EXPECT_EQ(GetPanelDialogs().AssignController(p.root->GetOwnPatchManager(), p.parameter), IDOK);
        EXPECT_EQ(p.parameter->GetAutomationId(), c.expected) << c.name;
        Headless().Reset();
    }
}

// The first half confirms a SysEx text, the second cancels after several live edits. Both use the
// same parameter, so the second starts with the text that the first one stored.
TEST_F(Dialogs, AssignControllerStoresTheSysexTextNormalisedAndCancelRestores)
{
    Patches p;
    const int32_t before = MakeAutomationId(AT_NRPN, 4671);
    p.parameter->SetAutomationId(before);
    p.parameter->SetAutomationSysex(CString(u"F07F"));
    Headless().dialogScript = [&](HWND d) {
        Choose(d, kIdControllerTypes, PositionOf(u"SYSEX"));
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(d, kIdSysexText)));
        // Typed in lower case with spaces, it is stored as "F0437E": upper case, no spaces.
        TypeInto(d, kIdSysexText, u"f0 43 7e");
        Key(d, VK_RETURN, u"\r");
    };
    EXPECT_EQ(GetPanelDialogs().AssignController(p.root->GetOwnPatchManager(), p.parameter), IDOK);
    EXPECT_EQ(p.parameter->GetAutomationSysex(), CString(u"F0437E"));
    EXPECT_EQ(p.parameter->GetAutomationId(), MakeAutomationId(AT_SYSEX, 0));

    // Several live changes, then Cancel: what the parameter had at opening.
    p.parameter->SetAutomationId(before);
    // The edits pass through CC 12, a SysEx text and Poly Pitch, so Cancel has to go back to the
    // state at opening and not merely undo the last change.
    Headless().dialogScript = [&](HWND d) {
        Choose(d, kIdControllerTypes, PositionOf(u"CC"));
        Choose(d, kIdControllerNames, 12);
        Choose(d, kIdControllerTypes, PositionOf(u"SYSEX"));
        TypeInto(d, kIdSysexText, u"aa bb");
        Choose(d, kIdControllerTypes, PositionOf(u"Poly Pitch"));
        // Proves that the live edits did reach the parameter; otherwise the restore below would
        // hold trivially.
        EXPECT_NE(p.parameter->GetAutomationId(), before);
        Key(d, VK_ESCAPE, u"\x1b");
    };
    EXPECT_EQ(GetPanelDialogs().AssignController(p.root->GetOwnPatchManager(), p.parameter), IDCANCEL);
    EXPECT_EQ(p.parameter->GetAutomationId(), before);
    // The expected text is the one confirmed in the first half, not the "F07F" set at the start,
    // and "aa bb" has left no trace.
    EXPECT_EQ(p.parameter->GetAutomationSysex(), CString(u"F0437E"));
}

TEST_F(Dialogs, AssignControllerLeftWithoutAChoiceChangesNothing)
{
    // Unassigned, and a type the list lacks; cancelled, or ended by the
    // modal loop without Cancel.
    for (const int32_t id : {int32_t{-1}, MakeAutomationId(AT_TIME_BPM, 3)}) {
        for (const bool cancel : {true, false}) {
            Patches p;
            p.parameter->SetAutomationId(id);
            // Without a script nobody presses a key, and the modal call must still report
            // IDCANCEL.
            if (cancel) Headless().dialogScript = [](HWND d) { Key(d, VK_ESCAPE, u"\x1b"); };
            EXPECT_EQ(GetPanelDialogs().AssignController(p.root->GetOwnPatchManager(), p.parameter), IDCANCEL);
            // The id must come back bit for bit, even though the dialog has no row for it: neither
            // -1 nor a BPM type may be replaced by some default.
            EXPECT_EQ(p.parameter->GetAutomationId(), id) << id << " " << cancel;
            Headless().Reset();
        }
    }
}

namespace {

// Every program of the root holds its own number; the current one 1000.
struct ProgramCopy {
    Patches p;
    // Programs are counted from 0 here, from 1 in the dialog. Values 0 to 127 are distinct and
    // none equals 1000, so a program that reads 1000 later must be a copy of the current one.
    explicit ProgramCopy(int current)
    {
        for (int program = 0; program < kPrograms; ++program)
            p.parameter->SetValue(static_cast<float>(program), 0, program);
        // The current program is selected before it is named, because SetProgramName takes no
        // program number.
        p.root->SetProgram(current);
        p.parameter->SetValue(1000.0f, 0, current);
        p.root->SetProgramName(CString(u"Lead"));
    }
    // The programs now holding the current program's value.
    std::set<int> Copies(int current) const
    {
        // The current program holds 1000 as well, so it is left out; an empty set means that
        // nothing was copied.
        std::set<int> out;
        for (int program = 0; program < kPrograms; ++program)
            if (program != current && p.parameter->GetValue(0, program) == 1000.0f) out.insert(program);
        return out;
    }
};

// Counts the message boxes shown (the range check's prompt).
struct CountingSink final : vn::win::MessageSink {
    int shown = 0;
    // Answering IDOK at once lets the dialog carry on; the count goes up first, then the comma
    // operator yields the answer.
    int Show(const vn::win::MessageBoxRequest&) noexcept override { return ++shown, vn::win::IDOK; }
};

// Both ends are included, so Range(5, 7) is {5, 6, 7}.
std::set<int> Range(int first, int last)
{
    std::set<int> out;
    for (int i = first; i <= last; ++i) out.insert(i);
    return out;
}

}  // namespace

// Current 4 is program 5 for the user, so both edits open at "6". For current 127 the next would
// be 129, and the dialog stays at "128".
TEST_F(Dialogs, PatchCopyOpensAtTheProgramAfterTheCurrentOne)
{
    struct Case {
        int current;
        const char16_t* shown;
    };
    // The last program current: 129 would be refused by the range check.
    for (const Case& c : {Case{4, u"6"}, Case{0, u"2"}, Case{126, u"128"}, Case{127, u"128"}}) {
        ProgramCopy copy(c.current);
        std::u16string first, last;
        Headless().dialogScript = [&](HWND d) {
            first = GetDlgItemText(d, kIdFirstProgram);
            last = GetDlgItemText(d, kIdLastProgram);
            Key(d, VK_ESCAPE, u"\x1b");
        };
        // Goes through the container's patch command, so the way from the command to the dialog is
        // covered too; the copying tests construct the dialog themselves.
        copy.p.root->DoPatchCommand(kCopyCommand);
        EXPECT_EQ(Headless().dialogsRun, 1);
        EXPECT_EQ(first, c.shown) << c.current;
        EXPECT_EQ(last, c.shown) << c.current;
        EXPECT_TRUE(copy.Copies(c.current).empty());
        Headless().Reset();
    }
}

// Types a range, presses the copy button and compares the set of programs that now hold 1000. The
// current program may lie inside the range, but is never counted as a copy of itself.
TEST_F(Dialogs, PatchCopyCopiesAroundTheCurrentProgram)
{
    struct Case {
        const char16_t* first;
        const char16_t* last;
        std::set<int> copies;  // 0-based
    };
    constexpr int kCurrent = 4;  // program 5 of the dialog
    std::set<int> around = Range(0, 3);
    around.merge(Range(5, 9));
    // For "10" to "3": the ends are swapped to 3 to 10, which are indices 2 to 9, and the current
    // index 4 drops out.
    std::set<int> swapped = Range(2, 3);
    swapped.merge(Range(5, 9));
    // "5" to "5" names only the current program, so nothing is copied. "120" to "128" reaches the
    // last program, index 127.
    const Case cases[] = {
        {u"1", u"10", around},     {u"10", u"3", swapped},    {u"5", u"5", {}},
        {u"5", u"8", Range(5, 7)}, {u"1", u"5", Range(0, 3)}, {u"120", u"128", Range(119, 127)},
    };
    for (const Case& c : cases) {
        ProgramCopy copy(kCurrent);
        Headless().dialogScript = [&](HWND d) {
            TypeInto(d, kIdFirstProgram, c.first);
            TypeInto(d, kIdLastProgram, c.last);
            // Space presses the button that has the focus, as a user at the keyboard would.
            SetFocus(GetDlgItem(d, kIdCopyButton));
            Key(d, VK_SPACE, u" ");
        };
        dlg_patch_mgr dialog(copy.p.root, nullptr);
        // A completed copy ends the dialog with 0, which differs from the IDCANCEL of the refused
        // case.
        EXPECT_EQ(dialog.DoModal(), 0);
        EXPECT_EQ(copy.Copies(kCurrent), c.copies);
        EXPECT_EQ(copy.p.parameter->GetValue(0, kCurrent), 1000.0f);
        // Each run names its copies from 1 after the current program.
        if (!c.copies.empty()) {
            // The highest copy is checked for the start of its name and the lowest for the end, so
            // together they show the pattern "(Copy n) Lead" without fixing the number.
            EXPECT_EQ(copy.p.root->GetProgramNameIndexed(*c.copies.rbegin()).Left(6), CString(u"(Copy "));
            EXPECT_TRUE(copy.p.root->GetProgramNameIndexed(*c.copies.begin()).view().ends_with(u") Lead"));
        }
        Headless().Reset();
    }
}

// Tries the values just outside 1 to 128 as the first program, with a valid last one. The whole
// copy has to be refused, not trimmed to the part that fits.
TEST_F(Dialogs, PatchCopyRefusesProgramsOutsideTheRangeAndStaysOpen)
{
    for (const char16_t* refused : {u"0", u"129"}) {
        ProgramCopy copy(4);
        CountingSink sink;
        // The sink is a local object, so the previous one has to be put back before this pass
        // ends, or later message boxes would go to a dead object.
        vn::win::MessageSink* previous = vn::win::SetMessageSink(&sink);
        bool still_open = false;
        Headless().dialogScript = [&](HWND d) {
            TypeInto(d, kIdFirstProgram, refused);
            TypeInto(d, kIdLastProgram, u"10");
            SetFocus(GetDlgItem(d, kIdCopyButton));
            Key(d, VK_SPACE, u" ");
            // Noted before Escape is sent, because after DoModal the window can't tell whether the
            // refusal or the key closed it.
            still_open = IsWindow(d) && IsWindowVisible(d);
            Key(d, VK_ESCAPE, u"\x1b");
        };
        dlg_patch_mgr dialog(copy.p.root, nullptr);
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        vn::win::SetMessageSink(previous);
        EXPECT_TRUE(still_open);
        // One refused press brings up one message box, not one for each edit or program.
        EXPECT_EQ(sink.shown, 1);
        EXPECT_TRUE(copy.Copies(4).empty());
        Headless().Reset();
    }
}

// Takes the text through a stored document and back, so that saving, loading and display are
// covered together. An empty text must not open a dialog at all.
TEST_F(Dialogs, AboutBoxShowsTheProjectsTextOnlyWhenThereIsOne)
{
    for (const char16_t* text : {u"A synth\r\nby someone", u""}) {
        vn::testkit::ProjectBuilder builder;
        DocumentSettings settings;
        settings.aboutText = text;
        std::vector<uint8_t> bytes = builder.StoreDocument(settings);
        // The file reads directly from this buffer, with no growth, so bytes must outlive both the
        // file and the archive.
        CMemFile file(bytes.data(), static_cast<unsigned>(bytes.size()), 0);
        CArchive ar(&file, CArchive::load, 4096);
        CVarnolaDocBase document(nullptr);
        CContainer* root = nullptr;
        ASSERT_TRUE(document.Serialize(ar, root, false));
        // Takes over the loaded root so that it is freed. Declared after document, it is destroyed
        // before it.
        std::unique_ptr<CContainer> owned(root);
        std::u16string shown;
        DWORD style = 0;
        Headless().dialogScript = [&](HWND d) {
            shown = GetDlgItemText(d, kIdAboutText);
            // The style is read inside the script because the edit control is gone once the dialog
            // has closed.
            style = static_cast<DWORD>(GetWindowLongPtr(GetDlgItem(d, kIdAboutText), GWL_STYLE));
            Key(d, VK_RETURN, u"\r");
        };
        document.ShowAboutBox(nullptr);
        const bool any = *text != 0;
        // The script alone couldn't prove the empty case, since it simply wouldn't run; the count
        // of dialogs does.
        EXPECT_EQ(Headless().dialogsRun, any ? 1 : 0);
        if (any) {
            EXPECT_EQ(shown, text);
            // The text is for reading only, centred, and multiline so that the line break in the
            // sample can be shown.
            EXPECT_TRUE(style & ES_READONLY);
            EXPECT_TRUE(style & ES_CENTER);
            EXPECT_TRUE(style & ES_MULTILINE);
        }
        Headless().Reset();
    }
}
