// Film-strip faces ("Image2" and the controls' face), driven by messages:
// the frame or handle or lit rows a value shows, click and step responses,
// drag sensitivity with and without Ctrl, keys, the context menu's
// "Menu Items", the placeholder without an image, and who is told of a
// change.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "gui/CMyBmpCtrl.h"
#include "gui/CMyBmpCtrl3.h"
#include "gui/ContextMenuBuilder.h"
#include "gui/GuiState.h"
#include "gui/ImagePlaceholderBitmap.h"
#include "gui/SkinList.h"
#include "platform/gdi/Objects.h"
#include "platform/wnd/Input.h"
#include "platform/wnd/Messages.h"
#include "platform/wnd/Messaging.h"
#include "platform/wnd/ModalServices.h"
#include "testkit/PanelRig.h"
#include "testkit/SkinSample.h"

using vn::testkit::PanelWindow;

namespace {

// Side of the small square frames. For a knob GetPosition() is the top of the shown frame within
// the strip, so frame n reads as n x kSide.
constexpr int kSide = 10;

// Each channel stays within 0..255 up to frame 12 (250, 40, 84); a longer strip would need other
// factors. Frame 0 is (10, 220, 0) and frame 10 is (210, 70, 70), so one pixel is enough to tell
// which frame was drawn.
vn::gdi::COLORREF FrameColour(int frame)
{
    return vn::gdi::RGB(10 + 20 * frame, 220 - 15 * frame, 7 * frame);
}

// An opaque strip of frames of kSide x kSide, each in its own colour, with
// room below for a slider handle in white.
CAnimBitmap* Strip(const char16_t* name, AnimSettings s, int frames, int extra_rows = 0)
{
    SkinPixels p;
    p.width = s.frame_width;
    p.height = s.frame_height * frames + extra_rows;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            // Integer division finds the frame of a row. Rows below the last frame give a number
            // that is not less than `frames` and turn white: for a slider with one frame of 100
            // rows, rows 100 to 107 give 1.
            const int frame = y / s.frame_height;
            p.colour.push_back(frame < frames ? vn::gdi::ColorToPixel(FrameColour(frame)) : 0x00FFFFFFu);
        }
    // Returned as a raw pointer and passed straight to SkinInfo::AddImage; nothing in these tests
    // deletes it.
    auto* image = new CAnimBitmap(CString(name), kSkinColourImage);
    image->SetPixels(std::move(p));
    image->SetSettings(s);
    return image;
}

// `last_frame` is an index and not a count, so 11 frames store 10. The value range 0..1 is spread
// over that number of steps.
AnimSettings Knob(int frames, int response, int side = kSide)
{
    AnimSettings s;
    s.frame_width = side;
    s.frame_height = side;
    s.last_frame = frames - 1;
    s.mouse_response = response;
    s.type = kAnimKnob;
    return s;
}

// A skin with "knob11" (vertical drag), "horizontal", "rotary" (40 x 40
// frames), "click", "step4", "single", "vslider", "hslider" and "bars".
std::unique_ptr<SkinList> TestSkins()
{
    auto skin = std::make_unique<SkinInfo>(CString(u"default"), 0, nullptr);
    skin->AddImage(Strip(u"knob11", Knob(11, kMouseVertical), 11));
    skin->AddImage(Strip(u"horizontal", Knob(11, kMouseHorizontal), 11));
    // Frames of 40 x 40 put the centre at (20, 20), which leaves room to drag round it.
    skin->AddImage(Strip(u"rotary", Knob(11, kMouseRotary, 40), 11));
    skin->AddImage(Strip(u"click", Knob(2, kMouseClick), 2));
    skin->AddImage(Strip(u"step4", Knob(4, kMouseStep), 4));
    skin->AddImage(Strip(u"single", Knob(1, kMouseStep), 1));
    for (const int response : {kMouseVertical, kMouseHorizontal}) {
        AnimSettings s;
        s.type = kAnimSlider;
        s.mouse_response = response;
        s.frame_width = 100;
        s.frame_height = 100;
        s.last_frame = 0;
        // The travel of the handle in pixels. The horizontal slider runs from 10 up to 90, the
        // vertical one from 90 at value 0 to 10 at value 1.
        s.range_start = 10;
        s.range_end = 90;
        // The handle lies just under the single 100-row frame, in the 8 extra rows that Strip
        // paints white. The rectangle and `extra_rows` have to change together.
        s.handle_rect = CRect(0, 100, 8, 108);
        skin->AddImage(Strip(response == kMouseVertical ? u"vslider" : u"hslider", s, 1, 8));
    }
    AnimSettings bars;
    bars.type = kAnimBarGraph;
    bars.frame_width = kSide;
    bars.frame_height = 60;
    // Two frames of equal size: frame 0 is the lit bar, frame 1 the unlit one.
    bars.last_frame = 1;
    bars.segment_count = 4;
    bars.range_start = 2;
    bars.range_end = 10;
    skin->AddImage(Strip(u"bars", bars, 2));
    auto list = std::make_unique<SkinList>();
    list->Add(std::move(skin));
    return list;
}

