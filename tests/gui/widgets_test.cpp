// The native widgets through window messages in a headless panel: what
// they write to their parameter or pins, when, and with which source.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "document/CVarnolaDocBase.h"
#include "document/DocumentApp.h"
#include "gui/CMyBrowseButton2.h"
#include "gui/CMyButton.h"
#include "gui/CMyComboBox3.h"
#include "gui/CMyEdit.h"
#include "gui/CMyEdit2.h"
#include "gui/CMyEdit3.h"
#include "gui/CMySliderCtrl.h"
#include "gui/GuiState.h"
#include "gui/SkinFontInfo.h"
#include "gui/SkinList.h"
#include "gui/WidgetSupport.h"
#include "parameters/generic_parameter.h"
#include "parameters/variable.h"
#include "platform/wnd/CommonControls.h"
#include "platform/wnd/ControlCommon.h"
#include "platform/wnd/Menus.h"
#include "platform/wnd/Messages.h"
#include "platform/wnd/ModalServices.h"
#include "platform/wnd/Styles.h"
#include "platform/wnd/SystemMetrics.h"
#include "testkit/PanelRig.h"
#include "testkit/ProjectBuilder.h"
#include "testkit/SkinSample.h"
#include "testkit/SkinnedPanelTest.h"
#include "tests/platform/wnd/Gestures.h"

namespace {

using namespace vn::wnd;
using vn::testkit::PanelWindow;
using vn::wnd::test::Click;
using vn::wnd::test::Key;
using vn::wnd::test::Type;

// A float parameter keeping its normalised value and text; every write is
// recorded.
class RecordingParameter final : public generic_parameter {
public:
    explicit RecordingParameter(int datatype = DT_FLOAT) : datatype_(datatype) {}
    float GetNormalized() override { return normalized_; }
    // Stores first and notifies last, so a widget that reads the value back during the
    // notification sees the new one. A write of an unchanged value is recorded too.
    void SetNormalized(float normalized) override
    {
        normalized_ = normalized;
        normalized_writes.push_back(normalized);
        NotifyValueChanged();
    }
    bool IsEditable() override { return editable; }
    CString GetValueText() override { return text_; }
    // Works like SetNormalized but leaves the normalised value alone; the two are not converted
    // into each other.
    void SetValueText(const CString& text) override
    {
        text_ = text;
        text_writes.push_back(std::u16string(text.view()));
        NotifyValueChanged();
    }
    CString GetLabel() override { return {}; }
    void SetLabel(const CString&) override {}
    int GetDatatype() override { return datatype_; }
    CString GetEnumList() override { return {}; }
    void GetHint(CString& hint) override { hint = u"the hint"; }
    // As the host would change it.
    void Store(float normalized, const char16_t* text)
    {
        // Skips the write lists, so a test can set a starting value and still see in them just
        // what the widgets wrote. It does notify, so attached widgets refresh.
        normalized_ = normalized;
        text_ = text;
        NotifyValueChanged();
    }

    // A plain field: changing it tells nobody, so a test has to call NotifyOtherChange afterwards.
    bool editable = true;
    std::vector<float> normalized_writes;
    std::vector<std::u16string> text_writes;

private:
    int datatype_;
    float normalized_ = 0;
    CString text_{u"440"};
};

// Records every value a variable takes from controls other than itself.
template <typename T, typename M = MetaData_none>
class Recorder final : public control_std<T, M> {
public:
    void OnValueChanged() override { seen.push_back(this->GetValue()); }
    std::vector<T> seen;
};

// A variable with a recorder already attached, for connecting to a widget's pin.
template <typename T, typename M = MetaData_none>
struct Watched {
    variable<T, M> value;
    // Declared after the variable it listens to, so it is destroyed first and does not outlive its
    // connection.
    Recorder<T, M> recorder;
    Watched()
    {
        recorder.ConnectTo(&value);
        // Drops whatever connecting delivered, so that the list starts with the first later
        // change.
        recorder.seen.clear();
    }
};

class Widgets : public vn::testkit::SkinnedPanelTest<300, 200> {
protected:
    // Adds, places and opens a widget.
    template <class W>
    W* Place(W* widget, const CRect& rect)
    {
        // The window takes ownership, the rectangle is set, and then Open runs, so the native
        // control starts at its final size. Pins and parameters that matter at creation are
        // attached before this call.
        window.AddOwnedChild(widget);
        widget->SetRect(rect);
        widget->Open();
        return widget;
    }
};

}  // namespace

