/*
 * Paints the backdrop of a panel and links it to its container's skin, scroll origin and document.
 * Open and a skin change both go through LoadBackground, which leaves either an image or nothing
 * in background_. Draw picks the path from that: the image through DrawBackground, or the plain
 * window colour through FillWindowColour. The remaining methods answer the context menu and pass
 * scroll positions on to the container.
 */
#include "gui/CMyView.h"

#include <algorithm>

#include "document/CContainer.h"
#include "document/CVarnolaDocBase.h"
#include "gui/CWndOb.h"
#include "gui/ContextMenuBuilder.h"
#include "gui/PaintTile.h"
#include "gui/SkinList.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/SystemColors.h"
#include "platform/wnd/CWnd.h"

namespace {

// CMyView_base reacts to the same code by reopening its children, so the two constants must stay
// equal.
constexpr int kNotifySkinChanged = 20;
constexpr std::uint32_t kViewFlags = VOF_FOCUSABLE | VOF_FILL_Y | VOF_OWNED | VOF_FILL_X | 0x80;

void FillWithWindowBrush(CDC& dc, const CRect& area)
{
    if (area.IsRectEmpty()) return;
    vn::gdi::FillRect(dc, &area, vn::gdi::GetSysColorBrush(vn::gdi::COLOR_WINDOW));
}

}  // namespace

CMyView::CMyView(CContainer* container) : CMyView_base(container)
{
    SetFlag(kViewFlags, true);
}

CMyView::~CMyView() = default;

SkinInfo* CMyView::GetSkin()
{
    if (GetContainer() && GetViewMask() == kPanelView) return GetSkinList().FindSkin(GetContainer()->GetSkinName());
    return CMyView_base::GetSkin();
}

CSize CMyView::Measure(int, int)
{
    // The children are measured for the sizes they store themselves; the view's own answer doesn't
    // depend on them.
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) (*it)->Measure(kMeasureRoom, kMeasureRoom);
    StoreMeasuredSize(CSize(kViewSide, kViewSide));
    return GetMeasuredSize();
}

void CMyView::Open()
{
    // Loaded before the base opens, because opening asks for a repaint and that should find the
    // image in place.
    LoadBackground();
    CMyView_base::Open();
}

void CMyView::LoadBackground()
{
    if (GetViewMask() != kPanelView) return;
    SkinInfo* skin = GetSkin();
    SharedRef<CAnimBitmap> image;
    if (skin) image = skin->GetBitmap(CString(u"background"), kSkinColourImage);
    if (image) image->MakeGdiBitmap();
    // A missing skin or image clears the old background as well, which sends Draw back to the
    // window colour.
    background_ = std::move(image);
}

void CMyView::FillWindowColour(CDC& dc, const CRect& bounds)
{
    CRect clip;
    dc.GetClipBox(&clip);
    clip &= bounds;
    if (clip.IsRectEmpty()) return;
    const SharedTile& tile = GetSharedTile();
    // Direct pixel writes are valid only if this context draws into the shared tile's bitmap, so
    // the selected bitmap is compared first.
    const bool into_tile = tile.bits && vn::gdi::GetCurrentObject(dc.GetSafeHdc(), vn::gdi::OBJ_BITMAP) == tile.bitmap;
    if (!into_tile) {
        // Not the tile (a paint outside the tile painter): the same colour
        // through the context.
        FillWithWindowBrush(dc, clip);
        return;
    }
    const vn::gdi::COLORREF colour = vn::gdi::GetSysColor(vn::gdi::COLOR_WINDOW);
    const std::uint32_t word = vn::gdi::ColorToPixel(colour);
    const CPoint origin = dc.GetViewportOrg();
    // The viewport origin turns view coordinates into tile columns. Clamping both ends keeps the
    // writes inside the row; a span wholly outside the tile ends with left equal to right and
    // fills nothing.
    const int left = std::clamp(clip.left + origin.x, 0, kTileSize);
    const int right = std::clamp(clip.right + origin.x, 0, kTileSize);
    for (int y = clip.top; y < clip.bottom; ++y) {
        const int row = y + origin.y;
        if (row < 0 || row >= kTileSize) continue;
        // The tile's rows are stored bottom up: row 0 on screen is the last row in memory, at
        // index kTileSize - 1.
        std::uint32_t* line = tile.bits + static_cast<std::ptrdiff_t>(kTileSize - 1 - row) * kTileSize;
        std::fill(line + left, line + right, word);
    }
}

