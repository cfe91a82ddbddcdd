/*
 * Hosts a plug-in's editor in two layers: a child window of ours, and a window of the display
 * embedded over it. Opening the visual and the arrival of a host lead to the same guarded step, so
 * either may come first and the later one opens the editor. The embedded window's handle marks an
 * editor opened from here. Closing the visual, losing the host and destruction share one closing
 * step, which does nothing while that handle is 0.
 */
#include "gui/CControlClient_vst2.h"

#include <algorithm>

#include "gui/VisualFlags.h"
#include "platform/gdi/Objects.h"
#include "platform/wnd/Cursors.h"
#include "registry/LoadedVstPlugin.h"

CControlClient_vst2::CControlClient_vst2(LoadedVstPlugin* plugin) : plugin_(plugin)
{
    SetFlag(VOF_OWNED, true);
}

CControlClient_vst2::~CControlClient_vst2()
{
    CloseEditor();
}

CSize CControlClient_vst2::Measure(int, int)
{
    LoadedVstPlugin::Rect r{0, 0, kFallbackSide, kFallbackSide};
    if (plugin_ && plugin_->IsLoaded()) r = plugin_->GetEditorRect();
    // A rectangle turned inside out counts as empty.
    const CSize size(std::max(r.right - r.left, 0), std::max(r.bottom - r.top, 0));
    StoreMeasuredSize(size);
    return size;
}

void CControlClient_vst2::Open()
{
    if (!m_hWnd) {
        CWndOb* ancestor = FindWindowAncestor();
        CWnd* parent = ancestor ? ancestor->GetWnd() : nullptr;
        if (!parent || !parent->m_hWnd) return;
        // Black like the display's window over it, seen until the plug-in draws.
        const std::u16string cls =
            AfxRegisterWndClass(0, vn::wnd::LoadCursor(nullptr, vn::wnd::IDC_ARROW),
                                static_cast<vn::gdi::HBRUSH>(vn::gdi::GetStockObject(vn::gdi::BLACK_BRUSH)));
        if (!Create(cls, u"", vn::wnd::WS_CHILD | vn::wnd::WS_VISIBLE, GetRectInWindow(), parent, 0)) return;
    }
    CVisualOb::Open();
    OpenEditor(GetNativeWindowHost());
}

void CControlClient_vst2::Close()
{
    CloseEditor();
    CControlClient::Close();
}

void CControlClient_vst2::OnNativeWindowHost(NativeWindowHost* host)
{
    if (host)
        OpenEditor(host);
    else
        CloseEditor();
}

void CControlClient_vst2::OpenEditor(NativeWindowHost* host)
{
    // An editor that is already open elsewhere is left alone: native_ stays 0, so CloseEditor here
    // will not close it.
    if (!host || native_ || !m_hWnd || !plugin_ || !plugin_->IsLoaded() || plugin_->IsEditorOpen()) return;
    native_ = host->Embed(m_hWnd);
    if (!native_) return;
    plugin_->OpenEditor(reinterpret_cast<void*>(static_cast<std::uintptr_t>(native_)));
}

void CControlClient_vst2::CloseEditor()
{
    if (!native_) return;
    // Cleared first, so that a nested call returns at once.
    native_ = 0;
    if (plugin_ && plugin_->IsEditorOpen()) plugin_->CloseEditor();
}
