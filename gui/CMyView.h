#pragma once
// The root painted view of a container's panel: the skin's "background"
// image (tiled or once, the rest in the window colour) or the window
// colour, the container's skin, and the "About..." entry of the project's
// about text. GUI thread only.

#include "gui/CAnimBitmap.h"
#include "gui/CMyView_base.h"

class CMyView : public CMyView_base {
public:
    static constexpr int kAboutCommand = 34923;
    static constexpr int kAboutOrder = 200;
    // What a view answers to its measuring, whatever its children need.
    static constexpr int kViewSide = 6000;

    explicit CMyView(CContainer* container);
    ~CMyView() override;

    // The container's skin in a panel view, else the parent's.
    SkinInfo* GetSkin() override;
    bool RespondsToMouse() override { return true; }
    CSize Measure(int available_width, int available_height) override;
    void Open() override;
    void Draw(CDC& dc) override;
    void AddContextMenuItems(IContextMenuBuilder* builder, int x, int y) override;
    void OnContextMenuCommand(int id, int x, int y) override;
    // 13: the container keeps the scroll origin; 20: the background anew.
    void OnNotify(Notifier* sender, int code, void* data) override;

    // The skin's "background" image replaces the one held (panel views only).
    void LoadBackground();
    // The clip box within bounds in the window colour, written into the
    // shared tile.
    static void FillWindowColour(CDC& dc, const CRect& bounds);

    const SharedRef<CAnimBitmap>& GetBackground() const { return background_; }

private:
    void DrawBackground(CDC& dc);

    SharedRef<CAnimBitmap> background_;
};
