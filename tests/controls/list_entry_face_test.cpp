// The faces of "List Entry" in a container's panel, headless: what each
// "Appearance" builds from the list of the input its "Choice" feeds, the
// step buttons and entry buttons pressed by the mouse moving the value and
// its patch parameter, and the face following program changes and the
// host.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "controls/Ctl_Combo.h"
#include "controls/RotarySwitchLayout.h"
#include "controls/ui_text_entry3.h"
#include "gui/CAnimBitmap.h"
#include "gui/CMyBmpCtrl.h"
#include "gui/CMyComboBox3.h"
#include "gui/CMyTextLabel.h"
#include "gui/ContainerPanelBuilder.h"
#include "gui/GroupLoose.h"
#include "gui/MultiLine.h"
#include "gui/SkinFontInfo.h"
#include "gui/SkinList.h"
#include "gui/VisualFlags.h"
#include "gui/control_frame_grab.h"
#include "parameters/PatchParameter_base.h"
#include "platform/wnd/Input.h"
#include "platform/wnd/Messaging.h"
#include "platform/wnd/ModalServices.h"
#include "testkit/PanelRig.h"
#include "tests/controls/ControlRig.h"

using namespace controls_test;
using vn::testkit::PanelWindow;
using vn::testkit::PinNamed;

namespace {

// The window is 320 x 240, and Show stretches each panel view it opens to the same rectangle, so
// the face is not clipped by a smaller view.
constexpr int kWidth = 320;
constexpr int kHeight = 240;
// Used twice: as the size of the "switch_label" style in the skin and as the input of the layout
// the last test computes for itself. The two must agree or the expected label positions drift from
// the built ones.
constexpr int kSwitchLabelSize = 12;

// Two frames of one colour each, 8 x 8.
void AddStrip(SkinInfo& skin, const char16_t* name, int mouse_response)
{
    // The frames are stacked downwards, so the bitmap is 8 x 16: rows 0 to 7 are the dark frame 0
    // and rows 8 to 15 the green frame 1.
    constexpr int kSide = 8;
    SkinPixels pixels;
    pixels.width = kSide;
    pixels.height = 2 * kSide;
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < kSide; ++x)
            pixels.colour.push_back(
                vn::gdi::ColorToPixel(y < kSide ? vn::gdi::RGB(20, 20, 20) : vn::gdi::RGB(0, 220, 0)));
    // last_frame is a zero-based index, so 1 means two frames. The frame size has to match the
    // pixel layout above, or the second frame would be cut from the wrong rows.
    AnimSettings settings;
    settings.frame_width = kSide;
    settings.frame_height = kSide;
    settings.last_frame = 1;
    settings.mouse_response = mouse_response;
    auto* image = new CAnimBitmap(CString(name), kSkinColourImage);
    image->SetPixels(std::move(pixels));
    image->SetSettings(settings);
    skin.AddImage(image);
}

