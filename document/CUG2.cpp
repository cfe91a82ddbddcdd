/*
 * Gives a module a panel rectangle of its own and passes on the data blocks its processing part
 * sends. Serialize keeps that rectangle after the base record, GetRect and SetRect choose it for
 * the panel view, and ReceiveMessage turns an "sdk" message into one notification.
 */
#include "document/CUG2.h"

#include <vector>

#include "document/DocumentCodes.h"
#include "document/NotificationCodes.h"
#include "document/PanelBuilder.h"
#include "document/PanelRect.h"
#include "engine/FourCharCode.h"
#include "engine/my_input_stream.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CException.h"

IMPLEMENT_SERIAL(CUG2, CUG, 1)

void CUG2::Serialize(CArchive& ar)
{
    CUG::Serialize(ar);
    SerializePanelRect(ar, panel_rect_);
}

DocRect CUG2::GetRect(int viewKind)
{
    return viewKind == VIEW_PANEL ? panel_rect_ : CUG::GetRect(viewKind);
}

void CUG2::SetRect(int viewKind, const DocRect& rect)
{
    if (viewKind != VIEW_PANEL) {
        CUG::SetRect(viewKind, rect);
        return;
    }
    SetPanelRect(*this, panel_rect_, rect);
}

void CUG2::ReceiveMessage(int id, my_input_stream& stream)
{
    if (id != MakeFourCC("sdk")) {
        CUG::ReceiveMessage(id, stream);
        return;
    }
    SdkDataBlock block;
    stream >> block.id >> block.size;
    // The size comes from the message, so it is checked before it sizes the buffer: with 8 bytes
    // left a size of 9 is refused, while 0 passes as an empty block.
    if (stream.Failed() || block.size < 0 || block.size > stream.Remaining()) return;
    std::vector<uint8_t> bytes(static_cast<size_t>(block.size));
    if (!bytes.empty() && !stream.Read(bytes.data(), block.size)) return;
    block.bytes = bytes.data();
    Notify(NOTIFY_SDK_DATA, &block);
}

void CUG2::CreatePanelObject(CVisualOb* parent, GuiPinOwnerMap* owners)
{
    PanelBuilder* builder = GetPanelBuilder();
    if (builder && parent && owners) builder->CreateGuiModulePanelObject(*this, *parent, *owners);
}
