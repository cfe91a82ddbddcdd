/*
 * Shows text held in feature controls and edits it in place. A press captures the mouse and the
 * release starts the edit, or Enter starts it directly; both ask CanEdit first. BeginEdit lays an
 * edit box over the display and connects it to the same features, so the text is not copied back
 * by this code. OnFeatureUpdate repaints when a control that Draw reads has changed.
 */
#include "gui/CMyTextLabel2.h"

#include "engine/PinTypes.h"
#include "gui/CMyEdit2.h"
#include "gui/GuiState.h"
#include "gui/SkinFontInfo.h"
#include "gui/SkinFontSelector.h"
#include "gui/WidgetSupport.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiRecords.h"

namespace {

constexpr char16_t kProbe[] = u"8888.8";
constexpr int kInset = 3;
constexpr int kLeast = 10;
constexpr CSize kInViewSize(4, 4);
constexpr int kLabel3Padding = 6;
constexpr int kEnter = 13;
constexpr std::uint32_t kUnnamedFlag = 0x80;
const CString kStyleList(u"Normal,Heading 1,Heading 2,Heading 3,User 1, User 2, User 3");

// The panel view above a visual, else its window: where an in-place editor goes.
CVisualOb* EditorHost(CVisualOb& display)
{
    // The search starts at the parent, so a display is never its own host. The nearest view wins
    // over views further up.
    for (CVisualOb* v = display.GetParent(); v; v = v->GetParent())
        if (v->AsViewBase()) return v;
    return display.FindWindowAncestor();
}

}  // namespace

CMyTextLabel2::CMyTextLabel2()
{
    for (const std::uint32_t flag : {VOF_SIZABLE_X, VOF_FILL_X, VOF_SIZABLE_Y, kUnnamedFlag, VOF_OWNED, VOF_FILL_Y})
        SetFlag(flag, true);
}

CSize CMyTextLabel2::ProbeExtent()
{
    // Measuring a fixed text keeps the size independent of the content, so typing does not change
    // the layout.
    return StyleTextExtent(WidgetCategoryStyle(*this, style_.GetValue()), kProbe);
}

CSize CMyTextLabel2::GetMinSize()
{
    if (GetViewMask() == kPanelView) return kInViewSize;
    return ProbeExtent();
}

CSize CMyTextLabel2::Measure(int available_width, int available_height)
{
    CSize size = GetMinSize();
    // Either sizable flag limits both dimensions. A minimum of 40 x 16 with room for 25 x 100
    // becomes 25 x 16; the 4 x 4 of a panel view becomes 10 x 10 given enough room.
    if (TestFlag(VOF_SIZABLE_X) || TestFlag(VOF_SIZABLE_Y)) {
        size.cx = std::max(kLeast, std::min(size.cx, available_width));
        size.cy = std::max(kLeast, std::min(size.cy, available_height));
    }
    StoreMeasuredSize(size);
    return size;
}

void CMyTextLabel2::Char(int character, int repeat, int flags)
{
    // Enter is consumed here when it starts an edit; other characters, and Enter on a display that
    // can't be edited, go on to the base class.
    if (character == kEnter && CanEdit()) {
        BeginEdit();
        return;
    }
    CPaintObject::Char(character, repeat, flags);
}

void CMyTextLabel2::Draw(CDC& dc)
{
    const int category = style_.GetValue();
    const SkinFontInfo& style = WidgetCategoryStyle(*this, category);
    SkinFontSelector selector(GetSkin(), dc, category, -1);
    CRect inner = GetClientRect();
    inner.DeflateRect(kInset, kInset);
    // A negative background colour means that the style has none, and what lies beneath stays
    // visible.
    if (style.backgroundColour >= 0) dc.FillSolidRect(&inner, static_cast<vn::gdi::COLORREF>(style.backgroundColour));
    dc.SetTextAlign(0);
    unsigned format = vn::gdi::DT_WORDBREAK;
    if (style.styleBits & kStyleCentred)
        format |= vn::gdi::DT_CENTER;
    else if (style.styleBits & kStyleRight)
        format |= vn::gdi::DT_RIGHT;
    else
        format |= vn::gdi::DT_LEFT;
    // The single-line format makes DrawText ignore line breaks in the text, so they take effect in
    // multiline mode only.
    if (!multiline_.GetValue()) format |= vn::gdi::DT_SINGLELINE;
    dc.DrawText(text_.GetValue(), &inner, format);
    selector.Restore(dc);
}

void CMyTextLabel2::LButtonDown(unsigned flags, int x, int y)
{
    // The capture marks the press as this display's own and brings the release here even when the
    // pointer has left it.
    if (CanEdit()) SetCapture();
    CPaintObject::LButtonDown(flags, x, y);
}

void CMyTextLabel2::LButtonUp(unsigned, int, int)
{
    // Without the capture, the press began elsewhere or editing was refused, so the release must
    // not open an editor.
    if (CaptureVisual != this) return;
    ReleaseCapture();
    BeginEdit();
}

bool CMyTextLabel2::GetFeature(int32_t index, FeatureInfo& info)
{
    // Indices run from 0 without gaps and false marks the end. The controls are handed out by
    // address, so they stay owned by this display.
    switch (index) {
    case 0:
        info.name = CString(u"Text");
        info.datatype = DT_TEXT;
        info.control = &text_;
        info.flag = 1;
        return true;
    case 1:
        info.name = CString(u"Style");
        info.datatype = DT_ENUM;
        info.metadata = kStyleList;
        info.control = &style_;
        return true;
    case 2:
        info.name = CString(u"Mode");
        info.datatype = DT_ENUM;
        info.metadata = CString(u"Normal,Read-Only");
        info.control = &mode_;
        return true;
    case 3:
        info.name = CString(u"Multiline");
        info.datatype = DT_BOOL;
        info.control = &multiline_;
        return true;
    default:
        return false;
    }
}

void CMyTextLabel2::OnFeatureUpdate(generic_control* control)
{
    if (control == &style_ || control == &text_ || control == &multiline_) Invalidate(true);
}

void CMyTextLabel2::BeginEdit()
{
    CVisualOb* host = EditorHost(*this);
    if (!host) return;
    auto* editor = new CMyEdit2;
    CPoint origin;
    // The display's origin is mapped into the host's coordinates, because the editor becomes the
    // host's child and not the display's.
    MapPointTo(host, origin);
    editor->SetRect(CRect(origin, GetRect().Size()));
    editor->SetCloseOnFocusLoss(true);
    // The editor and the display share the owner's variables.
    editor->Text().ConnectTo(text_.GetFeature());
    editor->Style().ConnectTo(style_.GetFeature());
    editor->Multiline().ConnectTo(multiline_.GetFeature());
    // The host takes over the editor here. The connections are made before Open, so the editor
    // already has its text and style when it appears.
    host->AddOwnedChild(editor);
    editor->Open();
    editor->Activate();
}

CMyTextLabel3::CMyTextLabel3()
{
    // The base constructor has already set this flag, so it has to be cleared afterwards; the
    // sizable flags stay set.
    SetFlag(VOF_FILL_Y, false);
}

CSize CMyTextLabel3::GetMinSize()
{
    // The padding is a total for each dimension: an extent of 40 x 14 gives 46 x 20.
    return ProbeExtent() + CSize(kLabel3Padding, kLabel3Padding);
}
