#include "document/CUG_with_patches.h"

#include "document/NotificationCodes.h"
#include "platform/mfc/CArchive.h"

IMPLEMENT_SERIAL(CUG_with_patches, CUG, 1)

CUG_with_patches::~CUG_with_patches() = default;

void CUG_with_patches::NotifyProgramsChanged() { Notify(NOTIFY_REDRAW, nullptr); }

CString CUG_with_patches::GetProgramNameList() {
    CString list;
    for (int i = 0; i < GetNumPrograms(); ++i) list.AppendFormat(u"%s,", GetProgramNameIndexed(i));
    return list;
}