// "List Entry" wired to an input whose list is "Sine,Saw,Square", in a
// panel whose skin has the face's images and styles.
struct ListFace : ControlRig {
    // The order matters: global GUI state is cleared first, the skin is complete before it joins
    // the list, and the module is wired before any Show, because the face takes its entries from
    // the connected input.
    ListFace()
    {
        vn::testkit::ResetGuiState();
        vn::wnd::Headless().Reset();
        InstallContainerPanelBuilder();
        GetSkinList().Clear();
        auto skin = std::make_unique<SkinInfo>(CString(u"default"), 0, nullptr);
        // The step button and both arrows take clicks, while the LED below gets kMouseNone. The
        // first test relies on that difference when it expects the read-only flag on the LEDs
        // alone.
        for (const char16_t* name : {u"button_sm", u"arrow_left", u"arrow_right"}) AddStrip(*skin, name, kMouseClick);
        AddStrip(*skin, u"led", kMouseNone);
        AddStrip(*skin, u"switch_rotary", kMouseRotary);
        skin->AddStyle(std::make_unique<SkinFontInfo>(CString(u"switch_label"), CString(u"DejaVu Sans"),
                                                      kSwitchLabelSize, vn::gdi::RGB(200, 30, 30)));
        GetSkinList().Add(std::move(skin));
        window.SetFlag(VOF_NO_SCROLL_DECORATOR, true);
        list = Add<Ctl_Combo>(u"List Entry", u"Wave");
        CUG* osc = b.AddModule(patch, CString(u"Test Osc"), CString(u"Osc"));
        // The list "Sine,Saw,Square" comes from the "Mode" input at the far end of this wire;
        // nothing here sets the entries on the list module itself.
        b.Connect(patch, PinNamed(list, CString(u"Choice")), PinNamed(osc, CString(u"Mode")));
        list->SetRect(CVisualOb::kPanelView, DocRect{10, 10, 200, 200});
    }
    // The body runs while the window, the patch and the skin are all still alive. Widgets go
    // first, since they show images of the skin, and the skin list is emptied last.
    ~ListFace()
    {
        window.CloseChildren();
        window.DeleteOwnedChildren();
        vn::testkit::ResetGuiState();
        GetSkinList().Clear();
    }
    // Builds the face afresh for one appearance. The pin is set before CreatePanelView because the
    // choice of widgets is made while the view is built. Old children are deleted first, so
    // pointers got from Parts before a second Show would dangle.
    void Show(int appearance)
    {
        CString setting;
        setting.Format(u"%d", appearance);
        PinNamed(list, CString(u"Appearance"))->SetDefault(setting);
        window.CloseChildren();
        window.DeleteOwnedChildren();
        patch->CreatePanelView(&window);
        auto it = window.NewChildIterator();
        // Sizes are given before OpenChildren, so the view opens with its final rectangle instead
        // of being resized afterwards.
        for (it->First(); !it->IsDone(); it->Next()) it->Current()->SetRect(CRect(0, 0, kWidth, kHeight));
        window.OpenChildren();
        // Messages posted while opening are handled before the paint, so the tests see a settled
        // face.
        vn::wnd::RunUntilIdle();
        window.PaintAll();
    }
    // Collects the widgets of type T that belong to this module's face, in tree order. The
    // pointers are borrowed from the window and must not be deleted.
    template <class T>
    std::vector<T*> Parts()
    {
        return FaceParts<T>(&window, list);
    }
    // Names the film strips in tree order. A strip without an image gives "?", which makes a
    // comparison fail with a readable difference instead of dereferencing null.
    std::vector<std::u16string> Images()
    {
        std::vector<std::u16string> names;
        for (CMyBmpCtrl* strip : Parts<CMyBmpCtrl>())
            names.emplace_back(strip->GetImage() ? strip->GetImage()->GetName().view() : u"?");
        return names;
    }
    // Sends a whole click through the window's input path rather than calling the widget, so hit
    // testing is covered too. The clock moves on by 1000 first, so repeated clicks do not share
    // one time.
    void Click(CVisualOb* object)
    {
        clock.Advance(1000);
        // Injected events go to the root window, so the point is the widget's centre in window
        // coordinates, not in those of its parent.
        const CPoint at = object->GetRectInWindow().CenterPoint();
        for (const auto kind : {vn::wnd::MouseEvent::Move, vn::wnd::MouseEvent::Press, vn::wnd::MouseEvent::Release}) {
            vn::wnd::MouseEvent e;
            e.kind = kind;
            e.point = at;
            vn::wnd::InjectMouse(window.Root(), e);
        }
        vn::wnd::RunUntilIdle();
    }
    int Value() { return list->GetEnumValue(-1); }
    PatchParameter_base* Parameter() { return ParameterOf(list); }

    Ctl_Combo* list = nullptr;
    PanelWindow window{kWidth, kHeight};
    vn::testkit::ScopedGuiClock clock{10000};
};

// Reads text entries through their value object; the overload below reads painted labels directly.
// Both keep the order they are given, so results can be compared with the entry list.
std::vector<std::u16string> LabelTexts(const std::vector<ui_text_entry3*>& labels)
{
    std::vector<std::u16string> texts;
    for (ui_text_entry3* label : labels) texts.emplace_back(label->Text().GetValue().view());
    return texts;
}

std::vector<std::u16string> LabelTexts(const std::vector<CMyTextLabel*>& labels)
{
    std::vector<std::u16string> texts;
    for (CMyTextLabel* label : labels) texts.emplace_back(label->GetText().view());
    return texts;
}

using Names = std::vector<std::u16string>;

// The value patch memory holds for the current program.
int ParameterValue(const PatchParameter_base& parameter)
{
    int32_t size = 0;
    void* data = parameter.GetFieldRaw(FT_VALUE, 0, -1, size);
    // No entry has the index -999, so absent data or a field of another size fails the caller's
    // comparison instead of passing for a value.
    int32_t value = -999;
    if (data && size == static_cast<int32_t>(sizeof value)) std::memcpy(&value, data, sizeof value);
    // The caller owns the returned buffer and releases it with free, after the copy. A null
    // pointer is harmless here.
    std::free(data);
    return value;
}

}  // namespace