// `at` is in window coordinates, so callers add kAt to a point within a face.
void Mouse(vn::wnd::HWND root, vn::wnd::MouseEvent::Kind kind, CPoint at)
{
    vn::wnd::MouseEvent e;
    e.kind = kind;
    e.point = at;
    vn::wnd::InjectMouse(root, e);
}

// The whole distance arrives in one Move, and the Release at the same point adds no motion. The
// modifiers are set before the Press and cleared after the Release, so that Ctrl does not leak
// into the next drag of a test.
void Drag(vn::wnd::HWND root, CPoint from, CSize by, bool ctrl = false)
{
    vn::wnd::SetModifierState(false, ctrl, false);
    Mouse(root, vn::wnd::MouseEvent::Press, from);
    Mouse(root, vn::wnd::MouseEvent::Move, from + by);
    Mouse(root, vn::wnd::MouseEvent::Release, from + by);
    vn::wnd::SetModifierState(false, false, false);
}

void Key(vn::wnd::HWND root, int vk, bool down)
{
    vn::wnd::KeyEvent k;
    k.virtualKey = vk;
    k.down = down;
    // A space carries its character on the way down, as typed input would; releases and the arrow
    // keys have no text.
    k.text = down && vk == vn::wnd::VK_SPACE ? u" " : u"";
    vn::wnd::InjectKey(root, k);
}

// A control that counts what its variable tells it.
template <typename T>
struct Listener : control_std<T, MetaData_none> {
    // Counts notifications and not distinct values, so a write that is announced twice shows up as
    // 2.
    void OnValueChanged() override { ++changes; }
    void OnConnected() override {}
    int changes = 0;
};

// Wires one shared `position` pin to the face under test. A test either writes the pin and looks
// at the face, or sends input to the face and reads the pin.
class FilmStrip : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Focus and similar GUI state is global to the process, so it is reset on both sides of a
        // test to keep the order of tests from mattering.
        vn::testkit::ResetGuiState();
        vn::wnd::Headless().Reset();
        // Has to come before a face gets its file name, because the names are looked up in this
        // skin.
        window.SetSkin(skins->FindSkin(CString(u"default")));
    }
    void TearDown() override
    {
        vn::testkit::ResetGuiState();
        vn::wnd::Headless().Reset();
        vn::wnd::SetModifierState(false, false, false);
    }

    // An "Image2" face at kAt with its position pin on `position`.
    CMyBmpCtrl3* AddImage2(const char16_t* image, CMyBmpCtrl3* face = nullptr)
    {
        // A test may pass a face of its own; either way the window takes it over, and DeleteChild
        // ends its life.
        if (!face) face = new CMyBmpCtrl3;
        window.AddOwnedChild(face);
        // ConnectTo belongs to generic_control, hence the cast from what GetPin returns. A pin of
        // another kind would give null here and crash the test.
        dynamic_cast<generic_control*>(face->GetPin(CMyBmpCtrl3::PN_ANIMATION_POSITION))->ConnectTo(&position);
        face->GetPin(CMyBmpCtrl3::PN_FILENAME)->SetValueText(CString(image));
        // Measured after the name is set, since the size comes from the image: 10 x 10 for
        // "knob11", 100 x 100 for the sliders.
        const CSize size = face->Measure(200, 150);
        face->SetRect(CRect(kAt, size));
        face->Open();
        // Draws everything once, so that a later PaintPending has just the changes to draw.
        window.PaintAll();
        return face;
    }
    void SetPosition(float v)
    {
        // Written from outside the face, as another module would do. PaintPending then draws what
        // the change marked as dirty; a face that forgot to ask for a repaint would keep its old
        // pixels and fail the pixel checks.
        position.SetValue(v, nullptr);
        window.PaintPending();
    }

    // Away from the window's corner, so that mixing up window and face coordinates gives a wrong
    // result.
    static constexpr CPoint kAt{5, 5};
    // Members are destroyed in reverse order: the window and its faces go first, then `position`,
    // then the skins whose images the faces draw. Keep the window last.
    std::unique_ptr<SkinList> skins = TestSkins();
    GuiPinOut<float> position;  // outlives the faces
    PanelWindow window{200, 150};
};