TEST_F(Widgets, ButtonMeasuresItsCaptionAndPressesWithSpaceOnly)
{
    auto* empty = new CMyButton(CString());
    window.AddOwnedChild(empty);
    // Without a caption the button falls back to a fixed size.
    EXPECT_EQ(empty->Measure(1000, 1000), CSize(20, 15));
    window.DeleteChild(empty);
    auto* button = new CMyButton(CString(u"Trigger"));
    window.AddOwnedChild(button);
    const CSize text = StyleTextExtent(WidgetStyle(*button, CString(u"control_edit")), u"Trigger");
    // The offered size of 1 by 1 is ignored: the button asks for its caption's extent plus 8
    // across and 4 down.
    EXPECT_EQ(button->Measure(1, 1), text + CSize(8, 4));

    RecordingParameter parameter;
    button->SetParameter(&parameter);
    Watched<float, MetaData_ranged<float>> position;
    button->Position().ConnectTo(&position.value);
    button->SetRect(CRect(CPoint(10, 10), button->GetMinSize()));
    button->Open();
    SetFocus(button->m_hWnd);
    Key(button->m_hWnd, VK_RETURN + 1);  // another key: nothing
    Key(button->m_hWnd, 'A', u"a");
    EXPECT_TRUE(parameter.normalized_writes.empty());
    Key(button->m_hWnd, VK_SPACE, u" ");
    // Pressing the key writes 1 and releasing it writes 0, to the parameter and to the pin alike.
    EXPECT_EQ(parameter.normalized_writes, (std::vector<float>{1.0f, 0.0f}));
    EXPECT_EQ(position.recorder.seen, (std::vector<float>{1.0f, 0.0f}));
    // The mouse does the same; the button never shows the value.
    Click(button->m_hWnd);
    // The click adds its own pair of writes to the two from the space bar.
    EXPECT_EQ(parameter.normalized_writes.size(), 4u);
    // The parameter has notified after each write, yet the caption is not replaced by the value
    // text.
    EXPECT_EQ(button->GetWindowText(), CString(u"Trigger"));
    // The window outlives this function's locals, so the button has to go while the parameter and
    // the variable it is attached to still exist.
    window.DeleteChild(button);
}

// Position 0 of a vertical track bar is at the top, so the bar holds 100 minus the value in
// percent.
TEST_F(Widgets, TrackBarHasItsMaximumAtTheTop)
{
    RecordingParameter parameter;
    parameter.Store(0.333f, u"");
    auto* bar = new CMySliderCtrl;
    bar->SetParameter(&parameter);
    Place(bar, CRect(CPoint(10, 10), bar->Measure(0, 0)));
    EXPECT_EQ(bar->Measure(0, 0), CSize(30, 56));
    // 100 - 33.3 is 66.7, which is rounded to 67 and not cut off.
    EXPECT_EQ(bar->GetPos(), 67);
    // Each scroll notification the bar sends its parent reads the position.
    for (const int position : {25, 0, 100}) {
        bar->SetPos(position);
        // Setting the position from code sends no notification, so the test sends the one a drag
        // would cause. It goes to the parent with the bar's handle in the last argument, which
        // tells the parent which control scrolled.
        SendMessage(GetParent(bar->m_hWnd), WM_VSCROLL, MAKEWPARAM(TB_THUMBPOSITION, position),
                    reinterpret_cast<LPARAM>(bar->m_hWnd));
        ASSERT_FALSE(parameter.normalized_writes.empty());
        EXPECT_FLOAT_EQ(parameter.normalized_writes.back(), (100 - position) / 100.0f) << position;
    }
    // The first recorded write belongs to position 25, so neither attaching the parameter nor
    // opening the bar wrote the rounded position back.
    EXPECT_FLOAT_EQ(parameter.normalized_writes.front(), 0.75f);
    parameter.Store(1.0f, u"");
    EXPECT_EQ(bar->GetPos(), 0);
    window.DeleteChild(bar);
}

