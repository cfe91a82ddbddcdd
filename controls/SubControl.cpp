/*
 * Gives a text sub-control its pins, size, drawing and context menu. The constructor binds the
 * pins, and those registered with a repaint delegate redraw the control when they change. Measure
 * and Draw both take the style from FontStyle and the margin from Inset, so the text area agrees
 * between them. Menu entries come from the menu items pin, and a chosen one goes back out through
 * the menu selection pin.
 */
#include "controls/SubControl.h"

#include "document/EnumList.h"
#include "gui/ContextMenuBuilder.h"
#include "gui/SkinFontInfo.h"
#include "gui/SkinFontSelector.h"
#include "gui/VisualFlags.h"
#include "gui/VisualIterators.h"
#include "gui/WidgetSupport.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiRecords.h"
#include "platform/gdi/SystemColors.h"

namespace {

// Bit 0x80 carries no behaviour; the sub-controls set it with the others.
constexpr std::uint32_t kSubControlFlags =
    VOF_FOCUSABLE | VOF_TOOLTIP | VOF_FILL_X | VOF_FILL_Y | VOF_OWNED | VOF_SIZABLE_X | VOF_SIZABLE_Y | 0x80u;
// Sizing uses this fixed text instead of the displayed one, so the measured size does not follow
// the value.
constexpr char16_t kProbe[] = u"8888.8";
constexpr int kMinimum = 4;
constexpr vn::gdi::COLORREF kNoBackground = vn::gdi::RGB(255, 255, 255);

}  // namespace

SubControl::SubControl(int style_index)
{
    SetFlag(kSubControlFlags, true);
    style_.Register(this, style_index, RepaintDelegate());
    writeable_.Register(this, PN_WRITEABLE, RepaintDelegate());
    greyed_.Register(this, PN_GREYED, RepaintDelegate());
    hint_.Register(this, PN_HINT, nullptr);
    menu_items_.Register(this, PN_MENU_ITEMS, nullptr);
    menu_selection_.Register(this, PN_MENU_SELECTION, nullptr);
}

SubControl::~SubControl()
{
    DeleteOwnedChildren();
    OrphanChildren();
}

IGuiPinUpdateDelegate* SubControl::RepaintDelegate()
{
    // Makes a new delegate per call, so the pins registered with one do not share it.
    return new GuiPinUpdateDelegate_A<SubControl>(this, &SubControl::Repaint);
}

std::unique_ptr<VisualIterator> SubControl::NewChildIterator()
{
    return std::make_unique<it_visual_ob_single>(editor_);
}

void SubControl::AdoptEditor(CVisualOb* editor)
{
    // One editor at a time: a new one replaces one still open.
    if (editor_) DeleteChild(editor_);
    AddOwnedChild(editor);
}

const SkinFontInfo& SubControl::FontStyle()
{
    // Lower-cased here and again in Draw, so the style lookup and the font selector get the same
    // name.
    CString name = style_.GetValue();
    name.MakeLower();
    return WidgetStyle(*this, name);
}

CString SubControl::MeasureText()
{
    return CString(kProbe);
}

unsigned SubControl::AlignmentFormat(const SkinFontInfo& style)
{
    // Centred wins if both bits are set; with neither, text is left-aligned.
    if (style.styleBits & kStyleCentred) return vn::gdi::DT_CENTER;
    if (style.styleBits & kStyleRight) return vn::gdi::DT_RIGHT;
    return vn::gdi::DT_LEFT;
}

unsigned SubControl::TextFormat(const SkinFontInfo& style)
{
    return vn::gdi::DT_SINGLELINE | AlignmentFormat(style);
}

void SubControl::AddContextMenuItems(IContextMenuBuilder* builder, int x, int y)
{
    CPaintObject::AddContextMenuItems(builder, x, y);
    if (!builder) return;
    it_enum_list items(menu_items_.GetValue());
    for (items.First(); !items.IsDone(); items.Next()) {
        const enum_entry& entry = *items.Current();
        // Values that give no selection command would reach other handlers.
        const long long id = static_cast<long long>(kMenuCommandFirst) + entry.value;
        // The sum is made in 64 bits, so a huge entry value cannot overflow before this test. An
        // entry of value 3 gets kMenuCommandFirst + 3, which OnContextMenuCommand turns back into
        // 3; negative values are skipped.
        if (id < kMenuCommandFirst || id > kMenuCommandLast) continue;
        builder->AddAutoItem(this, static_cast<int>(id), entry.text.view(), kMenuItemGroup, kMenuEntry);
    }
}

void SubControl::OnContextMenuCommand(int id, int x, int y)
{
    if (id < kMenuCommandFirst || id > kMenuCommandLast) {
        CPaintObject::OnContextMenuCommand(id, x, y);
        return;
    }
    // Ids in the reserved range but past the last selection command are dropped, not passed to the
    // base class.
    if (id > LastSelectionCommand()) return;
    // A pulse: the choice, then 0.
    menu_selection_.SetValue(id - kMenuCommandFirst);
    // Going back to 0 makes a repeated choice of the same item a change of value again.
    menu_selection_.SetValue(0);
}

CSize SubControl::Measure(int available_width, int available_height)
{
    const CSize extent = StyleTextExtent(FontStyle(), MeasureText().view());
    // The inset counts on both sides: an Inset of 3 adds 6 to width and height, which Draw takes
    // off again.
    const int pad = 2 * Inset();
    return SetMeasuredSize(available_width, available_height, extent.cx + pad, extent.cy + pad, kMinimum, kMinimum);
}

void SubControl::Draw(CDC& dc)
{
    const int saved = dc.SaveDC();
    CString name = style_.GetValue();
    name.MakeLower();
    SkinFontSelector selector(GetSkin(), dc, name, -1);
    const SkinFontInfo& style = FontStyle();
    CRect r = GetClientRect();
    r.DeflateRect(Inset(), Inset());
    if (!(style.styleBits & kStyleTransparent)) {
        // A negative style colour means none is set, and white is used.
        const auto background =
            style.backgroundColour < 0 ? kNoBackground : static_cast<vn::gdi::COLORREF>(style.backgroundColour);
        dc.FillSolidRect(&r, background);
    }
    dc.SetTextAlign(vn::gdi::TA_LEFT | vn::gdi::TA_TOP);
    // Set after the selector, so the grey is the last text colour chosen before drawing.
    if (greyed_.GetValue()) dc.SetTextColor(vn::gdi::GetSysColor(vn::gdi::COLOR_GRAYTEXT));
    dc.DrawText(DisplayText(), &r, TextFormat(style));
    // Undone in reverse order of setup: the selector first, then the saved DC state.
    selector.Restore(dc);
    dc.RestoreDC(saved);
}
