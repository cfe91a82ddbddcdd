// The faces of the value controls in a container's panel, headless: which
// widgets each "Appearance" makes, the knob and its readout moving the
// patch parameter and following it (patch memory, the host, the readout's
// own typing), the indicators showing the reading the audio side sends,
// and the text entry's edit box and browse button.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "controls/Ctl_PushButton.h"
#include "controls/Ctl_Slider.h"
#include "controls/Ctl_Text.h"
#include "controls/IndicatorControls.h"
#include "document/GuiBindingTypes.h"
#include "gui/CGroup.h"
#include "gui/CMyBmpCtrl3.h"
#include "gui/CMyBrowseButton2.h"
#include "gui/CMyButton.h"
#include "gui/CMyEdit.h"
#include "gui/CMySliderCtrl.h"
#include "gui/CMyTextLabel.h"
#include "gui/ContainerPanelBuilder.h"
#include "gui/PatchAutomationDecorator_ui.h"
#include "gui/SkinFontInfo.h"
#include "gui/SkinList.h"
#include "gui/VisualIterators.h"
#include "gui/control_frame_grab.h"
#include "modules/utility/ug_led.h"
#include "modules/utility/ug_slider.h"
#include "modules/utility/ug_volt_meter.h"
#include "parameters/GuiPinTypes.h"
#include "platform/wnd/Input.h"
#include "platform/wnd/Messages.h"
#include "platform/wnd/Messaging.h"
#include "platform/wnd/ModalServices.h"
#include "testkit/ControlFaceSkin.h"
#include "testkit/KeyInput.h"
#include "testkit/PanelRig.h"
#include "testkit/ScopedLocale.h"
#include "tests/controls/ControlRig.h"

using namespace controls_test;
using vn::testkit::PanelWindow;
using vn::testkit::PinNamed;

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 200;

// Returns the module's only widget of the given class. It gives null for two or more as well as
// for none, so a test that asserts on the result also notices a duplicate left over from an
// earlier face.
template <class T>
T* FacePart(CVisualOb* root, CUG* module)
{
    std::vector<T*> parts = FaceParts<T>(root, module);
    return parts.size() == 1 ? parts[0] : nullptr;
}

// Names the left button in moves and releases too, so that a press, some moves and a release
// together read as one left-button drag.
void Mouse(vn::wnd::HWND root, vn::wnd::MouseEvent::Kind kind, CPoint at)
{
    vn::wnd::MouseEvent e;
    e.kind = kind;
    e.button = vn::wnd::MouseButton::Left;
    e.point = at;
    vn::wnd::InjectMouse(root, e);
}

void Type(vn::wnd::HWND root, std::u16string_view text)
{
    // A key press carries both a key code and the text it types. Letter keys use the capital's
    // code, so 'k' is sent as the key 'K' with the text "k"; digits already have the code of their
    // key and pass unchanged.
    for (const char16_t c : text)
        vn::testkit::SendKey(root, c >= u'a' && c <= u'z' ? c - u'a' + 'A' : c, std::u16string_view(&c, 1));
}

// Reads the animation position from the widget's pin rather than from the widget. If the pin does
// not hold a float the result is -1, which lies outside the 0 to 1 range of positions and so
// matches no expected value.
float PinValue(CMyBmpCtrl3* strip)
{
    auto* pin = dynamic_cast<GuiPinIn<float>*>(strip->GetPin(CMyBmpCtrl3::PN_ANIMATION_POSITION));
    return pin ? pin->GetValue() : -1.0f;
}

