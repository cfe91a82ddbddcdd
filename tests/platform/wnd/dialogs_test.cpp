/*
 * Checks the path of a dialog from its binary template, through parsing and creation, to a modal
 * run and the values it returns. TemplateWriter produces the bytes for the parser tests, while
 * Form builds an already parsed template for the behaviour tests. A modal run blocks its caller,
 * so the user's part is put into Headless().dialogScript beforehand, and that script works the
 * dialog from inside the run. Owner supplies the parent window and clears the headless state
 * before and after each test that uses it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win/MessageBox.h"
#include "platform/wnd/CControls.h"
#include "platform/wnd/CDialog.h"
#include "platform/wnd/Dialogs.h"
#include "platform/wnd/ModalServices.h"
#include "platform/wnd/Resources.h"
#include "tests/platform/wnd/Gestures.h"
#include "tests/platform/wnd/TestWindows.h"

namespace {
using namespace vn::wnd;
using namespace vn::wnd::test;

// Writes dialog templates in the platform's binary forms.
class TemplateWriter {
public:
    // Chooses the form once for the whole template, because header and items must use the same
    // one.
    explicit TemplateWriter(bool extended) : extended_(extended) {}

    // Writes the header. The count must match the number of Item calls that follow, since the
    // reader relies on it to know how many items to expect.
    void Dialog(DWORD style, int count, int x, int y, int cx, int cy, std::u16string_view title, int points,
                std::u16string_view font)
    {
        if (extended_) {
            // The words 1 and 0xFFFF at the start mark the extended form. The plain form begins
            // directly with the style, and it has the two style fields in the opposite order.
            Word(1);
            Word(0xFFFF);
            Dword(0);  // help id
            Dword(0);  // extended style
            Dword(style);
        } else {
            Dword(style);
            Dword(0);
        }
        Word(static_cast<std::uint16_t>(count));
        for (int v : {x, y, cx, cy}) Word(static_cast<std::uint16_t>(v));
        Word(0);  // no menu
        Word(0);  // the dialog class
        String(title);
        // The font fields exist only when this style bit is set. Writing them without it would
        // shift everything behind them.
        if (style & DS_SETFONT) {
            Word(static_cast<std::uint16_t>(points));
            if (extended_) {
                // Weight, italic and character set have a place in the extended form alone, which
                // is why the parser test expects italic for that form and not for the other.
                Word(700);
                bytes_.push_back(1);  // italic
                bytes_.push_back(0);
            }
            String(font);
        }
    }
    // A control of a predefined class (by ordinal) or a named class.
    void Item(std::uint16_t classOrdinal, std::u16string_view className, std::u16string_view text, int id, DWORD style,
              int x, int y, int cx, int cy)
    {
        while (bytes_.size() % 4) bytes_.push_back(0);
        // Items start on a four-byte boundary, hence the padding above. As in the header, the
        // order of style and extended style depends on the form.
        if (extended_) {
            Dword(0);
            Dword(0);
            Dword(style);
        } else {
            Dword(style);
            Dword(0);
        }
        for (int v : {x, y, cx, cy}) Word(static_cast<std::uint16_t>(v));
        // The id takes 32 bits in the extended form and 16 in the plain one. A negative id such as
        // IDC_STATIC is cut to 0xFFFF in the plain form, and the reader has to restore it.
        if (extended_)
            Dword(static_cast<std::uint32_t>(id));
        else
            Word(static_cast<std::uint16_t>(id));
        if (classOrdinal) {
            // A leading 0xFFFF says that a class number follows and not a zero-terminated name.
            Word(0xFFFF);
            Word(classOrdinal);
        } else {
            String(className);
        }
        String(text);
        // Gives each item some creation data, so the reader has to find the next item behind it.
        Word(2);  // creation data, skipped
        Word(0xBEEF);
    }
    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

private:
    void Word(std::uint16_t v)
    {
        // Low byte first, so 0xBEEF is stored as EF BE.
        bytes_.push_back(static_cast<std::uint8_t>(v));
        bytes_.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    void Dword(std::uint32_t v)
    {
        Word(static_cast<std::uint16_t>(v));
        Word(static_cast<std::uint16_t>(v >> 16));
    }
    void String(std::u16string_view s)
    {
        // Writes UTF-16 units and a closing zero word, so an empty string is a single zero word.
        for (char16_t c : s) Word(c);
        Word(0);
    }
    bool extended_;
    std::vector<std::uint8_t> bytes_;
};

// Three items that cover both ways of naming a class: 0x0082 is Static and 0x0080 is Button, while
// the trackbar is given by name.
std::vector<std::uint8_t> SampleTemplate(bool extended)
{
    TemplateWriter w(extended);
    w.Dialog(WS_POPUP | WS_CAPTION | DS_SETFONT | DS_MODALFRAME, 3, 10, 20, 200, 100, u"Settings", 9, u"DejaVu Sans");
    w.Item(0x0082, {}, u"Gain:", IDC_STATIC, WS_VISIBLE | SS_LEFT, 7, 7, 40, 8);
    w.Item(0, TRACKBAR_CLASS, u"", 1001, WS_VISIBLE | WS_TABSTOP | TBS_NOTICKS, 50, 5, 100, 15);
    w.Item(0x0080, {}, u"OK", IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 140, 80, 50, 14);
    return w.Bytes();
}

TEST(DialogTemplate, BothBinaryFormsReadTheSame)
{
    for (bool extended : {false, true}) {
        SCOPED_TRACE(extended ? "DLGTEMPLATEEX" : "DLGTEMPLATE");
        std::string error;
        auto t = ParseDialogTemplate(SampleTemplate(extended), &error);
        ASSERT_TRUE(t) << error;
        EXPECT_EQ(t->style, WS_POPUP | WS_CAPTION | DS_SETFONT | DS_MODALFRAME);
        EXPECT_EQ((std::vector<int>{t->x, t->y, t->cx, t->cy}), (std::vector<int>{10, 20, 200, 100}));
        EXPECT_EQ(t->title, u"Settings");
        EXPECT_EQ(t->fontName, u"DejaVu Sans");
        EXPECT_EQ(t->pointSize, 9);
        EXPECT_EQ(t->italic, extended);
        ASSERT_EQ(t->items.size(), 3u);
        EXPECT_EQ(t->items[0].className, u"Static");
        EXPECT_EQ(t->items[0].id, IDC_STATIC);
        EXPECT_EQ(t->items[0].text, u"Gain:");
        EXPECT_EQ(t->items[1].className, TRACKBAR_CLASS);
        EXPECT_EQ(t->items[1].id, 1001);
        EXPECT_EQ(t->items[2].className, u"Button");
        EXPECT_EQ(t->items[2].style, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON);
        EXPECT_EQ((std::vector<int>{t->items[2].x, t->items[2].y, t->items[2].cx, t->items[2].cy}),
                  (std::vector<int>{140, 80, 50, 14}));
    }
}

TEST(DialogTemplate, CutOrDamagedTemplatesAreRefused)
{
    const std::vector<std::uint8_t> whole = SampleTemplate(true);
    // Tries each shorter length from zero on. It stops before the lengths that lack nothing but
    // bytes of the last item's creation data.
    for (std::size_t n = 0; n < whole.size() - 2; ++n) {
        // A fresh string in each round, so the check below shows that this very call gave a
        // reason.
        std::string error;
        EXPECT_FALSE(ParseDialogTemplate(std::span(whole.data(), n), &error)) << n << " bytes";
        EXPECT_FALSE(error.empty());
    }
    TemplateWriter unknown(true);
    unknown.Dialog(WS_POPUP, 1, 0, 0, 10, 10, u"", 0, {});
    // No predefined class has this number, so the template is complete in form but must still be
    // refused, with a reason that mentions the class.
    unknown.Item(0x0099, {}, u"", 1, 0, 0, 0, 5, 5);
    std::string error;
    EXPECT_FALSE(ParseDialogTemplate(unknown.Bytes(), &error));
    EXPECT_NE(error.find("class"), std::string::npos);
    // Twenty bytes end inside the header. A failed registration must leave nothing behind under
    // the number.
    EXPECT_FALSE(RegisterDialogResource(4711, std::span(whole.data(), 20), &error));
    EXPECT_EQ(FindDialogResource(4711), nullptr);
}

// The owner window of the dialogs: a root at (200, 100), 600 x 400.
struct Owner {
    TestWindows tw;
    HWND root;
    Owner()
    {
        root = tw.Create(nullptr, RECT{200, 100, 800, 500}, WS_POPUP | WS_VISIBLE);
        RunUntilIdle();
        // Drops scripts and counters left from earlier, so that a test can expect dialogsRun to be
        // exactly 1.
        Headless().Reset();
    }
    // Scripts capture locals of the test by reference, so none may stay installed after the test.
    ~Owner() { Headless().Reset(); }
};

// Builds the form that most dialog tests share, measured in dialog units. The order of the items
// is also the tab order: 101, 102, 103, OK, Cancel. The dialog itself has no WS_VISIBLE, which the
// modeless test depends on.
DialogTemplate Form()
{
    DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_CENTER;
    t.cx = 160;
    t.cy = 90;
    t.title = u"Form";
    t.fontName = u"DejaVu Sans";
    t.pointSize = 8;
    auto item = [&](const char16_t* cls, std::u16string text, int id, DWORD style, int x, int y, int cx, int cy) {
        DialogItemTemplate i;
        i.className = cls;
        i.text = std::move(text);
        i.id = id;
        i.style = WS_VISIBLE | style;
        i.x = x;
        i.y = y;
        i.cx = cx;
        i.cy = cy;
        t.items.push_back(std::move(i));
    };
    item(WC_STATIC, u"Name:", IDC_STATIC, SS_LEFT, 5, 7, 30, 8);
    item(WC_EDIT, u"", 101, WS_TABSTOP | WS_BORDER, 40, 5, 80, 12);
    item(WC_EDIT, u"", 102, WS_TABSTOP | WS_BORDER, 40, 20, 80, 12);
    item(WC_BUTTON, u"Loop", 103, WS_TABSTOP | BS_AUTOCHECKBOX, 40, 35, 80, 10);
    item(WC_BUTTON, u"OK", IDOK, WS_TABSTOP | BS_DEFPUSHBUTTON, 50, 70, 50, 14);
    item(WC_BUTTON, u"Cancel", IDCANCEL, WS_TABSTOP | BS_PUSHBUTTON, 105, 70, 50, 14);
    return t;
}

struct Seen {
    std::vector<int> commands;
    LPARAM init = 0;
};
// The dialog procedure is a plain function and cannot capture anything, so it finds the record of
// the current test here. The record lives on the test's stack, so the pointer must be cleared
// before that test returns.
Seen* g_seen = nullptr;

std::intptr_t FormProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_INITDIALOG) {
        if (g_seen) g_seen->init = l;
        // Leaves the choice of the first focus to the dialog manager, which the focus checks rely
        // on.
        return 1;
    }
    // The high word keeps out other notifications, such as those an edit control sends while text
    // is typed.
    if (m == WM_COMMAND && HIWORD(w) == BN_CLICKED) {
        if (g_seen) g_seen->commands.push_back(LOWORD(w));
        // The results 42 and 7 differ from the button ids, so a test can tell that the value given
        // to EndDialog is what came back.
        if (LOWORD(w) == IDOK || LOWORD(w) == IDCANCEL) EndDialog(h, LOWORD(w) == IDOK ? 42 : 7);
        return 1;
    }
    return 0;
}

TEST(Dialog, ControlsArePlacedInDialogUnitsAndTheFirstTabStopHasTheFocus)
{
    Owner o;
    Seen seen;
    g_seen = &seen;
    HWND d = CreateDialogIndirectParam(nullptr, Form(), o.root, FormProc, 1234);
    // WM_INITDIALOG arrives during creation, so the record is already filled and the pointer is no
    // longer needed.
    g_seen = nullptr;
    ASSERT_TRUE(IsWindow(d));
    EXPECT_EQ(seen.init, 1234);
    EXPECT_FALSE(IsWindowVisible(d)) << "shown only when the template says so";
    // The label comes first in the template but is no tab stop, so the focus goes to the edit
    // behind it.
    EXPECT_EQ(GetFocus(), GetDlgItem(d, 101));
    // Item 102 as edges, taken from Form: left 40, top 20, right 40 + 80 = 120, bottom 20 + 12 =
    // 32.
    RECT units{40, 20, 120, 32};
    ASSERT_TRUE(MapDialogRect(d, &units));
    RECT placed;
    GetWindowRect(GetDlgItem(d, 102), &placed);
    // GetWindowRect answers in screen coordinates, so the client origin is subtracted before
    // comparing with the mapped units.
    POINT origin{0, 0};
    ClientToScreen(d, &origin);
    EXPECT_EQ(placed.left - origin.x, units.left);
    EXPECT_EQ(placed.top - origin.y, units.top);
    EXPECT_EQ(placed.right - placed.left, units.right - units.left);
    // Centred over the owner.
    RECT r;
    GetWindowRect(d, &r);
    // The owner spans 200 to 800 and 100 to 500, so its centre is (500, 300). One pixel is allowed
    // for odd sizes, which cannot be halved exactly.
    EXPECT_NEAR((r.left + r.right) / 2, 500, 1);
    EXPECT_NEAR((r.top + r.bottom) / 2, 300, 1);
    EXPECT_EQ(GetDlgItemText(d, IDC_STATIC), u"Name:");
    DestroyWindow(d);
}

TEST(Dialog, ModalRunKeysOfTheDialogManager)
{
    Owner o;
    Seen seen;
    g_seen = &seen;
    HWND focusBefore = o.root;
    SetFocus(focusBefore);
    std::vector<int> focusIds;
    bool ownerEnabled = true;
    // Runs while DialogBoxIndirectParam is still waiting, so the state of the owner during the run
    // can be seen only from here.
    Headless().dialogScript = [&](HWND d) {
        ownerEnabled = IsWindowEnabled(o.root);
        EXPECT_TRUE(IsWindowVisible(d));
        auto note = [&] { focusIds.push_back(GetDlgCtrlID(GetFocus())); };
        note();
        Key(d, VK_TAB, u"\t");
        note();
        // The focus goes from 101 to 102, then past the disabled 103 to OK, and with Shift back
        // past it to 102. That gives the four noted ids.
        EnableWindow(GetDlgItem(d, 103), false);  // disabled controls are passed over
        Key(d, VK_TAB, u"\t");
        note();
        SetModifierState(true, false, false);
        KeyEvent shift;
        shift.virtualKey = VK_SHIFT;
        InjectKey(d, shift);
        Key(d, VK_TAB, u"\t");
        note();
        shift.down = false;
        InjectKey(d, shift);
        // Shift has to be up again before the typing, or the keys that follow would count as
        // shifted.
        SetModifierState(false, false, false);
        // The text goes to edit 102, which has the focus. Enter there must press the default
        // button, and the typing must leave no entry in the command list.
        Type(d, u"ab");
        Key(d, VK_RETURN, u"\r");  // the default button
    };
    const std::intptr_t result = DialogBoxIndirectParam(nullptr, Form(), o.root, FormProc, 0);
    g_seen = nullptr;
    EXPECT_EQ(result, 42);
    EXPECT_FALSE(ownerEnabled) << "the owner is disabled while the dialog runs";
    EXPECT_TRUE(IsWindowEnabled(o.root));
    EXPECT_EQ(focusIds, (std::vector<int>{101, 102, IDOK, 102}));
    EXPECT_EQ(seen.commands, (std::vector<int>{IDOK}));
    EXPECT_EQ(GetFocus(), focusBefore) << "the focus goes back";
    EXPECT_EQ(Headless().dialogsRun, 1);
}

TEST(Dialog, EscapeEndsWithCancelAndEnterOnAButtonClicksIt)
{
    Owner o;
    Seen seen;
    g_seen = &seen;
    Headless().dialogScript = [](HWND d) { Key(d, VK_ESCAPE, u"\x1b"); };
    EXPECT_EQ(DialogBoxIndirectParam(nullptr, Form(), o.root, FormProc, 0), 7);
    Headless().dialogScript = [](HWND d) {
        // With the focus on Cancel, Enter presses that button and not the default one, so the
        // result is 7 and not 42.
        SetFocus(GetDlgItem(d, IDCANCEL));
        Key(d, VK_RETURN, u"\r");
    };
    EXPECT_EQ(DialogBoxIndirectParam(nullptr, Form(), o.root, FormProc, 0), 7);
    // A dialog destroyed without EndDialog answers -1.
    Headless().dialogScript = [](HWND d) { DestroyWindow(d); };
    EXPECT_EQ(DialogBoxIndirectParam(nullptr, Form(), o.root, FormProc, 0), -1);
    g_seen = nullptr;
    // Two commands from three runs: destroying the dialog directly sends none.
    EXPECT_EQ(seen.commands, (std::vector<int>{IDCANCEL, IDCANCEL}));
    EXPECT_TRUE(IsWindowEnabled(o.root));
}

TEST(Dialog, DialogItemNumbers)
{
    Owner o;
    HWND d = CreateDialogIndirectParam(nullptr, Form(), o.root, FormProc, 0);
    struct Case {
        const char16_t* text;
        bool isSigned;
        bool translated;
        UINT value;
    };
    // Covers the limits: 4294967295 is the largest unsigned value and one more fails, while
    // 2147483648 is one too many for a signed number. Blanks around the number are accepted, but a
    // minus in unsigned mode, trailing letters and empty text fail with the value 0.
    for (const Case& c : {Case{u"42", false, true, 42}, Case{u" -17 ", true, true, static_cast<UINT>(-17)},
                          Case{u"-17", false, false, 0}, Case{u"12a", true, false, 0}, Case{u"", true, false, 0},
                          Case{u"4294967295", false, true, 4294967295u}, Case{u"4294967296", false, false, 0},
                          Case{u"2147483648", true, false, 0}}) {
        SetDlgItemText(d, 101, c.text);
        // Preset to a non-zero value, so a failed conversion has to clear it to pass.
        BOOL ok = 2;
        EXPECT_EQ(GetDlgItemInt(d, 101, &ok, c.isSigned), c.value) << std::string(c.text, c.text + 0);
        EXPECT_EQ(ok != 0, c.translated);
    }
    SetDlgItemInt(d, 102, static_cast<UINT>(-5), true);
    EXPECT_EQ(GetDlgItemText(d, 102), u"-5");
    CheckDlgButton(d, 103, BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(d, 103), static_cast<UINT>(BST_CHECKED));
    DestroyWindow(d);
}

// Takes over the process-wide sink for its lifetime and hands it back afterwards. The answer can
// be set, so a test can tell the sink's reply from a fixed default.
class RecordingSink final : public vn::win::MessageSink {
public:
    RecordingSink() { previous_ = vn::win::SetMessageSink(this); }
    ~RecordingSink() override { vn::win::SetMessageSink(previous_); }
    int Show(const vn::win::MessageBoxRequest& r) noexcept override
    {
        texts.emplace_back(r.text);
        return answer;
    }
    std::vector<std::u16string> texts;
    int answer = IDOK;

private:
    vn::win::MessageSink* previous_ = nullptr;
};

TEST(MessageBox, GoesThroughTheProcessSinkAndTheBoxDialogAnswersByButton)
{
    Owner o;
    RecordingSink sink;
    sink.answer = IDNO;
    // No window opens here: the text goes to the sink, and the sink's answer becomes the result.
    EXPECT_EQ(MessageBox(o.root, u"Delete the module?", u"Modules", vn::win::MB_YESNO), IDNO);
    ASSERT_EQ(sink.texts.size(), 1u);
    EXPECT_EQ(sink.texts[0], u"Delete the module?");

    struct Case {
        UINT type;
        int vk;
        // Compared with the button's full window text, so the mnemonic's ampersand has to be
        // included.
        const char16_t* click;  // a button to click instead of a key
        int answer;
    };
    for (const Case& c :
         {Case{vn::win::MB_OK, VK_ESCAPE, nullptr, IDOK}, Case{vn::win::MB_OKCANCEL, VK_ESCAPE, nullptr, IDCANCEL},
          Case{vn::win::MB_YESNO, VK_RETURN, nullptr, IDYES}, Case{vn::win::MB_YESNO, 0, u"&No", IDNO},
          Case{vn::win::MB_YESNO, VK_ESCAPE, u"&No", IDNO},  // Escape alone does not answer
          Case{vn::win::MB_YESNOCANCEL, 0, u"Cancel", IDCANCEL}}) {
        Headless().dialogScript = [&](HWND d) {
            if (c.vk) {
                Key(d, c.vk, c.vk == VK_RETURN ? u"\r" : u"\x1b");
                // If the key has already ended the dialog, there is no button left to click. In
                // the Yes/No case Escape does not end it, so the script goes on to "&No".
                if (DialogEnded(d)) return;
            }
            for (HWND b = GetWindow(d, GW_CHILD); b && c.click; b = GetWindow(b, GW_HWNDNEXT))
                if (GetWindowText(b) == c.click) Click(b);
        };
        // Runs the box as a real dialog, without the sink, so that the script can press its
        // buttons.
        EXPECT_EQ(MessageBoxDialog(o.root, u"A longer text that the box breaks into lines to fit its width.", u"Note",
                                   c.type),
                  c.answer)
            << c.type;
    }
}

// A class-library dialog with data exchange: a number between 1 and 16.
class VoicesDialog : public CDialog {
public:
    VoicesDialog(CWnd* parent) : CDialog(Form(), parent) {}
    int voices = 4;
    CString name = CString(u"Pad");
    CEdit nameEdit;
    int initCalls = 0;

    bool OnInitDialog() override
    {
        ++initCalls;
        // The base class does the first exchange, which copies the members into the controls. The
        // script then finds "Pad" and "4" there.
        return CDialog::OnInitDialog();
    }
    // Runs in both directions: members to controls at the start, controls to members on OK. The
    // order of the lines therefore matters both times.
    void DoDataExchange(CDataExchange* dx) override
    {
        DDX_Control(dx, 101, nameEdit);
        DDX_Text(dx, 101, name);
        DDX_Text(dx, 102, voices);
        // Must directly follow the exchange of the same control, because a failed check puts the
        // focus on the control exchanged last, here 102.
        DDV_MinMaxInt(dx, voices, 1, 16);
    }
};

TEST(CDialog, DataExchangeFillsValidatesAndSaves)
{
    Owner o;
    RecordingSink sink;
    CWnd* owner = CWnd::FromHandle(o.root);
    VoicesDialog dialog(owner);
    std::vector<std::u16string> shown;
    HWND voicesEdit = nullptr;
    Headless().dialogScript = [&](HWND d) {
        shown.push_back(GetDlgItemText(d, 101));
        shown.push_back(GetDlgItemText(d, 102));
        voicesEdit = GetDlgItem(d, 102);
        SetDlgItemText(d, 102, u"40");
        // Enter presses OK, which starts the saving exchange. The value 40 is above 16, so the
        // check fails and the dialog does not end.
        Key(d, VK_RETURN, u"\r");  // refused: out of range, the dialog stays
        EXPECT_FALSE(DialogEnded(d));
        EXPECT_EQ(GetFocus(), voicesEdit) << "the failing control gets the focus";
        SetDlgItemText(d, 102, u"12");
        SetDlgItemText(d, 101, u"Strings");
        Click(GetDlgItem(d, IDOK));
    };
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.initCalls, 1);
    EXPECT_EQ(shown, (std::vector<std::u16string>{u"Pad", u"4"}));
    EXPECT_EQ(dialog.voices, 12);
    EXPECT_EQ(dialog.name, CString(u"Strings"));
    ASSERT_EQ(sink.texts.size(), 1u) << "one message for the value out of range";
    EXPECT_NE(sink.texts[0].find(u"1"), std::u16string::npos);
    EXPECT_NE(sink.texts[0].find(u"16"), std::u16string::npos);
    EXPECT_EQ(dialog.m_hWnd, nullptr) << "the object is detached when the dialog goes";
    // The member control is released together with the dialog, so the same object can be run a
    // second time below.
    EXPECT_EQ(dialog.nameEdit.m_hWnd, nullptr);

    // Cancel keeps the values.
    Headless().dialogScript = [](HWND d) {
        SetDlgItemText(d, 102, u"3");
        Key(d, VK_ESCAPE, u"\x1b");
    };
    // Cancel ends the dialog without the saving exchange, so the 3 in the edit is dropped and
    // voices stays at 12.
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(dialog.voices, 12);
}

TEST(CDialog, TemplateResourcesByNumber)
{
    Owner o;
    std::string error;
    ASSERT_TRUE(RegisterDialogResource(300, SampleTemplate(true), &error)) << error;
    CDialog dialog(300, CWnd::FromHandle(o.root));
    Headless().dialogScript = [](HWND d) {
        EXPECT_EQ(GetWindowText(d), u"Settings");
        EXPECT_EQ(GetClassName(GetDlgItem(d, 1001)), TRACKBAR_CLASS);
        // The template's OK button is the default one, so Enter reaches it even though this
        // CDialog has no handlers of its own.
        Key(d, VK_RETURN, u"\r");
    };
    EXPECT_EQ(dialog.DoModal(), IDOK);
    CDialog missing(301, CWnd::FromHandle(o.root));
    // Nothing is registered under 301, so no dialog runs and DoModal answers -1, which differs
    // from a cancel.
    EXPECT_EQ(missing.DoModal(), -1);
}

}  // namespace