TEST_F(Widgets, EditCommitsOnLeavingNeverPerKeystroke)
{
    // The last way clicks into the field and out again without typing, which must not count as an
    // edit.
    enum Leave { kEnter, kTab, kClick, kUnchanged };
    for (const Leave leave : {kEnter, kTab, kClick, kUnchanged}) {
        // Each way of leaving gets its own parameter and fields, so the recorded writes cannot
        // mix.
        RecordingParameter parameter(DT_TEXT);
        auto* edit = Place(new CMyEdit(DT_TEXT), CRect(10, 10, 110, 30));
        edit->SetParameter(&parameter);
        // Gives the focus somewhere to go when the first field is left.
        auto* other = Place(new CMyEdit(DT_TEXT), CRect(10, 50, 110, 70));
        EXPECT_EQ(edit->GetWindowText(), CString(u"440"));
        EXPECT_EQ(edit->GetToolTipText(), CString(u"the hint"));
        Click(edit->m_hWnd);
        ASSERT_EQ(GetFocus(), edit->m_hWnd);
        if (leave != kUnchanged) {
            // Selects the whole text, so that typing replaces 440 instead of adding to it.
            SendMessage(edit->m_hWnd, EM_SETSEL, 0, -1);
            Type(edit->m_hWnd, u"880");
            EXPECT_TRUE(parameter.text_writes.empty()) << "typing alone writes nothing";
            EXPECT_TRUE(edit->IsDirty());
        }
        switch (leave) {
        case kEnter:
            Key(edit->m_hWnd, VK_RETURN, u"\r");
            break;
        case kTab:
            Key(edit->m_hWnd, VK_TAB, u"\t");
            break;
        // Both cases leave by clicking elsewhere; they differ in whether anything was typed
        // before.
        case kClick:
        case kUnchanged:
            Click(other->m_hWnd);
            break;
        }
        EXPECT_NE(GetFocus(), edit->m_hWnd) << leave;
        // Exactly one write is expected after typing. Enter and Tab also move the focus away, so a
        // commit for the key and another for the lost focus would show up here as two.
        if (leave == kUnchanged)
            EXPECT_TRUE(parameter.text_writes.empty());
        else
            EXPECT_EQ(parameter.text_writes, (std::vector<std::u16string>{u"880"})) << leave;
        EXPECT_FALSE(edit->IsDirty());
        // Detached first, because the parameter is a local of this pass.
        edit->SetParameter(nullptr);
        window.DeleteChild(edit);
        window.DeleteChild(other);
        // The fixture resets the state between tests but not between the passes of this loop.
        vn::testkit::ResetGuiState();
    }
}

TEST_F(Widgets, EditFollowsTheParametersEditabilityAndValue)
{
    RecordingParameter parameter(DT_FLOAT);
    // Set before the widget is attached and opened, so the read-only state has to be right from
    // the creation of the native control.
    parameter.editable = false;
    auto* edit = new CMyEdit(DT_TEXT);
    edit->SetParameter(&parameter);
    Place(edit, CRect(10, 10, 60, 30));
    // The state is kept twice, as a style of the native control and as a flag of the object, and
    // the two must agree.
    EXPECT_TRUE(vn::wnd::detail::StyleOf(edit->m_hWnd) & ES_READONLY);
    EXPECT_TRUE(edit->TestFlag(VOF_READ_ONLY));
    parameter.editable = true;
    // The edit learns of the changed field through this notification and then clears its read-only
    // style.
    parameter.NotifyOtherChange();
    EXPECT_FALSE(vn::wnd::detail::StyleOf(edit->m_hWnd) & ES_READONLY);
    // A value that is not text: 4 characters wide.
    const CSize character = WidgetStyle(*edit, CString(u"control_edit")).GetCharSize();
    // The edit was constructed for text, but the attached float parameter decides the width: 4
    // average characters plus 2 pixels, and one line of height.
    EXPECT_EQ(edit->GetMinSize(), CSize(4 * character.cx + 2, character.cy));
    parameter.Store(0.5f, u"12.5");
    EXPECT_EQ(edit->GetWindowText(), CString(u"12.5"));
    // The edit stays in the window after this function ends, so it has to let go of the local
    // parameter here.
    edit->SetParameter(nullptr);
}

