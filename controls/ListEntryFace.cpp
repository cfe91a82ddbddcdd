// The faces of "List Entry" by "Appearance": a combo box, LED stacks with
// a step button (with or without labels), a selector, a button stack, a
// rotary switch (with or without labels) and an up/down selector. The
// buttons and LEDs drive the control through value mappers on its
// generic_parameter; the combo box and the labels' menus are bound to the
// control's patch parameter through the automator above the face.
#include <memory>

#include "controls/Ctl_Combo.h"
#include "controls/PatchParameterFace.h"
#include "controls/RotarySwitchLayout.h"
#include "controls/ui_text_entry3.h"
#include "document/EnumList.h"
#include "gui/CGroup.h"
#include "gui/CMyBmpCtrl.h"
#include "gui/CMyComboBox3.h"
#include "gui/CMyTextLabel.h"
#include "gui/GroupLoose.h"
#include "gui/MultiLine.h"
#include "gui/SkinFontInfo.h"
#include "gui/SkinList.h"
#include "gui/VisualFlags.h"
#include "gui/control_mapper_bmc.h"

namespace {

constexpr const char16_t* kComboStyle = u"control_edit";
constexpr const char16_t* kSelectorStyle = u"selector_text";
constexpr const char16_t* kSwitchLabelStyle = u"switch_label";
constexpr const char16_t* kStepButton = u"button_sm";
constexpr const char16_t* kLed = u"led";
constexpr const char16_t* kArrowLeft = u"arrow_left";
constexpr const char16_t* kArrowRight = u"arrow_right";
constexpr const char16_t* kRotaryKnob = u"switch_rotary";
constexpr int kStepTabOrder = 1;
// Where a leader line starts on the knob: this share of its width.
constexpr double kKnobRadiusShare = 0.4;

// A film strip driven by a mapper of the mode (entry: the decimal value of
// the entry it stands for).
CMyBmpCtrl* MakeStrip(Ctl_Combo& control, const char16_t* image, int mode, const CString& entry = CString())
{
    // The strip owns its mapper, but the mapper works on the control through a plain pointer, so
    // the control must outlive the strip.
    auto* strip = new CMyBmpCtrl(CString(image), std::make_unique<control_mapper_bmc_enum>(&control, mode, entry));
    strip->SetFlag(VOF_OWNED, true);
    return strip;
}

CMyBmpCtrl* MakeStepButton(Ctl_Combo& control, const char16_t* image, int mode)
{
    // No entry is passed, because a step is taken from the current value and stands for no fixed
    // entry.
    CMyBmpCtrl* button = MakeStrip(control, image, mode);
    button->SetTabOrder(kStepTabOrder);
    return button;
}

CString DecimalText(int value)
{
    CString text;
    text.Format(u"%d", value);
    return text;
}

// A transparent label showing the control's display text.
CMyTextLabel* MakeValueLabel(Ctl_Combo& control)
{
    auto* label = new CMyTextLabel(CString(), CRect(), true);
    label->SetFontStyle(CString(kSelectorStyle));
    label->SetFlag(VOF_FILL_X | VOF_OWNED, true);
    label->SetParameter(&control);
    return label;
}

CGroup* MakeGrid(std::uint32_t flags)
{
    // The grid has no parent yet: the caller must add it to a group or stack, or nothing will own
    // it.
    auto* grid = new CGroup;
    grid->SetFlag(flags | VOF_OWNED, true);
    return grid;
}

void BuildComboBox(Ctl_Combo& control, CVisualOb& face, CGroupStack& stack, const CString& hint)
{
    stack.SetFlag(VOF_FILL_X, true);
    face.SetFlag(VOF_FILL_X | VOF_SIZABLE_X, true);
    auto* combo = new CMyComboBox3;
    combo->StyleName().SetValueText(CString(kComboStyle));
    combo->SetFlag(VOF_FILL_X | VOF_SIZABLE_X, true);
    // The combo box has to be in the tree before the binding below, which looks for the automator
    // above the face.
    stack.AddOwnedChild(combo);
    combo->Hint().SetValueText(hint);
    // The combo box gets no mapper: its value, its list and its menu all pass through the patch
    // parameter.
    BindFaceToPatchParameter(control, stack, *combo,
                             {{CMyComboBox3::PN_VALUE, FT_VALUE},
                              {CMyComboBox3::PN_LIST_OF_VALUES, FT_ENUM_LIST},
                              {CMyComboBox3::PN_MENU_ITEMS, FT_MENU_ITEMS},
                              {CMyComboBox3::PN_MENU_SELECTION, FT_MENU_SELECTION}});
}

// 1, 2 and 4: one LED (or button) per entry, labelled in 2 and 4; the LED
// stacks get a step button beside them.
void BuildStack(Ctl_Combo& control, CGroupStack& stack, int appearance, const CString& hint)
{
    const bool buttons = appearance == Ctl_Combo::kButtonStack;
    // The caller passes only the three stack appearances, so everything but the plain LED stack
    // has labels.
    const bool labelled = appearance != Ctl_Combo::kLedStack;
    CGroup* grid = MakeGrid(VOF_FILL_Y);
    it_enum_list entries(control.GetEnumList());
    int row = 0;
    for (entries.First(); !entries.IsDone(); entries.Next(), ++row) {
        const enum_entry& entry = *entries.Current();
        // The mapper is tied to the entry's value, not to its row: a list with the values 0, 5 and
        // 9 fills rows 0, 1 and 2, and the strip in row 1 stands for 5.
        CMyBmpCtrl* strip = MakeStrip(control, buttons ? kStepButton : kLed, control_mapper_bmc_enum::kModeEntry,
                                      DecimalText(entry.value));
        // Buttons take the press themselves and latch, while LEDs only show which entry is current
        // and leave the change to the step button.
        if (buttons)
            strip->SetLatch(true);
        else
            strip->SetFlag(VOF_READ_ONLY, true);
        // The tab order follows the entries' values too, so it can differ from the order of the
        // rows.
        strip->SetTabOrder(entry.value);
        grid->AddItem(strip, row, 0);
        if (!labelled) continue;
        auto* label = new ui_text_entry3;
        label->SetFrameless(true);
        // The label holds the entry's own text and is not bound to the control's value; only its
        // menu is bound, further down.
        label->Text().SetValueText(entry.text);
        label->Style().SetValueText(CString(kSelectorStyle));
        label->Hint().SetValueText(hint);
        label->SetFlag(VOF_FILL_Y | VOF_OWNED, true);
        grid->AddItem(label, row, 1);
    }
    // Each button selects its own entry, so a button stack needs no step button. The read-only
    // LEDs get one in column 0 of an outer grid, with the LED grid beside it in column 1.
    if (buttons) {
        stack.AddOwnedChild(grid);
    } else {
        CGroup* outer = MakeGrid(VOF_FILL_Y);
        outer->AddItem(MakeStepButton(control, kStepButton, control_mapper_bmc_enum::kModeNext), 0, 0);
        outer->AddItem(grid, 0, 1);
        stack.AddOwnedChild(outer);
    }
    if (!labelled) return;
    // The labels' menus are the parameter's, once they are in the tree.
    auto it = grid->NewChildIterator();
    for (it->First(); !it->IsDone(); it->Next()) {
        // The grid holds strips and labels alike, and the cast picks out the labels.
        if (auto* label = dynamic_cast<ui_text_entry3*>(it->Current()))
            BindFaceToPatchParameter(
                control, stack, *label,
                {{SubControl::PN_MENU_ITEMS, FT_MENU_ITEMS}, {SubControl::PN_MENU_SELECTION, FT_MENU_SELECTION}});
    }
}

void BuildSelector(Ctl_Combo& control, CVisualOb& face, CGroupStack& stack)
{
    stack.SetFlag(VOF_FILL_X, true);
    face.SetFlag(VOF_FILL_X | VOF_SIZABLE_X, true);
    CGroup* grid = MakeGrid(VOF_FILL_X);
    // This face has one button, which only steps forward; the up/down face has one for each
    // direction.
    grid->AddItem(MakeStepButton(control, kStepButton, control_mapper_bmc_enum::kModeNext), 0, 0);
    grid->AddItem(MakeValueLabel(control), 0, 1);
    stack.AddOwnedChild(grid);
}

void BuildUpDown(Ctl_Combo& control, CVisualOb& face, CGroupStack& stack)
{
    CMyTextLabel* label = MakeValueLabel(control);
    label->SetFlag(VOF_SIZABLE_X, true);
    CMyBmpCtrl* down = MakeStepButton(control, kArrowLeft, control_mapper_bmc_enum::kModePrevious);
    CMyBmpCtrl* up = MakeStepButton(control, kArrowRight, control_mapper_bmc_enum::kModeNext);
    CGroup* grid = MakeGrid(VOF_FILL_X);
    // Both arrows stand to the left of the text, so a change in the text's width does not move
    // them.
    grid->AddItem(down, 0, 0);
    grid->AddItem(up, 0, 1);
    grid->AddItem(label, 0, 2);
    stack.AddOwnedChild(grid);
    stack.SetFlag(VOF_FILL_X | VOF_SIZABLE_X, true);
    face.SetFlag(VOF_FILL_X | VOF_SIZABLE_X, true);
}

// 5 and 6: the knob, and for 5 the entries around it with leader lines.
void BuildRotary(Ctl_Combo& control, CGroupStack& stack, bool labelled)
{
    SkinInfo* skin = stack.GetSkin();
    // Without a skin the default font info supplies the size for the layout and the colour of the
    // leader lines.
    const SkinFontInfo& style = skin ? skin->GetFontInfo(CString(kSwitchLabelStyle)) : DefaultSkinFontInfo();
    // The list is kept in a local so that it lives as long as the iterator that walks it.
    const CString list = control.GetEnumList();
    it_enum_list entries(list);
    // The number of entries is needed before the first label is made, because the layout depends
    // on it; the loop below starts again with First.
    const int n = entries.Count();
    const RotarySwitchLayout layout = LayoutRotarySwitch(static_cast<float>(style.size), n);
    CMyBmpCtrl* knob = MakeStrip(control, kRotaryKnob, control_mapper_bmc_enum::kModeRotary);
    knob->SetTabOrder(kStepTabOrder);
    // The knob's mapping and the places of the labels come from the same layout, so both must keep
    // using this one object for the knob to point at its entries.
    knob->SetKnobMapping(n, static_cast<float>(layout.KnobOffset()), static_cast<float>(layout.KnobScale()));
    // The form without text still needs the layout above, since the knob's mapping depends on the
    // number of entries.
    if (!labelled) {
        stack.AddOwnedChild(knob);
        return;
    }
    auto* loose = new GroupLoose;
    loose->SetFlag(VOF_FILL_X | VOF_FILL_Y, true);
    stack.AddOwnedChild(loose);
    loose->AddOwnedChild(knob);
    const CSize knob_size = knob->Measure(0, 0);
    // The knob is centred on the origin, because PlaceRotaryEntry is given no centre and places
    // the entries around that point. A knob of 40 x 40 gets a rectangle from -20 to 20 both ways.
    knob->SetRect(CRect(-knob_size.cx / 2, -knob_size.cy / 2, knob_size.cx / 2, knob_size.cy / 2));
    // For a knob 40 wide the leader lines start 16 pixels from the centre, inside its edge.
    const double knob_radius = kKnobRadiusShare * knob_size.cx;
    const auto line_colour = static_cast<vn::gdi::COLORREF>(style.colour);
    // i is the entry's position in the list and picks its place around the knob; the entry's value
    // plays no part in it.
    int i = 0;
    for (entries.First(); !entries.IsDone(); entries.Next(), ++i) {
        auto* label = new CMyTextLabel(entries.Current()->text, CRect(), true);
        label->SetFontStyle(CString(kSwitchLabelStyle));
        label->SetFlag(VOF_FILL_Y, true);
        loose->AddOwnedChild(label);
        // The place depends on the label's size, so the text and the font style must be set before
        // it is measured.
        const CSize label_size = label->Measure(0, 0);
        const RotaryEntryPlace place = PlaceRotaryEntry(layout, i, knob_radius, label_size.cx, label_size.cy);
        auto* line = new MultiLine;
        line->SetColor(line_colour);
        for (size_t k = 0; k < place.line.size(); ++k) {
            // The first point only sets the start of the line; each later one adds a segment.
            if (k == 0)
                line->MoveTo(place.line[k].x, place.line[k].y);
            else
                line->LineTo(place.line[k].x, place.line[k].y);
        }
        loose->AddOwnedChild(line);
        label->SetRect(CRect(CPoint(place.label.x, place.label.y), label_size));
    }
    // Children placed around the origin have negative coordinates, as the knob itself does. The
    // shift has to wait until the last label and line are in place, or later ones would be out of
    // step with the rest.
    loose->MoveChildrenToOrigin();
}

}  // namespace