TEST_F(FilmStrip, KnobShowsTheFrameNearestTheValue)
{
    CMyBmpCtrl3* face = AddImage2(u"knob11");
    struct Case {
        float value;
        int frame;
    };
    // The frame is the value times 10, rounded: 0.54 gives 5.4 and frame 5, 0.55 gives 5.5 and
    // frame 6. Values outside 0..1 stop at the first or last frame.
    for (const Case c : {Case{0.0f, 0}, {0.5f, 5}, {0.54f, 5}, {0.55f, 6}, {1.0f, 10}, {1.7f, 10}, {-2.0f, 0}}) {
        SetPosition(c.value);
        EXPECT_EQ(face->GetPosition(), c.frame * kSide) << c.value;
        // A point inside the 10 x 10 face, so the painted colour confirms what GetPosition()
        // claims.
        EXPECT_EQ(window.PixelAt(kAt.x + 4, kAt.y + 4), vn::gdi::ColorToPixel(FrameColour(c.frame))) << c.value;
    }
}

TEST_F(FilmStrip, SliderHandleAndBarGraphFollowTheirRanges)
{
    struct Case {
        const char16_t* image;
        float value;
        int position;
    };
    // The sliders follow 10 + 80 x value, with the vertical one counting down from 90. The bar
    // graph's position is its number of lit rows, 1 + 10 x lit segments, so one row stays lit even
    // at 0.
    const Case cases[] = {
        {u"vslider", 0.0f, 90}, {u"vslider", 1.0f, 10}, {u"vslider", 0.5f, 50},
        {u"hslider", 0.0f, 10}, {u"hslider", 1.0f, 90}, {u"bars", 1.0f, 51},  // five segments lit
        {u"bars", 0.0f, 1},
    };
    for (const Case& c : cases) {
        CMyBmpCtrl3* face = AddImage2(c.image);
        SetPosition(c.value);
        EXPECT_EQ(face->GetPosition(), c.position) << CString(c.image).ToUtf8() << " " << c.value;
        if (CString(c.image) == CString(u"vslider")) {  // the white handle's top row stands at the position
            // x = 50 is the middle of the 100-pixel face, where the 8-pixel handle has to cover
            // it. The row just above still shows the background frame.
            EXPECT_EQ(window.PixelAt(kAt.x + 50, kAt.y + c.position), 0x00FFFFFFu);
            EXPECT_EQ(window.PixelAt(kAt.x + 50, kAt.y + c.position - 1), vn::gdi::ColorToPixel(FrameColour(0)));
        }
        if (CString(c.image) == CString(u"bars")) {  // lit rows of frame 0 at the bottom, frame 1 above
            // The bar is 60 rows high. At position 51 rows 9 to 59 are lit and row 8 is not; at
            // position 1 row 59 alone is lit.
            EXPECT_EQ(window.PixelAt(kAt.x + 2, kAt.y + 59), vn::gdi::ColorToPixel(FrameColour(0)));
            EXPECT_EQ(window.PixelAt(kAt.x + 2, kAt.y + 60 - c.position), vn::gdi::ColorToPixel(FrameColour(0)));
            EXPECT_EQ(window.PixelAt(kAt.x + 2, kAt.y + 59 - c.position), vn::gdi::ColorToPixel(FrameColour(1)));
        }
        // The face goes before the pin is reset, so it does not react to the reset.
        window.DeleteChild(face);
        // A value that no case uses, so that the next SetPosition is a real change even where two
        // cases in a row use 1.0, as "hslider" and "bars" do.
        position.SetValue(-1.0f, nullptr);
    }
}