// Runs a table of appearances and counts or names the parts each one builds. The number 8 at the
// end has no named appearance here and is expected to build nothing besides the title.
TEST(ListEntryFace, EachAppearanceBuildsItsWidgetsFromTheWiredList)
{
    const Names entries = {u"Sine", u"Saw", u"Square"};
    const struct {
        int appearance;
        int combos;
        Names images;      // the film strips, in tree order
        Names sub_labels;  // frameless text entries
        Names labels;      // painted labels
        int lines;
    } cases[] = {
        {Ctl_Combo::kComboBox, 1, {}, {}, {}, 0},
        {Ctl_Combo::kLedStack, 0, {u"button_sm", u"led", u"led", u"led"}, {}, {}, 0},
        {Ctl_Combo::kLabeledLedStack, 0, {u"button_sm", u"led", u"led", u"led"}, entries, {}, 0},
        {Ctl_Combo::kSelector, 0, {u"button_sm"}, {}, {u"Sine"}, 0},
        {Ctl_Combo::kButtonStack, 0, {u"button_sm", u"button_sm", u"button_sm"}, entries, {}, 0},
        {Ctl_Combo::kRotarySwitch, 0, {u"switch_rotary"}, {}, entries, 3},
        {Ctl_Combo::kRotaryNoText, 0, {u"switch_rotary"}, {}, {}, 0},
        {Ctl_Combo::kUpDownSelect, 0, {u"arrow_left", u"arrow_right"}, {}, {u"Sine"}, 0},
        {8, 0, {}, {}, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "appearance " << c.appearance);
        // A new rig for each case keeps widgets and values of one appearance out of the counts for
        // the next.
        ListFace face;
        face.Show(c.appearance);
        const auto combos = face.Parts<CMyComboBox3>();
        // Stops the test on a wrong count, because combos[0] is read further down.
        ASSERT_EQ(static_cast<int>(combos.size()), c.combos);
        EXPECT_EQ(face.Images(), c.images);
        const auto sub_labels = face.Parts<ui_text_entry3>();
        EXPECT_EQ(LabelTexts(sub_labels), c.sub_labels);
        for (ui_text_entry3* label : sub_labels) {
            EXPECT_TRUE(label->IsFrameless());
            EXPECT_FALSE(label->RespondsToMouse());
        }
        // The title is a painted label of its own, above the face.
        std::vector<CMyTextLabel*> labels = face.Parts<CMyTextLabel>();
        // Drops the title by its text and keeps the rest in order. This works as long as no entry
        // is itself called "Wave".
        labels.erase(std::remove_if(labels.begin(), labels.end(),
                                    [](CMyTextLabel* l) { return l->GetText() == CString(u"Wave"); }),
                     labels.end());
        EXPECT_EQ(LabelTexts(labels), c.labels);
        EXPECT_EQ(static_cast<int>(face.Parts<MultiLine>().size()), c.lines);
        // Comparing the two booleans checks both directions: an LED must be read-only, and any
        // other strip must not be.
        for (CMyBmpCtrl* strip : face.Parts<CMyBmpCtrl>())
            EXPECT_EQ(strip->TestFlag(VOF_READ_ONLY), strip->GetImage()->GetName() == CString(u"led"));
        if (!combos.empty()) {
            // Bound to the patch parameter: its list and its value.
            EXPECT_EQ(combos[0]->GetCount(), 3);
            EXPECT_EQ(combos[0]->GetCurSel(), 0);
        }
    }
}