// The rig's container shown in a headless window with a skin that has the
// controls' images.
struct FacePanel : ControlRig {
    // The skin list and the GUI state belong to the process, so leftovers from an earlier test are
    // removed before this panel adds its own. The builder and the skin must both be in place
    // before Show makes the view.
    FacePanel()
    {
        vn::testkit::ResetGuiState();
        vn::wnd::Headless().Reset();
        InstallContainerPanelBuilder();
        // The panel view takes its container's skin from the process's list.
        GetSkinList().Clear();
        auto skin = std::make_unique<SkinInfo>(CString(u"default"), 0, nullptr);
        vn::testkit::AddControlFaceImages(*skin);
        // Labels in a light colour: the volt meter's text shows on its black.
        skin->AddStyle(std::make_unique<SkinFontInfo>(CString(u"control_label"), CString(u"DejaVu Sans"), 11,
                                                      vn::gdi::RGB(230, 230, 230)));
        // The list takes over the skin here, and the local pointer is empty afterwards; images and
        // styles have to be added before this line.
        GetSkinList().Add(std::move(skin));
        window.SetFlag(VOF_NO_SCROLL_DECORATOR, true);
    }
    // The faces are closed first and deleted next, while the window and the controls they watch
    // still exist: this body runs before the window member and the ControlRig base are destroyed.
    // Clearing the skin list comes last, after the faces that draw with it are gone.
    ~FacePanel()
    {
        window.CloseChildren();
        window.DeleteOwnedChildren();
        vn::testkit::ResetGuiState();
        GetSkinList().Clear();
    }
    template <class T>
    T* Place(const char16_t* type, const char16_t* title, CPoint at)
    {
        T* control = Add<T>(type, title);
        // Gives the control a 60 by 60 place in the panel view. This has to happen before Show,
        // which builds the faces from the document.
        if (control) control->SetRect(CVisualOb::kPanelView, DocRect{at.x, at.y, at.x + 60, at.y + 60});
        return control;
    }
    // Builds the container's view inside the window, stretches it over the whole window and opens
    // it. Pending messages are then run down before painting, so that a test starts from a settled
    // face.
    void Show()
    {
        patch->CreatePanelView(&window);
        auto it = window.NewChildIterator();
        for (it->First(); !it->IsDone(); it->Next()) it->Current()->SetRect(CRect(0, 0, kWidth, kHeight));
        window.OpenChildren();
        vn::wnd::RunUntilIdle();
        window.PaintAll();
    }
    void Rebuild()
    {
        window.CloseChildren();
        window.DeleteOwnedChildren();
        Show();
    }
    vn::gdi::COLORREF PixelAt(CPoint at) const { return window.PixelAt(at.x, at.y); }

    PanelWindow window{kWidth, kHeight};
};

// ASSERT_NE needs a void function and leaves only this one. A missing pin marks the test as
// failed, but the caller goes on.
void SetPin(CUG* module, const char16_t* name, const char16_t* setting)
{
    IPlug* pin = PinNamed(module, CString(name));
    ASSERT_NE(pin, nullptr) << Utf8(name);
    pin->SetDefault(CString(setting));
}

}  // namespace