TEST_F(FilmStrip, ClickIsMomentaryUnlessLatchedAndStepCyclesTheFrames)
{
    CMyBmpCtrl3* click = AddImage2(u"click");
    const CPoint at = kAt + CSize(3, 3);
    // Without the latch the value is 1 only while the button is held.
    Mouse(window.Root(), vn::wnd::MouseEvent::Press, at);
    EXPECT_EQ(position.GetValue(), 1.0f);
    Mouse(window.Root(), vn::wnd::MouseEvent::Release, at);
    EXPECT_EQ(position.GetValue(), 0.0f);
    // With the latch the release no longer resets the value, and each full click toggles it.
    click->SetLatch(true);
    for (const float expected : {1.0f, 0.0f}) {
        Mouse(window.Root(), vn::wnd::MouseEvent::Press, at);
        Mouse(window.Root(), vn::wnd::MouseEvent::Release, at);
        EXPECT_EQ(position.GetValue(), expected);
    }
    // Both faces would sit at the same place on the same pin, so the first has to go before the
    // second is added.
    window.DeleteChild(click);

    CMyBmpCtrl3* step = AddImage2(u"step4");
    SetPosition(0.0f);
    // Four frames have three steps between them, so a click adds 1/3. After the last frame at 1.0
    // the next click wraps to 0.
    for (const float expected : {1.0f / 3, 2.0f / 3, 1.0f, 0.0f, 1.0f / 3}) {
        Mouse(window.Root(), vn::wnd::MouseEvent::Press, at);
        Mouse(window.Root(), vn::wnd::MouseEvent::Release, at);
        EXPECT_FLOAT_EQ(position.GetValue(), expected);
    }
    // The fifth click ends at 1/3, which is frame 1.
    EXPECT_EQ(step->GetPosition(), kSide);
    window.DeleteChild(step);

    // One frame: nothing to step to.
    AddImage2(u"single");
    // `last_frame` is 0 here, so a step of 1 / last_frame does not exist and the click has to
    // leave the value as it is.
    SetPosition(0.0f);
    Mouse(window.Root(), vn::wnd::MouseEvent::Press, at);
    Mouse(window.Root(), vn::wnd::MouseEvent::Release, at);
    EXPECT_EQ(position.GetValue(), 0.0f);
}

TEST_F(FilmStrip, DragSensitivityWithAndWithoutCtrl)
{
    struct Case {
        const char16_t* image;
        CSize by;
        bool ctrl;
        float change;
    };
    // The full range takes 200 pixels, or 1000 with Ctrl: 40 pixels up give 0.2 or 0.04. Motion
    // across the image's own axis is ignored, so (25, 20) on the vertical knob counts as 20 down,
    // -0.1, and (30, 90) on the horizontal one as 30 / 200 = 0.15.
    const Case cases[] = {
        {u"knob11", CSize(0, -40), false, 0.2f},      {u"knob11", CSize(0, -40), true, 0.04f},
        {u"knob11", CSize(25, 20), false, -0.1f},     {u"horizontal", CSize(30, 90), false, 0.15f},
        {u"horizontal", CSize(-30, 0), true, -0.03f},
    };
    for (const Case& c : cases) {
        CMyBmpCtrl3* face = AddImage2(c.image);
        // Starting in the middle leaves room both ways, so no case reaches the clamp.
        SetPosition(0.5f);
        Drag(window.Root(), kAt + CSize(5, 5), c.by, c.ctrl);
        EXPECT_NEAR(position.GetValue(), 0.5f + c.change, 1e-5) << CString(c.image).ToUtf8() << " ctrl " << c.ctrl;
        window.DeleteChild(face);
    }
    // Rotary: round the centre the angle counts (scaled by the distance from
    // the centre), straight up through the centre the vertical motion.
    struct Turn {
        CPoint from, to;
        bool ctrl;
        float change;
    };
    // Points are local to the 40 x 40 face. From (35, 20) to (35, 25) the angle goes from 0 to
    // atan(5 / 15) = 0.3217 rad clockwise, and the value rises by a tenth of that. Ctrl divides by
    // ten here, against five for the straight drags. The last turn is 10 pixels up through the
    // centre and gives 0.1, twice the rate of the vertical knob.
    const Turn turns[] = {
        {{35, 20}, {35, 25}, false, 0.03217f},
        {{35, 20}, {35, 25}, true, 0.003217f},
        {{20, 30}, {20, 20}, false, 0.1f},
    };
    for (const Turn& t : turns) {
        CMyBmpCtrl3* face = AddImage2(u"rotary");
        SetPosition(0.5f);
        // `from` is moved to window coordinates; the second argument is a distance and needs no
        // offset.
        Drag(window.Root(), kAt + CSize(t.from.x, t.from.y), CSize(t.to.x - t.from.x, t.to.y - t.from.y), t.ctrl);
        EXPECT_NEAR(position.GetValue(), 0.5f + t.change, 1e-4) << t.from.x << "," << t.from.y;
        window.DeleteChild(face);
    }
    // Dragging clamps at the ends.
    AddImage2(u"knob11");
    SetPosition(0.9f);
    // 0.9 + 100 / 200 would be 1.4. The clamp gives exactly 1, so the check needs no tolerance.
    Drag(window.Root(), kAt + CSize(5, 5), CSize(0, -100));
    EXPECT_EQ(position.GetValue(), 1.0f);
}