void CMyView::Draw(CDC& dc)
{
    if (!IsOpen()) return;
    if (!background_ || !background_->GetGdiBitmap()) {
        FillWindowColour(dc, GetClientRect());
        return;
    }
    DrawBackground(dc);
}

void CMyView::DrawBackground(CDC& dc)
{
    const AnimSettings& settings = background_->Settings();
    // At least 1, since the tiling below divides by these sizes and steps its loops by them.
    const int width = std::max(1, settings.frame_width);
    const int height = std::max(1, settings.frame_height);
    CRect clip;
    dc.GetClipBox(&clip);
    // The view paints only itself, whatever the painter's clip.
    clip &= GetClientRect();
    if (clip.IsRectEmpty()) return;
    CDC memory;
    memory.CreateCompatibleDC(&dc);
    CBitmap* old = memory.SelectObject(background_->GetGdiBitmap());
    // A "tiled" description sets the mouse-response setting: "t" is 0.
    if (settings.mouse_response == kMouseVertical) {
        // Rounds an edge down to a multiple of the step, also below zero, where % alone gives a
        // negative remainder. With a step of 32, 70 gives 64 and -5 gives -32, so tiles stay
        // aligned to the view's origin whatever part is repainted.
        auto start = [](int edge, int step) { return edge - ((edge % step) + step) % step; };
        for (int y = start(clip.top, height); y < clip.bottom; y += height)
            for (int x = start(clip.left, width); x < clip.right; x += width)
                dc.BitBlt(x, y, width, height, &memory, 0, 0, vn::gdi::SRCCOPY);
    } else {
        // Only the visible part of the image is copied, with equal source and target coordinates
        // because the image sits at the view's origin.
        const CRect image = CRect(0, 0, width, height) & clip;
        if (!image.IsRectEmpty())
            dc.BitBlt(image.left, image.top, image.Width(), image.Height(), &memory, image.left, image.top,
                      vn::gdi::SRCCOPY);
        // The two bands don't overlap. For a 200 x 100 image and a clip of 300 x 250 at the
        // origin, this one covers 0,100 to 300,250 and the next 200,0 to 300,100.
        if (height < clip.bottom) FillWithWindowBrush(dc, CRect(clip.left, height, clip.right, clip.bottom));
        if (width < clip.right) FillWithWindowBrush(dc, CRect(width, 0, clip.right, height));
    }
    // GDI can't delete a bitmap that is selected into a context, so the image is released before
    // the memory context goes.
    memory.SelectObject(old);
}

void CMyView::AddContextMenuItems(IContextMenuBuilder* builder, int x, int y)
{
    CVisualOb::AddContextMenuItems(builder, x, y);
    // The container's document comes first; the visual's own lookup serves a view without a
    // container. The command handler must choose the same way to show the text tested here.
    CVarnolaDocBase* document = GetContainer() ? GetContainer()->GetDocument() : GetDocument();
    if (builder && document && !document->GetAboutText().IsEmpty())
        builder->AddCommand(this, kAboutCommand, u"About...", kAboutOrder, kMenuEntry);
}

void CMyView::OnContextMenuCommand(int id, int x, int y)
{
    if (id != kAboutCommand) {
        CMyView_base::OnContextMenuCommand(id, x, y);
        return;
    }
    CVarnolaDocBase* document = GetContainer() ? GetContainer()->GetDocument() : GetDocument();
    if (!document) return;
    CWndOb* window = FindWindowAncestor();
    CWnd* owner = window ? window->GetWnd() : nullptr;
    document->ShowAboutBox(owner ? static_cast<void*>(owner->m_hWnd) : nullptr);
}

void CMyView::OnNotify(Notifier* sender, int code, void* data)
{
    if (code == NOTIFY_SCROLLED && data) {
        const auto* origin = static_cast<const CPoint*>(data);
        if (CContainer* container = GetContainer()) container->SetViewOrigin(GetViewMask(), origin->x, origin->y);
        // Scrolling ends here and is not passed to the base class.
        return;
    }
    // The new image must be in place before the base class reopens the children and has the parent
    // repaint this area.
    if (code == kNotifySkinChanged) LoadBackground();
    CMyView_base::OnNotify(sender, code, data);
}