// Each row sets the pins and names the face expected from them. Appearances outside the list make
// no widget, yet the readout is decided separately and may still appear alone. The number is cut
// to 16 bits: 65539 is 65536 + 3 and so gives the same knob as "3".
TEST(ControlFaces, EachSliderAppearanceMakesItsWidgetAndTheReadoutBelowIt)
{
    enum Widget { kNoWidget, kTrackBar, kPushButton, kStrip };
    const struct {
        const char16_t* appearance;
        const char16_t* readout;  // null: leave "Show Readout" alone
        Widget widget;
        const char16_t* image;
        bool latched;
        bool has_readout;
    } cases[] = {
        {u"0", u"1", kTrackBar, nullptr, false, true},      {u"1", nullptr, kStrip, u"vslider_med", false, true},
        {u"2", u"1", kStrip, u"hslider_med", false, true},  {u"3", u"1", kStrip, u"knob_med", false, true},
        {u"4", u"1", kStrip, u"button", false, true},       {u"5", u"1", kStrip, u"button", true, true},
        {u"6", u"1", kPushButton, nullptr, false, true},    {u"7", u"0", kStrip, u"knob_sm", false, false},
        {u"8", u"1", kStrip, u"button_sm", false, true},    {u"9", u"1", kStrip, u"button_sm", true, true},
        {u"-1", u"1", kNoWidget, nullptr, false, true},      // only the readout
        {u"-1", u"0", kNoWidget, nullptr, false, false},     // nothing at all
        {u"10", u"1", kNoWidget, nullptr, false, true},      // past the list: none
        {u"65539", u"1", kStrip, u"knob_med", false, true},  // 16 bits of 3
        {u"3", u"2", kStrip, u"knob_med", false, false},     // only 1 shows the readout
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "appearance " << Utf8(c.appearance) << " readout "
                                        << (c.readout ? Utf8(c.readout) : "default"));
        FacePanel panel;
        auto* slider = panel.Place<Ctl_Slider>(u"Slider", u"Volume", CPoint(10, 10));
        ASSERT_NE(slider, nullptr);
        // The pins are set before the panel is shown, so the first build already uses them.
        SetPin(slider, u"Appearance", c.appearance);
        if (c.readout) SetPin(slider, u"Show Readout", c.readout);
        SetPin(slider, u"Hint", u"Turn me");
        panel.Show();

        const auto strips = FaceParts<CMyBmpCtrl3>(&panel.window, slider);
        const auto tracks = FaceParts<CMySliderCtrl>(&panel.window, slider);
        const auto buttons = FaceParts<CMyButton>(&panel.window, slider);
        const auto edits = FaceParts<CMyEdit>(&panel.window, slider);
        EXPECT_EQ(strips.size(), c.widget == kStrip ? 1u : 0u);
        EXPECT_EQ(tracks.size(), c.widget == kTrackBar ? 1u : 0u);
        EXPECT_EQ(buttons.size(), c.widget == kPushButton ? 1u : 0u);
        // Must stop the test when the count is wrong, because edits[0] is read further down.
        ASSERT_EQ(edits.size(), c.has_readout ? 1u : 0u);

        CVisualOb* widget = nullptr;
        if (!strips.empty()) {
            widget = strips[0];
            EXPECT_EQ(strips[0]->GetPin(CMyBmpCtrl3::PN_FILENAME)->GetDatatype(), DT_STRING);
            auto* name = dynamic_cast<GuiPinIn<CString>*>(strips[0]->GetPin(CMyBmpCtrl3::PN_FILENAME));
            ASSERT_NE(name, nullptr);
            // Several appearances share the strip widget and differ only in their image, so the
            // image name is what tells a slider from a knob or a button.
            EXPECT_EQ(name->GetValue(), CString(c.image));
            EXPECT_EQ(strips[0]->GetToolTipText(), CString(u"Turn me"));
            // A toggle keeps the click's value when the button goes up.
            const CRect r = strips[0]->GetRectInWindow();
            Mouse(panel.window.Root(), vn::wnd::MouseEvent::Press, r.CenterPoint());
            Mouse(panel.window.Root(), vn::wnd::MouseEvent::Release, r.CenterPoint());
            // Only images whose name begins with "button" are checked for the click. After press
            // and release a momentary button is back at 0, while a latched one stays at 10, the
            // slider's top value.
            if (CString(c.image).Find(u"button") == 0) {
                EXPECT_EQ(slider->GetFloatValue(-1), c.latched ? 10.0f : 0.0f);
            }
        }
        if (!tracks.empty()) {
            widget = tracks[0];
            EXPECT_EQ(tracks[0]->GetParameter(), static_cast<generic_parameter*>(slider));
        }
        if (!buttons.empty()) {
            widget = buttons[0];
            EXPECT_EQ(buttons[0]->GetParameter(), static_cast<generic_parameter*>(slider));
        }
        if (widget) {
            // The widget comes first in the tab order and the readout second. The readout keeps
            // its number 2 even when there is no widget before it.
            EXPECT_EQ(widget->GetTabOrder(), 1);
        }
        if (c.has_readout) {
            EXPECT_EQ(edits[0]->GetParameter(), static_cast<generic_parameter*>(slider));
            EXPECT_EQ(edits[0]->GetTabOrder(), 2);
            // Compared with the control's own text instead of a constant, because the click above
            // may have left the value at 10 or at 0.
            EXPECT_EQ(edits[0]->GetWindowText(), slider->GetValueText());
            // Stacked: the readout sits below the widget, both in one group.
            if (widget) {
                // One group must hold both; otherwise a readout could be below the widget by
                // position and yet not belong to the same stack.
                EXPECT_EQ(static_cast<CVisualOb*>(edits[0])->GetParent(), widget->GetParent());
                EXPECT_GE(edits[0]->GetRect().top, widget->GetRect().bottom);
            }
        }
    }
}