TEST_F(Widgets, MultilineFeatureEditTakesEnterAsANewLineAndCommitsOnFocusLoss)
{
    for (const bool multiline : {true, false}) {
        Watched<CString> text;
        variable<bool, MetaData_none> lines(multiline);
        auto* edit = new CMyEdit2;
        edit->Text().ConnectTo(&text.value);
        // Connected before the edit is opened, because a native edit control takes its multiline
        // style at creation and cannot change it later.
        edit->Multiline().ConnectTo(&lines);
        Place(edit, CRect(10, 10, 150, 60));
        auto* other = Place(new CMyEdit(DT_TEXT), CRect(10, 80, 110, 100));
        EXPECT_EQ(multiline, (vn::wnd::detail::StyleOf(edit->m_hWnd) & ES_MULTILINE) != 0);
        Click(edit->m_hWnd);
        Type(edit->m_hWnd, u"ab");
        Key(edit->m_hWnd, VK_RETURN, u"\r");
        if (multiline) {
            EXPECT_EQ(GetFocus(), edit->m_hWnd);
            // Enter became part of the text, so the focus stays and nothing has been written yet.
            EXPECT_TRUE(text.recorder.seen.empty());
            Type(edit->m_hWnd, u"c");
            Click(other->m_hWnd);
            ASSERT_EQ(text.recorder.seen.size(), 1u);
            // The line break is stored as a carriage return and a line feed, and the whole text
            // arrives as one write.
            EXPECT_EQ(text.recorder.seen[0].view(), u"ab\r\nc");
        } else {
            // Enter moves the focus on, which commits.
            EXPECT_NE(GetFocus(), edit->m_hWnd);
            ASSERT_EQ(text.recorder.seen.size(), 1u);
            EXPECT_EQ(text.recorder.seen[0], CString(u"ab"));
        }
        window.DeleteChild(edit);
        window.DeleteChild(other);
        vn::testkit::ResetGuiState();
    }
}

TEST_F(Widgets, StyledEditAlignsAsItsStyleSaysAndAsksForTheProbeSize)
{
    SkinInfo* skin = skins->FindSkin(CString(u"default"));
    for (const auto& [name, bits] : {std::pair{u"centred", kStyleCentred}, std::pair{u"right", kStyleRight}}) {
        // The skin takes over the finished style, so its bits are set before it is moved in. The
        // names are in lower case because the edit lowers its style name before looking it up.
        auto style = std::make_unique<SkinFontInfo>(CString(name), CString(u"DejaVu Sans"), 11, vn::gdi::RGB(0, 0, 0));
        style->styleBits = bits;
        skin->AddStyle(std::move(style));
    }
    struct Case {
        const char16_t* style;  // looked up in lower case
        DWORD alignment;
    };
    for (const Case& c : {Case{u"Centred", ES_CENTER}, Case{u"RIGHT", ES_RIGHT}, Case{u"normal", 0}}) {
        variable<CString, MetaData_none> style(CString(c.style));
        auto* edit = new CMyEdit3;
        edit->Style().ConnectTo(&style);
        Place(edit, CRect(10, 10, 110, 30));
        // Left alignment has no bit of its own, so a style without alignment leaves both masked
        // bits clear.
        EXPECT_EQ(vn::wnd::detail::StyleOf(edit->m_hWnd) & (ES_CENTER | ES_RIGHT), c.alignment) << c.alignment;
        // The wanted size comes from a fixed sample text in the edit's style, not from what the
        // field contains.
        const CSize probe = StyleTextExtent(WidgetStyle(*edit, CString(c.style).MakeLower()), u"8888.8");
        // Room for the top and the bottom edge; nothing is added to the width.
        const CSize edge(0, 2 * GetSystemMetrics(SM_CYEDGE));
        EXPECT_EQ(edit->Measure(1000, 1000), probe + edge);
        // The offered size is an upper limit, so a small offer is returned as it is. Below 4
        // pixels a floor takes over: an offer of 1 by 1 gives 4 by 4.
        EXPECT_EQ(edit->Measure(10, 5), CSize(10, 5));
        EXPECT_EQ(edit->Measure(1, 1), CSize(4, 4));
        window.DeleteChild(edit);
    }
}

