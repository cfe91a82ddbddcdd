/*
 * Moves a panel rectangle between memory and archive, and announces changes to it.
 */
#include "document/PanelRect.h"

#include <cstdint>

#include "document/DocumentCodes.h"
#include "document/NotificationCodes.h"
#include "document/Notifier.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CException.h"

void SerializePanelRect(CArchive& ar, DocRect& held)
{
    if (ar.IsStoring()) {
        // The raw bytes of DocRect are the stored form, so changing its layout changes the format.
        ar.Write(&held, sizeof held);
        return;
    }
    DocRect read;
    if (ar.Read(&read, sizeof read) != sizeof read) AfxThrowArchiveException(CArchiveException::endOfFile);
    held = read;
}

void SetPanelRect(Notifier& module, DocRect& held, const DocRect& rect)
{
    if (rect == held) return;
    // Stored before the notice, so a listener reading it back sees the new one.
    held = rect;
    module.Notify(NOTIFY_RECT, reinterpret_cast<void*>(static_cast<intptr_t>(VIEW_PANEL)));
}