TEST(ControlFaces, DraggingTheKnobMovesTheParameterAndTheReadoutFollowsEveryChange)
{
    FacePanel panel;
    auto* slider = panel.Place<Ctl_Slider>(u"Slider", u"Volume", CPoint(10, 10));
    ASSERT_NE(slider, nullptr);
    SetPin(slider, u"Appearance", u"3");
    PatchParameter_base* parameter = panel.ParameterOf(slider);
    ASSERT_NE(parameter, nullptr);
    // Set before the face exists, which shows that a new face takes over the parameter's present
    // value and does not wait for the next change.
    parameter->SetNormalized(0.5f);
    panel.Show();
    auto* knob = FacePart<CMyBmpCtrl3>(&panel.window, slider);
    auto* readout = FacePart<CMyEdit>(&panel.window, slider);
    ASSERT_TRUE(knob && readout);
    EXPECT_FLOAT_EQ(knob->GetValue(), 0.5f);
    // The slider runs from 0 to 10, so a normalized 0.5 is 5, shown with two decimals as "5.00".
    EXPECT_EQ(readout->GetWindowText(), CString(u"5.00"));
    // The parameter's menu is offered on the knob.
    for (const int pin : {CMyBmpCtrl3::PN_MENU_ITEMS, CMyBmpCtrl3::PN_MENU_SELECTION})
        EXPECT_TRUE(dynamic_cast<generic_control*>(knob->GetPin(pin))->IsConnected()) << pin;
    // The middle frame of five shows 0.5.
    const CPoint middle = knob->GetRectInWindow().CenterPoint();
    // The five frames are numbered 0 to 4, so 0.5 of the four steps between them is frame 2.
    EXPECT_EQ(panel.PixelAt(middle), vn::gdi::ColorToPixel(vn::testkit::FaceFrameColour(2)));

    // A drag down turns it down: parameter, value, readout and face agree.
    const vn::wnd::HWND root = panel.window.Root();
    Mouse(root, vn::wnd::MouseEvent::Press, middle);
    // Moves down in steps of 4 pixels to 60, and the release is at the last point, so it adds no
    // movement of its own.
    for (int dy = 4; dy <= 60; dy += 4) Mouse(root, vn::wnd::MouseEvent::Move, middle + CSize(0, dy));
    Mouse(root, vn::wnd::MouseEvent::Release, middle + CSize(0, 60));
    // How far the knob turns for 60 pixels is left open: only the direction is checked. The value
    // reached is then used to check that parameter, control and readout agree, for example 0.2 on
    // the knob with 2.0 in the control.
    const float dragged = knob->GetValue();
    EXPECT_LT(dragged, 0.5f);
    EXPECT_FLOAT_EQ(parameter->GetNormalized(), dragged);
    EXPECT_FLOAT_EQ(slider->GetFloatValue(-1), 10.0f * dragged);
    EXPECT_EQ(readout->GetWindowText(), slider->GetValueText());

    // Host automation, then another program: both faces follow.
    const struct {
        const char* what;
        std::function<void()> change;
        float expected;
        const char16_t* text;
    } changes[] = {
        {"host", [&] { parameter->SetNormalized(0.8f); }, 0.8f, u"8.00"},
        {"program 1", [&] { panel.Patches().SetCurrentPatch(1); }, -1.0f, nullptr},
        {"program 0", [&] { panel.Patches().SetCurrentPatch(0); }, 0.8f, u"8.00"},
    };
    // Program 1 holds its own value.
    panel.Patches().SetCurrentPatch(1);
    parameter->SetNormalized(0.25f);
    panel.Patches().SetCurrentPatch(0);
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        c.change();
        // Lets pending messages run before the faces are read, so a change that reaches them by
        // way of the message queue is counted too.
        vn::wnd::RunUntilIdle();
        const float expected = c.expected >= 0.0f ? c.expected : 0.25f;
        EXPECT_FLOAT_EQ(knob->GetValue(), expected);
        // The widget's value and its bound pin are read separately, since one could follow while
        // the other kept the old position.
        EXPECT_FLOAT_EQ(PinValue(knob), expected);
        EXPECT_EQ(readout->GetWindowText(), c.text ? CString(c.text) : CString(u"2.50"));
    }
    panel.window.PaintAll();
    // 0.8 × 4 = 3.2, which shows frame 3.
    EXPECT_EQ(panel.PixelAt(middle), vn::gdi::ColorToPixel(vn::testkit::FaceFrameColour(3)));  // 0.8 of four steps
}