TEST(ListEntryFace, StepAndEntryButtonsPressedByTheMouseMoveTheValueAndItsParameter)
{
    const struct {
        int appearance;
        // An index into the strips in tree order. For kLedStack, 0 is the step button and 1 to 3
        // are the LEDs, so 3 presses the last LED.
        int button;               // which film strip is pressed
        // With three entries, stepping on goes 0, 1, 2, 0 and stepping back goes 0, 2, 1, 0. An
        // entry button gives its own index however often it is pressed.
        std::vector<int> values;  // after each press, from 0
    } cases[] = {
        {Ctl_Combo::kSelector, 0, {1, 2, 0}},      // steps on and wraps to the first
        {Ctl_Combo::kUpDownSelect, 0, {2, 1, 0}},  // back, from the first to the last
        {Ctl_Combo::kUpDownSelect, 1, {1, 2, 0}},
        {Ctl_Combo::kLedStack, 0, {1, 2, 0}},     // the step button beside the LEDs
        {Ctl_Combo::kLedStack, 3, {0, 0, 0}},     // an LED only shows
        {Ctl_Combo::kButtonStack, 2, {2, 2, 2}},  // the entry's own value
        {Ctl_Combo::kButtonStack, 1, {1, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "appearance " << c.appearance << " button " << c.button);
        ListFace face;
        face.Show(c.appearance);
        PatchParameter_base* parameter = face.Parameter();
        ASSERT_NE(parameter, nullptr);
        // Collected once and reused for all presses, so the test also depends on a value change
        // updating the existing widgets rather than rebuilding them.
        const std::vector<CMyBmpCtrl*> strips = face.Parts<CMyBmpCtrl>();
        ASSERT_GT(strips.size(), static_cast<size_t>(c.button));
        for (const int expected : c.values) {
            face.Click(strips[static_cast<size_t>(c.button)]);
            // The module's value and the copy in patch memory are checked separately, since a
            // press has to reach both.
            EXPECT_EQ(face.Value(), expected);
            EXPECT_EQ(ParameterValue(*parameter), expected);
        }
        // The labels show the chosen entry.
        for (CMyTextLabel* label : face.Parts<CMyTextLabel>()) {
            // Matters for the selector and up/down faces, whose painted label names the current
            // entry. The stacks have just the title, which is skipped.
            if (label->GetText() != CString(u"Wave")) EXPECT_EQ(label->GetText(), face.list->GetDisplayText());
        }
    }
}

TEST(ListEntryFace, ProgramChangesAndTheHostMoveTheFace)
{
    ListFace face;
    face.Show(Ctl_Combo::kLabeledLedStack);
    PatchParameter_base* parameter = face.Parameter();
    ASSERT_NE(parameter, nullptr);
    // Writes entry 2 while program 3 is current, then returns to program 0, which keeps its
    // initial 0. The two programs now differ, so a later switch has something to show.
    face.Patches().SetCurrentPatch(3);
    face.list->SetValueText(CString(u"2"));
    face.Patches().SetCurrentPatch(0);
    std::vector<CMyBmpCtrl*> strips = face.Parts<CMyBmpCtrl>();
    ASSERT_EQ(strips.size(), 4u);  // the step button, then one LED per entry
    // Skips strip 0, the step button, and returns one number per LED: 1 for lit, 0 for dark. Entry
    // 2 therefore reads as 0, 0, 1.
    auto lit = [&] {
        std::vector<float> values;
        for (size_t i = 1; i < strips.size(); ++i) values.push_back(strips[i]->GetValue());
        return values;
    };
    EXPECT_EQ(lit(), (std::vector<float>{1, 0, 0}));
    face.Patches().SetCurrentPatch(3);
    EXPECT_EQ(lit(), (std::vector<float>{0, 0, 1}));
    // The host's 0..1 over the list.
    parameter->SetNormalized(0.5f);
    // Halfway over three entries is the middle one, index 1. Program 3 is still current, so this
    // replaces its 2.
    EXPECT_EQ(face.Value(), 1);
    EXPECT_EQ(lit(), (std::vector<float>{0, 1, 0}));
}

TEST(ListEntryFace, TheRotarySwitchPutsItsLabelsAroundTheKnob)
{
    ListFace face;
    face.Show(Ctl_Combo::kRotarySwitch);
    const std::vector<CMyBmpCtrl*> knobs = face.Parts<CMyBmpCtrl>();
    ASSERT_EQ(knobs.size(), 1u);
    const std::vector<GroupLoose*> groups = face.Parts<GroupLoose>();
    ASSERT_EQ(groups.size(), 1u);
    std::vector<CMyTextLabel*> labels = face.Parts<CMyTextLabel>();
    // Relies on the title being first in tree order. If an entry label came first, it would be
    // removed instead and each comparison below would be off.
    labels.erase(labels.begin());  // the title
    ASSERT_EQ(labels.size(), 3u);
    // Where the layout puts them, relative to the knob's centre.
    const RotarySwitchLayout layout = LayoutRotarySwitch(static_cast<float>(kSwitchLabelSize), 3);
    const CRect knob = knobs[0]->GetRect();
    // Knob and labels are compared through GetRect without conversion, so they have to share one
    // coordinate space.
    const CPoint centre(knob.left + knob.Width() / 2, knob.top + knob.Height() / 2);
    for (int i = 0; i < 3; ++i) {
        const CSize size = labels[static_cast<size_t>(i)]->GetRect().Size();
        // The radius is 0.4 of the knob's width, for example 20 for a knob 50 wide. The label's
        // own size is passed in because the result is compared with its top-left corner.
        const RotaryEntryPlace place = PlaceRotaryEntry(layout, i, 0.4 * knob.Width(), size.cx, size.cy);
        EXPECT_EQ(labels[static_cast<size_t>(i)]->GetRect().TopLeft(), centre + CPoint(place.label.x, place.label.y))
            << i;
    }
    // Turning the knob to the end of its sweep chooses the last entry.
    face.Parameter()->SetNormalized(1.0f);
    // The top of the host's range must give index 2, the last of three, and not run past the list.
    EXPECT_EQ(face.Value(), 2);
}
