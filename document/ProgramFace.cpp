// The structure-view face of modules with programs: "%3d %s" with the
// current program, an "EDIT" button that opens the editor and a small
// triangle that pops the program list. The hosted VST module paints
// "LOAD ERROR" in its place while it has no plug-in.
#include <array>

#include "document/CUG_with_patches.h"
#include "document/OwnerDrawnPanels.h"

namespace {

constexpr vn::gdi::COLORREF kTrianglePen = vn::gdi::RGB(0, 255, 0);
constexpr vn::gdi::COLORREF kTriangleFill = vn::gdi::RGB(0, 155, 0);

}  // namespace

// Holds the text settings for one paint: the constructor changes font, colour and background mode
// and remembers the old ones, which the destructor puts back. The DC is kept by reference and must
// outlive this object.
CUG_with_patches::FaceFont::FaceFont(CVisualOb* face, CDC& dc) : dc_(dc)
{
    OwnerDrawnFontStyle style;
    OwnerDrawnPanels* panels = GetOwnerDrawnPanels();
    if (panels && face) panels->GetFontStyle(*face, CString(u"tty"), style);
    // Without panels, a face or a font in the style, the DC keeps its present font and null
    // records that nothing needs restoring.
    old_font_ = style.font ? dc.SelectObject(reinterpret_cast<vn::gdi::HGDIOBJ>(style.font)) : nullptr;
    old_colour_ = dc.SetTextColor(static_cast<vn::gdi::COLORREF>(style.colour));
    old_mode_ = dc.SetBkMode(vn::gdi::TRANSPARENT);
}

CUG_with_patches::FaceFont::~FaceFont()
{
    if (old_font_) dc_.SelectObject(old_font_);
    dc_.SetTextColor(old_colour_);
    dc_.SetBkMode(old_mode_);
}

void CUG_with_patches::CreatePanelObject(CVisualOb* parent, GuiPinOwnerMap* owners)
{
    hasOwnerDrawn::CreatePanelObject(parent, owners);
}

void CUG_with_patches::OnPaint(CVisualOb* face, CDC& dc)
{
    // Needs a name: an unnamed temporary would be destroyed at once and undo the settings before
    // the text is drawn.
    const FaceFont font(face, dc);
    PaintProgramFace(dc);
}

void CUG_with_patches::PaintProgramFace(CDC& dc)
{
    CString line;
    // GetProgram counts from zero and the face from one, so program 0 is shown as 1, padded to
    // three places.
    line.Format(u"%3d %s", GetProgram() + 1, GetProgramName());
    dc.TextOut(0, 0, line);

    const CString edit(u"EDIT");
    const CSize text = dc.GetTextExtent(edit);
    // The text is right-aligned at kEditRight. The rectangle is kept because OnLButtonUp tests
    // clicks against it, so the clickable area follows the last paint.
    m_editButton = {kEditRight - text.cx, kEditTop, kEditRight, kEditTop + text.cy};
    dc.TextOut(m_editButton.left, m_editButton.top, edit);

    CPen pen(vn::gdi::PS_SOLID, 1, kTrianglePen);
    CBrush brush(kTriangleFill);
    CPen* old_pen = dc.SelectObject(&pen);
    CBrush* old_brush = dc.SelectObject(&brush);
    const std::array<vn::gdi::POINT, 3> corners{{{kTriangleLeft, kTriangleTop},
                                                 {kTriangleRight, kTriangleTop},
                                                 {(kTriangleLeft + kTriangleRight) / 2, kTriangleBottom}}};
    dc.Polygon(corners.data(), static_cast<int>(corners.size()));
    // The old brush and pen go back before the local ones are destroyed, because GDI objects must
    // not be deleted while selected in a DC.
    dc.SelectObject(old_brush);
    dc.SelectObject(old_pen);
}

void CUG_with_patches::OnLButtonUp(CVisualOb* face, unsigned, int x, int y)
{
    // A point on both runs both.
    const auto& edit = m_editButton;
    if (x >= edit.left && x < edit.right && y >= edit.top && y < edit.bottom) OpenEditorWindow();
    // Tests the triangle's bounding box with all edges included, so a click beside the slanted
    // sides counts too. The button test above leaves out its right and bottom edges.
    if (x >= kTriangleLeft && x <= kTriangleRight && y >= kTriangleTop && y <= kTriangleBottom) {
        OwnerDrawnPanels* panels = GetOwnerDrawnPanels();
        if (!panels || !face) return;
        // The list opens at the triangle's top left corner wherever the click fell.
        const CPoint screen = panels->ToScreen(*face, CPoint(kTriangleLeft, kTriangleTop));
        panels->ShowEnumPopupMenu(*face, screen, GetProgramNameList());
    }
}
