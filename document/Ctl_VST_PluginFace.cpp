// The hosted VST module on panels: in a panel view the plug-in's panel
// (built by the panel layer), in the structure view the program face
// while a plug-in is loaded and "LOAD ERROR" without one.
#include "document/Ctl_VST_Plugin.h"
#include "document/DocumentCodes.h"
#include "document/HostedPluginPanels.h"
#include "document/OwnerDrawnPanels.h"
#include "platform/win/MessageBox.h"

namespace {

constexpr vn::gdi::COLORREF kLoadErrorColour = vn::gdi::RGB(255, 40, 0);
constexpr int kLoadErrorTop = 20;
// Views that get no panel of a hosted plug-in.
constexpr int kViewsWithoutPanel[] = {512, 2048, 0x8000};

}  // namespace

void Ctl_VST_Plugin::CreatePanelObject(CVisualOb* parent, GuiPinOwnerMap* owners)
{
    OwnerDrawnPanels* panels = GetOwnerDrawnPanels();
    if (!panels || !parent) return;
    if (panels->ViewKind(*parent) == VIEW_PANEL) {
        CreatePanelView(parent);
        return;
    }
    CUG_with_patches::CreatePanelObject(parent, owners);
}

void Ctl_VST_Plugin::CreatePanelView(CVisualOb* host)
{
    OwnerDrawnPanels* panels = GetOwnerDrawnPanels();
    HostedPluginPanels* builder = GetHostedPluginPanels();
    if (!panels || !builder || !host) return;
    CVisualOb& visual = *host;
    const int kind = panels->ViewKind(visual);
    for (const int none : kViewsWithoutPanel)
        if (kind == none) return;
    if (plugin_.IsEditorOpen()) {
        vn::win::ShowMessageBox(u"Can't open VST Panel twice", u"", vn::win::MB_OK);
        return;
    }
    builder->BuildPanelView(*this, visual);
}

void Ctl_VST_Plugin::OnLButtonUp(CVisualOb* face, unsigned flags, int x, int y)
{
    if (plugin_.IsLoaded()) CUG_with_patches::OnLButtonUp(face, flags, x, y);
}

void Ctl_VST_Plugin::OnPaint(CVisualOb* face, CDC& dc)
{
    const FaceFont font(face, dc);
    if (plugin_.IsLoaded()) {
        PaintProgramFace(dc);
        return;
    }
    dc.SetTextColor(kLoadErrorColour);
    dc.TextOut(0, kLoadErrorTop, CString(u"LOAD ERROR"));
}