TEST_F(FilmStrip, ArrowKeysStepAndSpaceClicks)
{
    CMyBmpCtrl3* face = AddImage2(u"knob11");
    SetPosition(0.5f);
    // Injected keys go to the face that has the focus.
    face->SetFocus();
    // Up and Right add 0.01, Left takes it away: three steps up and one down make 0.52. The key
    // releases in between must not step again.
    for (const int vk : {vn::wnd::VK_UP, vn::wnd::VK_RIGHT, vn::wnd::VK_UP, vn::wnd::VK_LEFT}) {
        Key(window.Root(), vk, true);
        Key(window.Root(), vk, false);
    }
    EXPECT_NEAR(position.GetValue(), 0.52f, 1e-5);
    window.DeleteChild(face);

    face = AddImage2(u"click");
    face->SetFocus();
    // Space acts like the mouse button on a momentary face: 1 while held, 0 once released.
    Key(window.Root(), vn::wnd::VK_SPACE, true);
    EXPECT_EQ(position.GetValue(), 1.0f);
    Key(window.Root(), vn::wnd::VK_SPACE, false);
    EXPECT_EQ(position.GetValue(), 0.0f);
}

TEST_F(FilmStrip, MenuItemsAreNumberedFrom41301AndTheChoiceIsAPulse)
{
    CMyBmpCtrl3* face = AddImage2(u"knob11");
    face->GetPin(CMyBmpCtrl3::PN_MENU_ITEMS)->SetValueText(CString(u"Off=0,On=1"));
    GuiPinOut<int> selection;
    dynamic_cast<generic_control*>(face->GetPin(CMyBmpCtrl3::PN_MENU_SELECTION))->ConnectTo(&selection);
    std::vector<int> seen;
    // Keeps the whole sequence of values, because after a pulse the pin is back at 0 and reading
    // it would show nothing.
    struct Recorder : control_std<int, MetaData_none> {
        std::vector<int>* seen = nullptr;
        void OnValueChanged() override { seen->push_back(GetValue()); }
        void OnConnected() override {}
    } recorder;
    recorder.seen = &seen;
    recorder.ConnectTo(&selection);
    // Drops anything that connecting reported, so that just the menu choice is recorded.
    seen.clear();

    ContextMenuBuilder builder;
    face->AddContextMenuItems(&builder, 2, 2);
    std::vector<std::pair<int, std::u16string>> items;
    // The builder may hold entries for other targets as well, so the test keeps those that would
    // be sent to this face.
    for (const ContextMenuItem& item : builder.Items())
        if (item.target == face) items.emplace_back(static_cast<int>(item.id), item.text);
    const std::vector<std::pair<int, std::u16string>> expected = {{41301, u"Off"}, {41302, u"On"}};
    EXPECT_EQ(items, expected);
    // The number follows the place in the list and not the value: 41302 is the second item, "On",
    // whose value is 1. The pin goes to 1 and straight back to 0, so choosing the same item again
    // is a change again.
    face->OnContextMenuCommand(41302, 2, 2);
    EXPECT_EQ(seen, (std::vector<int>{1, 0}));
    // `selection` is a local and the window outlives it, so the face must go while its pin's
    // partner still exists.
    window.DeleteChild(face);
}