TEST(ControlFaces, TypingInTheReadoutCommitsOnEnterAndMovesTheKnobUnderAnyLocale)
{
    for (const char* locale_name : vn::testkit::kTableLocales) {
        SCOPED_TRACE(locale_name);
        // Declared before the panel, so the locale is in force when the face is built and outlives
        // it. The typed "3.3" must be read with a decimal point in each of them.
        vn::testkit::ScopedLocale locale(locale_name);
        if (!locale.ok()) GTEST_SKIP() << locale_name << " is not installed";
        FacePanel panel;
        auto* slider = panel.Place<Ctl_Slider>(u"Slider", u"Volume", CPoint(10, 10));
        ASSERT_NE(slider, nullptr);
        SetPin(slider, u"Appearance", u"3");
        PatchParameter_base* parameter = panel.ParameterOf(slider);
        ASSERT_NE(parameter, nullptr);
        panel.Show();
        auto* knob = FacePart<CMyBmpCtrl3>(&panel.window, slider);
        auto* readout = FacePart<CMyEdit>(&panel.window, slider);
        ASSERT_TRUE(knob && readout);
        Recorder listener;
        // Joins after the panel is shown, so notifications sent while the face was being built are
        // not in the count.
        static_cast<generic_parameter*>(slider)->AddListener(&listener);

        const vn::wnd::HWND root = panel.window.Root();
        const CPoint field = readout->GetRectInWindow().CenterPoint();
        // The click gives the edit box the keyboard focus. Selecting all of its text then makes
        // the typing replace the old value instead of adding to it.
        Mouse(root, vn::wnd::MouseEvent::Press, field);
        Mouse(root, vn::wnd::MouseEvent::Release, field);
        vn::testkit::SelectAll(root);
        Type(root, u"3.3");
        // Not on each keystroke.
        EXPECT_EQ(listener.Count(NOTIFY_VALUE), 0);
        // Until Enter is pressed the text lives in the edit box only; control and listeners have
        // seen nothing of it.
        EXPECT_FLOAT_EQ(slider->GetFloatValue(-1), 0.0f);
        vn::testkit::SendKey(root, vn::wnd::VK_RETURN, u"\r");
        vn::wnd::RunUntilIdle();
        EXPECT_FLOAT_EQ(slider->GetFloatValue(-1), 3.3f);
        // 3.3 on the slider's range of 0 to 10 is 0.33 normalized. A small margin is allowed, as
        // the value has been divided in floating point.
        EXPECT_NEAR(parameter->GetNormalized(), 0.33f, 1e-6);
        EXPECT_NEAR(knob->GetValue(), 0.33f, 1e-6);
        EXPECT_GE(listener.Count(NOTIFY_VALUE), 1);
        // The typing widget heard it too and shows the value as the control reads it.
        EXPECT_EQ(readout->GetWindowText(), CString(u"3.30"));
        // The text now counts as committed, so it is no longer pending input that would have to be
        // written again.
        EXPECT_FALSE(readout->IsDirty());
        // The listener is declared after the panel and is destroyed before it, so it leaves the
        // slider's list while both still exist.
        static_cast<generic_parameter*>(slider)->RemoveListener(&listener);
    }
}