TEST_F(Widgets, FeatureEditIsToldOnlyOfOthersChanges)
{
    struct CountingEdit final : CMyEdit2 {
        void OnFeatureUpdate(generic_control* control) override
        {
            // Counts updates of the text pin alone, then passes each update on so that the edit
            // behaves as usual.
            if (control == &Text()) ++updates;
            CMyEdit2::OnFeatureUpdate(control);
        }
        int updates = 0;
    };
    Watched<CString> text;
    auto* edit = new CountingEdit;
    edit->Text().ConnectTo(&text.value);
    Place(edit, CRect(10, 10, 110, 30));
    auto* other = Place(new CMyEdit(DT_TEXT), CRect(10, 50, 110, 70));
    // Opening may already have caused updates, so the checks compare with this count and not with
    // zero.
    const int opened = edit->updates;
    Click(edit->m_hWnd);
    Type(edit->m_hWnd, u"mine");
    Click(other->m_hWnd);
    EXPECT_EQ(text.recorder.seen, (std::vector<CString>{CString(u"mine")}));
    EXPECT_EQ(edit->updates, opened) << "its own commit";
    // A null source names no control, so the edit must treat the value as somebody else's change.
    text.value.SetValue(CString(u"theirs"), nullptr);
    EXPECT_EQ(edit->updates, opened + 1);
    EXPECT_EQ(edit->GetWindowText(), CString(u"theirs"));
    // Text that arrived from outside is not an unsaved edit and must not be committed when the
    // focus leaves.
    EXPECT_FALSE(edit->IsDirty());
    window.DeleteChild(edit);
    window.DeleteChild(other);
}

TEST_F(Widgets, InPlaceEditorDeletesItselfOnFocusLoss)
{
    Watched<CString> text;
    auto* edit = new CMyEdit2;
    edit->Text().ConnectTo(&text.value);
    edit->SetCloseOnFocusLoss(true);
    Place(edit, CRect(10, 10, 110, 30));
    auto* other = Place(new CMyEdit(DT_TEXT), CRect(10, 50, 110, 70));
    Click(edit->m_hWnd);
    Type(edit->m_hWnd, u"new");
    // The handle is saved because the edit deletes itself during the next key, after which its
    // pointer must not be used.
    const HWND gone = edit->m_hWnd;
    Key(gone, VK_TAB, u"\t");  // the sanitizer tree watches what follows its deletion
    EXPECT_FALSE(IsWindow(gone));
    // The typed text is committed before the editor goes; the variable holds it although its
    // widget no longer exists.
    EXPECT_EQ(text.recorder.seen, (std::vector<CString>{CString(u"new")}));
    EXPECT_NE(FocusVisual, static_cast<CVisualOb*>(nullptr));
    // Just the neighbour is removed here, since the editor has already deleted itself.
    window.DeleteChild(other);
}