TEST_F(FilmStrip, WithoutAnImageAGreyPlaceholderWithFrameCountZero)
{
    auto* face = new CMyBmpCtrl3;
    // Starts at 7, so that the 0 expected below has to be written by the face.
    GuiPinOut<int> frames(7);
    window.AddOwnedChild(face);
    dynamic_cast<generic_control*>(face->GetPin(CMyBmpCtrl3::PN_FRAME_COUNT_IN))->ConnectTo(&frames);
    EXPECT_EQ(face->Measure(200, 150), CSize(20, 20));
    face->SetRect(CRect(kAt, CSize(20, 20)));
    face->Open();
    window.PaintAll();
    EXPECT_EQ(frames.GetValue(), 0);
    // The right and bottom edges show the frame colour; the small picture covers the top-left
    // part.
    EXPECT_EQ(window.PixelAt(kAt.x + 19, kAt.y + 10), vn::gdi::ColorToPixel(CMyBmpCtrl3::kPlaceholderFrame));
    EXPECT_EQ(window.PixelAt(kAt.x + 10, kAt.y + 19), vn::gdi::ColorToPixel(CMyBmpCtrl3::kPlaceholderFrame));
    // The picture at the top-left: its dark border, then the sky.
    EXPECT_EQ(window.PixelAt(kAt.x, kAt.y), 0x404040u);
    EXPECT_EQ(window.PixelAt(kAt.x + 3, kAt.y + 2), 0xB4D2F0u);
    // It takes no drag.
    Drag(window.Root(), kAt + CSize(5, 5), CSize(0, -40));
    // Read from the face itself, since its position pin is not connected in this test.
    EXPECT_EQ(face->GetValue(), 0.0f);
    // An image named later replaces it.
    face->GetPin(CMyBmpCtrl3::PN_FILENAME)->SetValueText(CString(u"step4"));
    // Setting the name is enough: the frame count goes out and the face shrinks from 20 x 20 to
    // the image's 10 x 10 without another Measure or SetRect from the test.
    EXPECT_EQ(frames.GetValue(), 4);
    EXPECT_EQ(face->GetRect().Size(), CSize(kSide, kSide));
    window.DeleteChild(face);
}

TEST_F(FilmStrip, Image2RunsItsOwnUpdateHandlerAndTellsTheOthersOnce)
{
    Listener<float> other;
    other.ConnectTo(&position);
    CMyBmpCtrl3* face = AddImage2(u"knob11");
    // Cleared after the face is connected and open, so that the count covers the drag alone.
    other.changes = 0;
    Drag(window.Root(), kAt + CSize(5, 5), CSize(0, -100));  // 0 -> 0.5
    EXPECT_FLOAT_EQ(position.GetValue(), 0.5f);
    // One Move makes one write. A second count would mean that the face's own update handler
    // passed the value on again, or that the release reported it too.
    EXPECT_EQ(other.changes, 1);
    EXPECT_EQ(face->GetPosition(), 5 * kSide) << "the face followed its own write";
    window.PaintPending();
    EXPECT_EQ(window.PixelAt(kAt.x + 4, kAt.y + 4), vn::gdi::ColorToPixel(FrameColour(5)));
}

// Stands apart from the fixture because it needs images with transparent pixels, and Strip makes
// opaque ones.
TEST(FilmStripHits, KnobPixelsThatAreFullyTransparentAreNoHit)
{
    // Declared before the window so that the images outlive the faces that use them.
    std::unique_ptr<SkinList> skins = vn::testkit::MakeSampleSkins();
    PanelWindow window(100, 100);
    window.SetSkin(skins->FindSkin(CString(u"default")));
    struct Case {
        const char16_t* image;
        CPoint at;
        bool hit;
    };
    const Case cases[] = {
        {u"knob", {6, 6}, true},   {u"knob", {0, 0}, false},  // a transparent corner
        {u"knob", {0, 6}, true},                              // the half-transparent edge
        {u"knob", {12, 6}, false}, {u"meter", {0, 8}, true}, {u"meter", {15, 8}, false},
    };
    for (const Case& c : cases) {
        auto* face = new CMyBmpCtrl3;
        window.AddOwnedChild(face);
        face->GetPin(CMyBmpCtrl3::PN_FILENAME)->SetValueText(CString(c.image));
        // With the face at the window's corner, local and window coordinates are the same.
        face->SetRect(CRect(CPoint(0, 0), face->Measure(100, 100)));
        face->Open();
        EXPECT_EQ(face->HitTestLocal(c.at), c.hit) << CString(c.image).ToUtf8() << " " << c.at.x << "," << c.at.y;
        window.DeleteChild(face);
    }
}