// Each rebuild makes new widgets that must be bound to the same parameter. Two rounds are run so
// that a face which is itself the result of a rebuild gets replaced as well.
TEST(ControlFaces, ARebuiltFaceIsBoundAgainAndTheOldOneLeavesNothingBehind)
{
    FacePanel panel;
    auto* slider = panel.Place<Ctl_Slider>(u"Slider", u"Volume", CPoint(10, 10));
    ASSERT_NE(slider, nullptr);
    SetPin(slider, u"Appearance", u"3");
    PatchParameter_base* parameter = panel.ParameterOf(slider);
    ASSERT_NE(parameter, nullptr);
    panel.Show();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        slider->RebuildPanel();  // as a changed "Appearance" or title asks
        vn::wnd::RunUntilIdle();
        // Looked up again after each rebuild, because pointers to the former widgets are no longer
        // valid. FacePart gives null if an old knob is still there beside the new one.
        auto* knob = FacePart<CMyBmpCtrl3>(&panel.window, slider);
        auto* readout = FacePart<CMyEdit>(&panel.window, slider);
        ASSERT_TRUE(knob && readout);
        // The value differs by round, 0.2 and then 0.7, so a knob still showing the previous
        // round's position fails.
        parameter->SetNormalized(0.2f + 0.5f * round);
        EXPECT_FLOAT_EQ(knob->GetValue(), 0.2f + 0.5f * round);
        EXPECT_EQ(readout->GetWindowText(), slider->GetValueText());
    }
}

