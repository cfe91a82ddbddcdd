// "ImageJoystick" and "ImageTinted": where the knob stands for a position
// and how a drag moves it; the tint from hue, saturation and brightness,
// with a wired output pin taking precedence.
#include <gtest/gtest.h>

#include <memory>

#include "gui/CMyBmpCtrl3Joystick.h"
#include "gui/CMyBmpCtrl3Tinted.h"
#include "gui/SkinList.h"
#include "platform/wnd/Input.h"
#include "platform/wnd/ModalServices.h"
#include "testkit/PanelRig.h"

using vn::testkit::PanelWindow;

namespace {

// "puck": a 20 x 20 opaque knob cell (vertical drag); "spot": a 10 x 10
// mask fully covered.
std::unique_ptr<SkinList> TestSkins()
{
    auto skin = std::make_unique<SkinInfo>(CString(u"default"), 0, nullptr);
    AnimSettings s;
    s.frame_width = 20;
    s.frame_height = 20;
    // A single frame, so the picture itself doesn't change with the value.
    s.last_frame = 0;
    s.mouse_response = kMouseVertical;
    SkinPixels puck;
    puck.width = puck.height = 20;
    puck.colour.assign(400, 0x00204080u);
    auto* knob = new CAnimBitmap(CString(u"puck"), kSkinColourImage);
    knob->SetPixels(std::move(puck));
    knob->SetSettings(s);
    skin->AddImage(knob);
    // The settings are used again for the mask: only the cell size changes, while the single frame
    // and the vertical drag stay as set for the knob.
    s.frame_width = s.frame_height = 10;
    SkinPixels spot;
    spot.width = spot.height = 10;
    spot.mask.assign(100, 255);
    auto* mask = new CAnimBitmap(CString(u"spot"), kSkinMaskImage);
    mask->SetPixels(std::move(spot));
    mask->SetSettings(s);
    skin->AddImage(mask);
    auto list = std::make_unique<SkinList>();
    list->Add(std::move(skin));
    return list;
}

// Works for pins that are a generic_control, the side that connects to a source; the cast picks
// that side out of what GetPin returns.
void Connect(HasGuiPins& owner, int pin, generic_feature& to)
{
    dynamic_cast<generic_control*>(owner.GetPin(pin))->ConnectTo(&to);
}

struct Panel {
    std::unique_ptr<SkinList> skins = TestSkins();
    // Members are destroyed in reverse order, so the window with its faces goes first, then these
    // pins, then the skins. Moving the window up would break that.
    GuiPinOut<float> x, y;  // outlive the faces
    PanelWindow window{200, 150};
    Panel()
    {
        vn::testkit::ResetGuiState();
        vn::wnd::Headless().Reset();
        window.SetSkin(skins->FindSkin(CString(u"default")));
    }
    ~Panel()
    {
        vn::testkit::ResetGuiState();
        // The modifier keys are global too, and a drag with Ctrl would otherwise leave it held for
        // the next panel.
        vn::wnd::SetModifierState(false, false, false);
    }
    CMyBmpCtrl3Joystick* Joystick(CSize size)
    {
        auto* j = new CMyBmpCtrl3Joystick;
        window.AddOwnedChild(j);
        Connect(*j, CMyBmpCtrl3Joystick::PN_POSITION_X, x);
        Connect(*j, CMyBmpCtrl3Joystick::PN_POSITION_Y, y);
        // The picture comes before Measure, because the size depends on its 20 x 20 cell.
        j->GetPin(CMyBmpCtrl3::PN_FILENAME)->SetValueText(CString(u"puck"));
        j->SetRect(CRect(CPoint(0, 0), j->Measure(size.cx, size.cy)));
        j->Open();
        return j;
    }
};

void Mouse(vn::wnd::HWND root, vn::wnd::MouseEvent::Kind kind, CPoint at)
{
    vn::wnd::MouseEvent e;
    e.kind = kind;
    e.point = at;
    vn::wnd::InjectMouse(root, e);
}

TEST(ImageJoystick, PositionsPlaceTheKnobFromTheBottomLeft)
{
    Panel panel;
    CMyBmpCtrl3Joystick* j = panel.Joystick(CSize(100, 100));
    EXPECT_EQ(j->GetRect().Size(), CSize(40, 40)) << "at most two cells";
    // Set directly, past the limit of Measure, so the knob has 100 - 20 = 80 pixels to travel each
    // way.
    j->SetRect(CRect(0, 0, 100, 100));
    struct Case {
        float x, y;
        CPoint at;
    };
    // x runs from the left and y from the bottom: 0.5 gives 40 on both axes, and y = 1 gives the
    // top, 0. (3, -1) is held to (1, 0), which is (80, 80).
    for (const Case c : {Case{0.5f, 0.5f, {40, 40}}, {1, 1, {80, 0}}, {0, 0, {0, 80}}, {3, -1, {80, 80}}}) {
        panel.x.SetValue(c.x, nullptr);
        panel.y.SetValue(c.y, nullptr);
        EXPECT_EQ(j->GetFaceOrigin(), c.at) << c.x << "," << c.y;
    }
    // Drawn and hit where it stands.
    panel.window.PaintAll();
    // The last case left the knob at (80, 80)-(100, 100), so this pixel is in it. (10, 10) below
    // is inside the face but off the knob, and is no hit.
    EXPECT_EQ(panel.window.PixelAt(85, 85), 0x00204080u);
    EXPECT_TRUE(j->HitTestLocal(CPoint(85, 85)));
    EXPECT_FALSE(j->HitTestLocal(CPoint(10, 10)));
    // Measuring keeps between one and two cells.
    EXPECT_EQ(j->Measure(5, 300), CSize(20, 40));
    panel.window.DeleteChild(j);
}

TEST(ImageJoystick, DraggingMovesBothAxesWithAndWithoutCtrl)
{
    struct Case {
        bool ctrl;
        CSize by;
        float x, y;
    };
    // All start at 0.2. Without Ctrl 200 pixels are the full range, so 100 add 0.5; with Ctrl they
    // add 0.1. Up is negative in pixels but raises y: -40 gives 0.2 + 0.2 = 0.4. 300 pixels would
    // give 1.7 and stop at 1.
    const Case cases[] = {
        {false, CSize(100, 0), 0.7f, 0.2f},
        {true, CSize(100, 0), 0.3f, 0.2f},
        {false, CSize(300, -40), 1.0f, 0.4f},  // stops at the edge
        {false, CSize(-20, 100), 0.1f, 0.0f},
    };
    for (const Case& c : cases) {
        Panel panel;
        CMyBmpCtrl3Joystick* j = panel.Joystick(CSize(40, 40));
        j->SetRect(CRect(0, 0, 100, 100));
        panel.x.SetValue(0.2f, nullptr);
        panel.y.SetValue(0.2f, nullptr);
        // A point on the knob, since a press elsewhere is no hit. At 0.2 the knob stands at (16,
        // 64), so this is (21, 69). The face is at the window's origin, so local and window points
        // agree.
        const CPoint knob = j->GetFaceOrigin() + CSize(5, 5);
        vn::wnd::SetModifierState(false, c.ctrl, false);
        Mouse(panel.window.Root(), vn::wnd::MouseEvent::Press, knob);
        Mouse(panel.window.Root(), vn::wnd::MouseEvent::Move, knob + c.by);
        Mouse(panel.window.Root(), vn::wnd::MouseEvent::Release, knob + c.by);
        EXPECT_NEAR(panel.x.GetValue(), c.x, 1e-5) << c.by.cx << "," << c.by.cy << " ctrl " << c.ctrl;
        EXPECT_NEAR(panel.y.GetValue(), c.y, 1e-5) << c.by.cx << "," << c.by.cy << " ctrl " << c.ctrl;
        EXPECT_NEAR(j->GetX(), c.x, 1e-5);
        panel.window.DeleteChild(j);
    }
}

TEST(ImageTinted, HueSaturationAndBrightnessGiveTheTint)
{
    struct Case {
        float h, s, v;
        vn::gdi::COLORREF tint;
    };
    // The tint is not linear in brightness: 0.5 gives 186 and not 128, which fits 255 x
    // 0.5^(1/2.2).
    const Case cases[] = {
        {0, 1, 1, vn::gdi::RGB(255, 0, 0)},        {1, 1, 1, vn::gdi::RGB(255, 0, 0)},  // hue 1 is hue 0
        {0, 0, 0.5f, vn::gdi::RGB(186, 186, 186)}, {1.0f / 3, 1, 1, vn::gdi::RGB(0, 255, 0)},
        {2.0f / 3, 1, 1, vn::gdi::RGB(0, 0, 255)}, {0.5f, 2, -1, vn::gdi::RGB(0, 0, 0)},  // clamped
        {0, 0, 0, vn::gdi::RGB(0, 0, 0)},
    };
    for (const Case& c : cases) EXPECT_EQ(TintFromHsv(c.h, c.s, c.v), c.tint) << c.h << " " << c.s << " " << c.v;
}

TEST(ImageTinted, TintFromThePinsWhenOpenedAndOnEveryChangeAWiredOutputWins)
{
    Panel panel;
    // Declared after the panel, so these pins are destroyed before it. The face connected to them
    // must therefore be deleted by hand at the end of the test.
    GuiPinOut<float> hue(0.0f), saturation(1.0f), brightness(1.0f);
    auto* face = new CMyBmpCtrl3Tinted;
    panel.window.AddOwnedChild(face);
    Connect(*face, CMyBmpCtrl3Tinted::PN_HUE_IN, hue);
    Connect(*face, CMyBmpCtrl3Tinted::PN_SATURATION_IN, saturation);
    Connect(*face, CMyBmpCtrl3Tinted::PN_BRIGHTNESS_IN, brightness);
    face->GetPin(CMyBmpCtrl3::PN_FILENAME)->SetValueText(CString(u"spot"));
    face->SetRect(CRect(CPoint(3, 3), face->Measure(100, 100)));
    face->Open();
    EXPECT_EQ(face->GetTint(), vn::gdi::RGB(255, 0, 0)) << "the first tint, from the pins as they stand";
    panel.window.PaintAll();
    // A pixel holds red in its high byte, while a COLORREF holds it in the low one, so the same
    // red reads 0x00FF0000 here.
    EXPECT_EQ(panel.window.PixelAt(6, 6), 0x00FF0000u);

    hue.SetValue(1.0f / 3, nullptr);
    EXPECT_EQ(face->GetTint(), vn::gdi::RGB(0, 255, 0));
    // The tint changes with the pin at once, the pixels only at the next paint.
    panel.window.PaintPending();
    EXPECT_EQ(panel.window.PixelAt(6, 6), 0x0000FF00u);

    // Wired, the output "Saturation" is used and the input ignored.
    struct Watcher : control_std<float, MetaData_none> {
        void OnValueChanged() override {}
        void OnConnected() override {}
    } watcher;
    auto* saturation_out = dynamic_cast<GuiPinOut<float>*>(face->GetPin(CMyBmpCtrl3Tinted::PN_SATURATION_OUT));
    ASSERT_NE(saturation_out, nullptr);
    // This connection is what makes the output count as wired; before it the input was used.
    watcher.ConnectTo(saturation_out);
    saturation_out->SetValue(0.5f, nullptr);
    // Hue 1/3 at full brightness keeps green at 255; half the saturation lifts red and blue to
    // 0.5, which is 186 as in the table above.
    EXPECT_EQ(face->GetTint(), vn::gdi::RGB(186, 255, 186));
    // If the input still counted, saturation 0 would turn the tint white.
    saturation.SetValue(0.0f, nullptr);
    EXPECT_EQ(face->GetTint(), vn::gdi::RGB(186, 255, 186));
    panel.window.DeleteChild(face);
}

}  // namespace