// The controls' face talks through its mapper and holds value x 100.
class RecordingMapper final : public control_mapper_bmc {
public:
    // Records what the face asks for and then hands the value back through `control_`, which is
    // how the face gets to follow its own drag. `control_` may still be null, hence the test.
    void SetValue(float value) override
    {
        values.push_back(value);
        if (control_) control_->SetValue(value);
    }
    // A fixed starting value: the face asks for it on opening and shows frame 5 of "knob11".
    float GetValue() override { return 0.5f; }
    std::vector<float> values;
};

TEST_F(FilmStrip, ControlFaceDragsAndClicksThroughItsMapper)
{
    struct Case {
        const char16_t* image;
        CSize by;
        bool ctrl;
        float expected;
    };
    // The same rates as for "Image2", starting from the mapper's 0.5: 40 / 200 gives 0.7, with
    // Ctrl 40 / 1000 gives 0.54, and 20 pixels to the left give 0.4.
    const Case cases[] = {
        {u"knob11", CSize(0, -40), false, 0.7f},
        {u"knob11", CSize(0, -40), true, 0.54f},
        {u"horizontal", CSize(-20, 0), false, 0.4f},
    };
    for (const Case& c : cases) {
        auto mapper = std::make_unique<RecordingMapper>();
        // The face takes over the mapper, so this plain pointer is good until DeleteChild and must
        // not be used after it.
        RecordingMapper* m = mapper.get();
        auto* face = new CMyBmpCtrl(CString(c.image), std::move(mapper));
        window.AddOwnedChild(face);
        face->SetRect(CRect(kAt, face->Measure(200, 150)));
        face->Open();
        EXPECT_EQ(face->GetPosition(), 5 * kSide) << "the mapper's value at open";
        Drag(window.Root(), kAt + CSize(5, 5), c.by, c.ctrl);
        // Stops the test here, because back() on an empty vector is undefined.
        ASSERT_FALSE(m->values.empty());
        EXPECT_NEAR(m->values.back(), c.expected, 1e-5) << CString(c.image).ToUtf8();
        window.DeleteChild(face);
    }
    // A face without an image stays closed.
    CMyBmpCtrl* missing = new CMyBmpCtrl(CString(u"nowhere"), std::make_unique<RecordingMapper>());
    window.AddOwnedChild(missing);
    missing->Open();
    EXPECT_FALSE(missing->IsOpen());
    // It still measures 20 x 20, the same as an "Image2" without an image.
    EXPECT_EQ(missing->Measure(200, 150), CSize(20, 20));
}

TEST_F(FilmStrip, ControlFacePositionsFromTheHundredfoldValue)
{
    struct Case {
        const char16_t* image;
        float value;
        int position;
    };
    // The same positions as for "Image2" although the value is kept as 0..100: 0.55 is held as 55,
    // becomes 5.5 steps and rounds to frame 6. The bar graph truncates instead of rounding.
    const Case cases[] = {
        {u"knob11", 0.5f, 5 * kSide}, {u"knob11", 0.55f, 6 * kSide}, {u"vslider", 0.0f, 90}, {u"vslider", 1.0f, 10},
        {u"hslider", 0.25f, 30},      {u"bars", 1.0f, 51},           {u"bars", 0.5f, 21},  // (4 + 1) x 0.5 truncated:
                                                                                           // two segments
    };
    for (const Case& c : cases) {
        // Works without a mapper too; the value then comes from SetValue alone.
        auto* face = new CMyBmpCtrl(CString(c.image), nullptr);
        window.AddOwnedChild(face);
        face->SetRect(CRect(kAt, face->Measure(200, 150)));
        face->Open();
        face->SetValue(c.value);
        EXPECT_EQ(face->GetPosition(), c.position) << CString(c.image).ToUtf8() << " " << c.value;
        window.DeleteChild(face);
    }
}

}  // namespace