// The reading travels one way, from patch memory through the module's GUI variable to the face.
// The mouse must not send anything back.
TEST(ControlFaces, IndicatorsShowTheReadingAndTakeNoMouse)
{
    FacePanel panel;
    auto* led = panel.Place<Ctl_LED>(u"LED Indicator", u"Lamp", CPoint(10, 10));
    auto* peak = panel.Place<Ctl_PeakMeter>(u"Peak Meter", u"Peak", CPoint(90, 10));
    auto* volts = panel.Place<Ctl_VoltMeter>(u"Volt Meter", u"Volts", CPoint(170, 10));
    ASSERT_TRUE(led && peak && volts);
    panel.Show();
    auto* lamp = FacePart<CMyBmpCtrl3>(&panel.window, led);
    auto* bar = FacePart<CMyBmpCtrl3>(&panel.window, peak);
    // The volt meter's face has a title label too, so asking for the only label would give null.
    // The right one is known by the parameter it watches.
    CMyTextLabel* label = nullptr;  // beside the title, the label that watches the reading
    for (CMyTextLabel* found : FaceParts<CMyTextLabel>(&panel.window, volts))
        if (found->GetParameter() == static_cast<generic_parameter*>(volts)) label = found;
    ASSERT_TRUE(lamp && bar && label);
    EXPECT_TRUE(lamp->TestFlag(VOF_READ_ONLY));
    EXPECT_TRUE(bar->TestFlag(VOF_READ_ONLY));
    EXPECT_TRUE(label->TestFlag(VOF_FILL_X));
    // Indicators offer no parameter menu: only the position is bound.
    for (CMyBmpCtrl3* face : {lamp, bar}) {
        EXPECT_TRUE(dynamic_cast<generic_control*>(face->GetPin(CMyBmpCtrl3::PN_ANIMATION_POSITION))->IsConnected());
        EXPECT_FALSE(dynamic_cast<generic_control*>(face->GetPin(CMyBmpCtrl3::PN_MENU_ITEMS))->IsConnected());
    }

    // What the audio side sends: the reading through patch memory.
    auto reading = [&](CUG* module, int pin, float value) {
        PatchParameter_base* parameter = panel.ParameterOf(module);
        ASSERT_NE(parameter, nullptr);
        parameter->SetField(FT_VALUE, &value, sizeof value, 0, -1);
        vn::wnd::RunUntilIdle();
        EXPECT_FLOAT_EQ(VariableOf<GuiFloatVariable>(module, pin)->GetValue(), value);
    };
    reading(led, ug_led::PN_PATCH_VALUE_GUI, 1000.0f);  // lit
    reading(peak, ug_peak_meter::PN_PATCH_VALUE_GUI, 5.0f);
    const struct {
        float volts;
        const char16_t* text;
    } texts[] = {{0.25f, u"0.250"}, {12.5f, u"12.50"}, {230.0f, u"230.0"}, {-0.4f, u"-0.400"}};
    for (const auto& t : texts) {
        reading(volts, ug_volt_meter::PN_PATCH_VALUE_GUI, t.volts);
        EXPECT_EQ(label->GetText(), CString(t.text));
    }
    // The lamp shows 1 although the reading was 1000, so large readings end at the top of the
    // animation. The bar's 5 becomes 0.5, a tenth of the reading.
    EXPECT_FLOAT_EQ(lamp->GetValue(), 1.0f);
    EXPECT_FLOAT_EQ(bar->GetValue(), 0.5f);
    panel.window.PaintAll();

    // The lamp's lit frame; the bar's lowest three of five segments lit.
    EXPECT_EQ(panel.PixelAt(lamp->GetRectInWindow().CenterPoint()),
              vn::gdi::ColorToPixel(vn::testkit::FaceFrameColour(1)));
    const CRect b = bar->GetRectInWindow();
    // The bar must be drawn at one image row per pixel row; the sample points below are worked out
    // from its bottom edge and would miss their segments at another height.
    ASSERT_EQ(b.Height(), vn::testkit::kBarSegments * vn::testkit::kBarSegmentRows);
    // Half of five segments is 2.5, and the third segment is lit as a whole. The samples are taken
    // near the bottom of the lit part, on its topmost row, and two rows above it, where the fourth
    // segment must be unlit.
    const int lit_rows = 3 * vn::testkit::kBarSegmentRows;
    EXPECT_EQ(panel.PixelAt(CPoint(b.left + 2, b.bottom - 2)), vn::gdi::ColorToPixel(vn::testkit::BarLitColour()));
    EXPECT_EQ(panel.PixelAt(CPoint(b.left + 2, b.bottom - lit_rows)),
              vn::gdi::ColorToPixel(vn::testkit::BarLitColour()));
    EXPECT_EQ(panel.PixelAt(CPoint(b.left + 2, b.bottom - lit_rows - 2)),
              vn::gdi::ColorToPixel(vn::testkit::BarUnlitColour()));
    // The volt meter's label is opaque black, its text drawn on it.
    const CRect l = label->GetRectInWindow();
    EXPECT_EQ(panel.PixelAt(CPoint(l.left + 1, l.top + 1)), 0u);
    // Each pixel that is not black counts as ink. Black is known to be the background from the
    // corner sample, so text that was missing, or drawn in black, would leave the count at zero.
    int inked = 0;
    for (int y = l.top; y < l.bottom; ++y)
        for (int x = l.left; x < l.right; ++x) inked += panel.PixelAt(CPoint(x, y)) != 0u ? 1 : 0;
    EXPECT_GT(inked, 10) << "the reading's text";

    // Pressing and dragging an indicator changes nothing.
    for (CMyBmpCtrl3* face : {lamp, bar}) {
        // Taken for each face, since lamp and bar stand at different values, 1.0 and 0.5.
        const float before = face->GetValue();
        const CPoint at = face->GetRectInWindow().CenterPoint();
        Mouse(panel.window.Root(), vn::wnd::MouseEvent::Press, at);
        Mouse(panel.window.Root(), vn::wnd::MouseEvent::Move, at + CSize(0, 30));
        Mouse(panel.window.Root(), vn::wnd::MouseEvent::Release, at + CSize(0, 30));
        EXPECT_FLOAT_EQ(face->GetValue(), before);
        // A press on a read-only face must not capture the mouse either, or it would swallow the
        // input meant for other widgets.
        EXPECT_EQ(vn::wnd::GetCapture(), nullptr);
    }
}

