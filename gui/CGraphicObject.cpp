/*
 * Reads a panel record in its stored field order and hands the rectangle to the visual base.
 */
#include "gui/CGraphicObject.h"

#include "document/CContainer.h"
#include "document/ProjectFileVersion.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CException.h"

IMPLEMENT_SERIAL(CGraphicObject, CObject, 1)

namespace {

constexpr int32_t kStoredValueAfter = 7;

}  // namespace

void CGraphicObject::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) AfxThrowArchiveException(CArchiveException::writeOnly, ar.m_strFileName);
    if (GetProjectFileVersion() > kStoredValueAfter) ar >> stored_;
    // The result is dropped, but the read must stay: it moves the archive past the reference to
    // the rectangle.
    ar.ReadObject(RUNTIME_CLASS(CContainer));
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    ar >> left >> top >> right >> bottom;
    CVisualOb::SetRect(CRect(left, top, right, bottom));
}