TEST_F(Widgets, ListShowsTheValuesEntryAndWritesTheChosenOnesValue)
{
    struct Case {
        int value;
        int shown;  // the item selected
    };
    // 5 selects Mid, the second item, and 9 the third. 7 matches no entry and falls back to the
    // first item.
    for (const Case& c : {Case{5, 1}, Case{7, 0}, Case{9, 2}}) {
        variable<int, MetaData_none> value(c.value);
        Recorder<int> written;
        written.ConnectTo(&value);
        // Clears what connecting delivered. The list is attached after this, so a write made while
        // opening would be caught, for example one that replaced the unmatched 7.
        written.seen.clear();
        variable<CString, MetaData_none> entries(CString(u"Low=1,Mid=5,High=9"));
        auto* list = new CMyComboBox3;
        list->Value().ConnectTo(&value);
        list->ListOfValues().ConnectTo(&entries);
        Place(list, CRect(10, 10, 110, 30));
        EXPECT_EQ(list->GetCount(), 3);
        EXPECT_EQ(list->GetCurSel(), c.shown) << c.value;
        RECT dropped{};
        SendMessage(list->m_hWnd, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
        // The native control's dropped height includes room for the open list, while the object's
        // own rectangle keeps the 20 pixels it was given.
        EXPECT_EQ(dropped.bottom - dropped.top, 20 + CMyComboBox3::kDropRoom);
        EXPECT_EQ(list->GetRect().Height(), 20);
        // Choosing an item writes its value, once, with the list as the source.
        SetFocus(list->m_hWnd);
        // End moves to the last item, High, whatever was selected before, and the variable
        // receives its value 9 rather than its index 2.
        Key(list->m_hWnd, VK_END);
        EXPECT_EQ(value.GetValue(), 9);
        // (nothing to tell when it held 9 already)
        EXPECT_EQ(written.seen, c.value == 9 ? std::vector<int>{} : std::vector<int>{9});
        // The value changing elsewhere moves the selection.
        value.SetValue(1, nullptr);
        // Value 1 belongs to Low, so the selection goes back to the first item.
        EXPECT_EQ(list->GetCurSel(), 0);
        window.DeleteChild(list);
        vn::testkit::ResetGuiState();
    }
    // No entries: an empty list without a selection.
    auto* empty = Place(new CMyComboBox3, CRect(10, 10, 110, 30));
    EXPECT_EQ(empty->GetCount(), 0);
    EXPECT_EQ(empty->GetCurSel(), -1);
}

TEST_F(Widgets, ListMenuItemsSendTheirValueAsAPulse)
{
    Watched<int> selection;
    variable<CString, MetaData_none> items(CString(u"Reset=1,Random=2,Clear=4"));
    auto* list = new CMyComboBox3;
    list->MenuSelection().ConnectTo(&selection.value);
    list->MenuItems().ConnectTo(&items);
    Place(list, CRect(10, 10, 110, 30));
    std::vector<std::u16string> offered;
    // Plays the user at the context menu: it notes each text offered and picks Random by its text,
    // so other entries in the menu do not matter. Returning 0 would mean that nothing was chosen.
    Headless().menuScript = [&](HMENU menu, UINT, POINT, HWND) -> UINT {
        UINT chosen = 0;
        for (int i = 0; i < GetMenuItemCount(menu); ++i) {
            offered.push_back(GetMenuString(menu, static_cast<UINT>(i), MF_BYPOSITION));
            if (offered.back() == u"Random") chosen = GetMenuItemID(menu, i);
        }
        return chosen;
    };
    const POINT inside{20, 20};
    // The point is in window coordinates and lies inside the list, which covers (10, 10) to (110,
    // 30).
    vn::wnd::test::Click(window.Root(), inside, MouseButton::Right);
    // Lets the queued messages run, so the choice has been delivered before the checks.
    RunUntilIdle();
    EXPECT_NE(std::find(offered.begin(), offered.end(), u"Random"), offered.end());
    // The chosen value 2 is followed by 0. With the variable back at 0, picking the same entry
    // again is once more a change.
    EXPECT_EQ(selection.recorder.seen, (std::vector<int>{2, 0}));
    window.DeleteChild(list);
}

TEST_F(Widgets, ListClosingOnFocusLossIsDeletedSafely)
{
    variable<int, MetaData_none> value(1);
    variable<CString, MetaData_none> entries(CString(u"A=1,B=2"));
    auto* list = new CMyComboBox3;
    list->Value().ConnectTo(&value);
    list->ListOfValues().ConnectTo(&entries);
    list->SetCloseOnFocusLoss(true);
    Place(list, CRect(10, 10, 110, 30));
    auto* other = Place(new CMyEdit(DT_TEXT), CRect(10, 150, 110, 170));
    SetFocus(list->m_hWnd);
    // A choice keeps it alive while the value is delivered.
    Key(list->m_hWnd, VK_DOWN);
    // Down moves from A to B and writes its value. The choice alone must not close the list, so
    // the window is checked once more below.
    EXPECT_EQ(value.GetValue(), 2);
    // Saved for the same reason as in the edit's case: after the click the list's pointer is no
    // longer usable.
    const HWND gone = list->m_hWnd;
    ASSERT_TRUE(IsWindow(gone));
    Click(other->m_hWnd);
    EXPECT_FALSE(IsWindow(gone));
    window.DeleteChild(other);
}

namespace {

// An application whose file dialog clicks the browse button again.
class ReenteringApp final : public DocumentApp {
public:
    void AddEmbeddedFiles(CObList&) override {}
    void AddIdleClient(IdleClient*) override {}
    void RemoveIdleClient(IdleClient*) override {}
    // Records the request, clicks the button again if asked to, and then answers like a confirmed
    // dialog by writing the chosen name through the reference and returning 1.
    int BrowseForFile(bool open, const CString& extension, CString& fileName) override
    {
        ++calls;
        opened = open;
        seen_extension = extension;
        // Copied before the name is replaced below, so the test sees what the button passed in.
        seen_name = fileName;
        // The click happens while the button is still inside its own handler, as it would with a
        // dialog that keeps handling messages. A null handle turns this off.
        if (again) Click(again);
        fileName = CString(u"/data/loop.wav");
        return 1;
    }
    CString ResolveFilename(const CString& name, const CString&) override { return name; }

    int calls = 0;
    bool opened = false;
    CString seen_extension, seen_name;
    HWND again = nullptr;
};

}  // namespace

TEST_F(Widgets, BrowseButtonIgnoresASecondClickWhileItsDialogIsOpen)
{
    // Declared before the builder, which keeps working with its address, so the app is destroyed
    // after it.
    ReenteringApp app;
    vn::testkit::ProjectBuilder builder(&app);
    CUG* module = builder.AddModule(builder.Root(), u"Test Osc");
    auto* owner = new vn::testkit::Box(vn::gdi::RGB(200, 200, 200), module);
    Place(owner, CRect(0, 0, 100, 100));
    variable<CString, MetaData_none> name(CString(u"old.wav"));
    variable<CString, MetaData_none> extension(CString(u"wav"));
    auto* button = new CMyBrowseButton2;
    button->FileName().ConnectTo(&name);
    button->FileExtension().ConnectTo(&extension);
    owner->AddOwnedChild(button);
    EXPECT_EQ(button->Measure(100, 100), CSize(20, 20));
    button->SetRect(CRect(10, 10, 30, 30));
    button->Open();
    // Set after Open, as the native handle is needed.
    app.again = button->m_hWnd;
    Click(button->m_hWnd);
    // The second click was dropped. Without that, each dialog would click again and open another
    // without end.
    EXPECT_EQ(app.calls, 1);
    EXPECT_TRUE(app.opened);
    EXPECT_EQ(app.seen_extension, CString(u"wav"));
    EXPECT_EQ(app.seen_name, CString(u"old.wav"));
    // The name from the dialog arrives although a click came in between.
    EXPECT_EQ(name.GetValue(), CString(u"/data/loop.wav"));
    // Not busy afterwards.
    app.again = nullptr;
    Click(button->m_hWnd);
    // The count rises again, so the busy state ended with the first dialog and did not stay set.
    EXPECT_EQ(app.calls, 2);
    // Deleting the owner takes the button with it, before the variables on its pins and the
    // builder's module go.
    window.DeleteChild(owner);
}