// The browse button depends on what the text output is wired to: it appears only when that is a
// file name input. Both rounds check the edit box, which is there in either case.
TEST(ControlFaces, TextEntryShowsAnEditBoxAndABrowseButtonOnlyForAFileName)
{
    for (const bool file : {false, true}) {
        SCOPED_TRACE(file ? "feeds a file name" : "unwired");
        FacePanel panel;
        auto* entry = panel.Place<Ctl_Text>(u"Text Entry", u"Name", CPoint(10, 10));
        ASSERT_NE(entry, nullptr);
        if (file) {
            // The wire has to exist before Show, because the face is built from the connections
            // found at that time.
            CUG* player = panel.b.AddModule(panel.patch, CString(u"Wave Player"), CString(u"Player"));
            ASSERT_NE(panel.b.Connect(panel.patch, PinNamed(entry, CString(u"Text Out")),
                                      PinNamed(player, CString(u"File Name"))),
                      nullptr);
        }
        entry->SetValueText(CString(u"loop.wav"));
        panel.Show();
        auto* edit = FacePart<CMyEdit>(&panel.window, entry);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->GetWindowText(), CString(u"loop.wav"));
        auto* browse = FacePart<CMyBrowseButton2>(&panel.window, entry);
        // Checks both directions at once: the button is present when wired and absent when not.
        EXPECT_EQ(browse != nullptr, file);

        // Typing a text commits on Enter.
        const vn::wnd::HWND root = panel.window.Root();
        const CPoint at = edit->GetRectInWindow().CenterPoint();
        Mouse(root, vn::wnd::MouseEvent::Press, at);
        Mouse(root, vn::wnd::MouseEvent::Release, at);
        vn::testkit::SelectAll(root);
        Type(root, u"kick");
        vn::testkit::SendKey(root, vn::wnd::VK_RETURN, u"\r");
        vn::wnd::RunUntilIdle();
        EXPECT_EQ(entry->GetValueText(), CString(u"kick"));
        // The remaining checks need the button, so the unwired round ends here.
        if (!browse) continue;
        // The button shows the text and its extension; its choice becomes the text.
        EXPECT_EQ(browse->FileName().GetValue(), CString(u"kick"));
        // Writing the button's file name must reach the control and, from there, the edit box.
        // Together with the typed "kick" above, this shows that the two widgets share one text and
        // each hears the other's changes.
        browse->FileName().SetValue(CString(u"snare.wav"));  // as a chosen file is written
        vn::wnd::RunUntilIdle();
        EXPECT_EQ(entry->GetValueText(), CString(u"snare.wav"));
        EXPECT_EQ(edit->GetWindowText(), CString(u"snare.wav"));
    }
}

// The holder begins empty and must still be empty after the call. An iterator that is done right
// after First() has no children to visit, which also rules out an empty group left behind by the
// button.
TEST(ControlFaces, TheLegacyPushButtonBuildsNoFace)
{
    Ctl_PushButton button;
    CGroupStack holder;
    GuiPinOwnerMap owners;
    button.CreatePanelObject(&holder, &owners);
    auto it = holder.NewChildIterator();
    it->First();
    EXPECT_TRUE(it->IsDone());
}
