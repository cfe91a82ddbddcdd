/*
 * Implements the ownership of drawing-object handles, the creation calls that need checks or
 * arithmetic, and the map behind the temporary wrappers. Creation goes through Attach, which
 * deletes what the wrapper held before. No flag marks a borrowed handle: a temporary is kept from
 * deleting its handle because DeleteTempMap detaches it before destroying it.
 */
#include "platform/gdi/CGdiObject.h"

#include <map>
#include <utility>

#include "platform/gdi/CDC.h"
#include "platform/gdi/SystemColors.h"

namespace {

using TempKey = std::pair<vn::gdi::HGDIOBJ, const void*>;

std::map<TempKey, std::unique_ptr<CGdiObject>>& TempMap()
{
    static std::map<TempKey, std::unique_ptr<CGdiObject>> map;
    return map;
}

}  // namespace

// Null is refused and the old object stays, so a failed creation loses nothing.
bool CGdiObject::Attach(vn::gdi::HGDIOBJ object) noexcept
{
    if (!object) return false;
    DeleteObject();
    m_hObject = object;
    return true;
}

vn::gdi::HGDIOBJ CGdiObject::Detach() noexcept
{
    return std::exchange(m_hObject, nullptr);
}

bool CGdiObject::DeleteObject() noexcept
{
    if (!m_hObject) return false;
    // Detach runs first, so the wrapper ends up empty whatever the deletion answers.
    return vn::gdi::DeleteObject(Detach());
}

bool CGdiObject::CreateStockObject(int id) noexcept
{
    // Stock objects are never deleted, so owning one is harmless.
    return Attach(vn::gdi::GetStockObject(id));
}

CGdiObject* CGdiObject::FindTemporary(vn::gdi::HGDIOBJ object, const void* type)
{
    auto it = TempMap().find(TempKey{object, type});
    return it == TempMap().end() ? nullptr : it->second.get();
}

// Replacing an existing entry would destroy its wrapper undetached and delete the handle, so
// Temporary calls FindTemporary first.
void CGdiObject::KeepTemporary(vn::gdi::HGDIOBJ object, const void* type, std::unique_ptr<CGdiObject> wrapper)
{
    TempMap()[TempKey{object, type}] = std::move(wrapper);
}

void CGdiObject::DeleteTempMap()
{
    for (auto& [key, wrapper] : TempMap()) wrapper->Detach();
    TempMap().clear();
}

bool CBrush::CreateSysColorBrush(int index) noexcept
{
    if (index < 0 || index >= vn::gdi::kSystemColorCount) return false;
    // The colour is read once; the brush does not follow later changes.
    return CreateSolidBrush(vn::gdi::GetSysColor(index));
}

// A pointSize of 80 gives (7680 + 360) / 720 = 11 pixels. The negative height asks for character
// height, not cell height.
bool CFont::CreatePointFont(int pointSize, std::u16string_view face, CDC*) noexcept
{
    vn::gdi::LOGFONTW log;
    // Tenths of a point at 96 dots per inch, rounded.
    log.lfHeight = -static_cast<vn::gdi::LONG>((pointSize * 96 + 360) / 720);
    // A longer name is cut so that the last element is never written.
    for (std::size_t i = 0; i < face.size() && i + 1 < log.lfFaceName.size(); ++i) log.lfFaceName[i] = face[i];
    return CreateFontIndirect(&log);
}

bool CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height) noexcept
{
    return dc && Attach(vn::gdi::CreateCompatibleBitmap(dc->m_hDC, width, height));
}

bool CPalette::CreateHalftonePalette(CDC* dc) noexcept
{
    return Attach(vn::gdi::CreateHalftonePalette(dc ? dc->m_hDC : nullptr));
}
