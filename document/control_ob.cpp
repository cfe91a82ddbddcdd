/*
 * Loads and stores two old panel-control classes and keeps their panel rectangle. Each class
 * handles its base part first, and reading must follow the order of writing.
 */
#include "document/control_ob.h"

#include "document/DocumentCodes.h"
#include "document/NotificationCodes.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CException.h"

IMPLEMENT_SERIAL(control_ob_base, CUG, 1)
IMPLEMENT_SERIAL(control_ob, control_ob_base, 1)

namespace {

void SerializeRect(CArchive& ar, DocRect& rect)
{
    if (ar.IsStoring()) {
        ar.Write(&rect, sizeof rect);
    } else {
        // Read into a local first, so a short archive throws and leaves the member as it was.
        DocRect loaded;
        if (ar.Read(&loaded, sizeof loaded) != sizeof loaded) AfxThrowArchiveException(CArchiveException::endOfFile);
        rect = loaded;
    }
}

}  // namespace

void control_ob_base::Serialize(CArchive& ar)
{
    CUG::Serialize(ar);
    if (ar.IsStoring())
        ar.WriteObject(reference_);
    else
        reference_ = static_cast<CDocOb*>(ar.ReadObject(RUNTIME_CLASS(CDocOb)));
    SerializeRect(ar, panel_rect_);
}

DocRect control_ob_base::GetRect(int viewKind)
{
    return viewKind == VIEW_PANEL ? panel_rect_ : CUG::GetRect(viewKind);
}

void control_ob_base::SetRect(int viewKind, const DocRect& rect)
{
    // An unchanged rectangle sends no notice; the member is set first, so a listener that asks
    // gets the new one.
    if (viewKind == VIEW_PANEL && rect != panel_rect_) {
        panel_rect_ = rect;
        Notify(NOTIFY_RECT, reinterpret_cast<void*>(static_cast<intptr_t>(VIEW_PANEL)));
    }
    CUG::SetRect(viewKind, rect);
}

void control_ob::Serialize(CArchive& ar)
{
    control_ob_base::Serialize(ar);
    if (ar.IsStoring()) {
        ar << kEndOfRecords;
        return;
    }
    // The values 5, 7, 9, -1 are one record and then the end.
    for (;;) {
        int32_t first = 0;
        ar >> first;
        if (first == kEndOfRecords) break;
        int32_t dropped = 0;
        ar >> dropped >> dropped;
    }
}