void Ctl_Combo::CreatePanelObject(CVisualOb* face, GuiPinOwnerMap*)
{
    if (!face) return;
    // The list is published before a face is built, as the combo box binds to the parameter's list
    // field.
    PublishItemList();
    auto* stack = new CGroupStack;
    stack->SetSpacing(0, 0);
    stack->SetFlag(VOF_OWNED | VOF_PARENT_TOOLTIP, true);
    // The stack joins the face before a builder runs, because the builders ask it for its skin and
    // bind through what lies above it.
    face->AddOwnedChild(stack);
    const int appearance = GetAppearance();
    // All appearances start with a stack that is sizable across; the combo box, selector and
    // up/down builders add VOF_FILL_X to it.
    stack->SetFlag(VOF_SIZABLE_X, true);
    CString hint;
    GetHint(hint);
    switch (appearance) {
    case kComboBox:
        BuildComboBox(*this, *face, *stack, hint);
        break;
    case kLedStack:
    case kLabeledLedStack:
    case kButtonStack:
        BuildStack(*this, *stack, appearance, hint);
        break;
    case kSelector:
        BuildSelector(*this, *face, *stack);
        break;
    case kRotarySwitch:
    case kRotaryNoText:
        // Both rotary forms share a builder, and this flag alone decides whether the entries are
        // drawn around the knob.
        BuildRotary(*this, *stack, appearance == kRotarySwitch);
        break;
    case kUpDownSelect:
        BuildUpDown(*this, *face, *stack);
        break;
    // An unknown appearance leaves an empty stack in the face.
    default:
        break;
    }
}
