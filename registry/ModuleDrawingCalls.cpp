/*
 * Binds a loaded library's exported drawing table to the engine's functions. One function builds a
 * complete table by value; the other looks up the library's own table and copies over as many
 * entries as both sides have, leaving its header as it was.
 */
#include "registry/ModuleDrawingCalls.h"

#include <algorithm>
#include <cstring>

#include "platform/gdi/Blit.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/Objects.h"
#include "platform/gdi/Text.h"

namespace gdi = vn::gdi;

vn::sdk::GdiTable EngineDrawingCalls() noexcept
{
    vn::sdk::GdiTable t;
    t.CreateCompatibleDC = &gdi::CreateCompatibleDC;
    t.DeleteDC = &gdi::DeleteDC;
    // The cast spells out one signature, so the overload taking a plain HGDIOBJ is the one bound.
    t.SelectObject = static_cast<gdi::HGDIOBJ (*)(gdi::HDC, gdi::HGDIOBJ) noexcept>(&gdi::SelectObject);
    t.SaveDC = &gdi::SaveDC;
    t.RestoreDC = &gdi::RestoreDC;
    t.SetTextColor = &gdi::SetTextColor;
    t.SetBkColor = &gdi::SetBkColor;
    t.SetBkMode = &gdi::SetBkMode;
    t.SetTextAlign = &gdi::SetTextAlign;
    t.SetROP2 = &gdi::SetROP2;
    t.GetViewportOrgEx = &gdi::GetViewportOrgEx;
    t.SelectClipRgn = &gdi::SelectClipRgn;
    t.IntersectClipRect = &gdi::IntersectClipRect;
    t.GetClipBox = &gdi::GetClipBox;
    t.GetStockObject = &gdi::GetStockObject;
    t.DeleteObject = &gdi::DeleteObject;
    t.CreatePen = &gdi::CreatePen;
    t.CreateSolidBrush = &gdi::CreateSolidBrush;
    t.CreateFontIndirect = &gdi::CreateFontIndirect;
    t.CreateCompatibleBitmap = &gdi::CreateCompatibleBitmap;
    t.CreateRectRgn = &gdi::CreateRectRgn;
    t.MoveToEx = &gdi::MoveToEx;
    t.LineTo = &gdi::LineTo;
    t.Polyline = &gdi::Polyline;
    t.Polygon = &gdi::Polygon;
    t.Rectangle = &gdi::Rectangle;
    t.Ellipse = &gdi::Ellipse;
    t.FillRect = &gdi::FillRect;
    t.FrameRect = &gdi::FrameRect;
    t.SetPixel = &gdi::SetPixel;
    t.GetPixel = &gdi::GetPixel;
    t.BitBlt = &gdi::BitBlt;
    t.TextOut = &gdi::TextOut;
    t.DrawText = &gdi::DrawText;
    t.GetTextExtentPoint32 = &gdi::GetTextExtentPoint32;
    t.GetTextMetrics = &gdi::GetTextMetrics;
    return t;
}

void BindDrawingCalls(vn::win::DynamicLibrary& library) noexcept
{
    if (!library.IsOpen()) return;
    auto* table = static_cast<vn::sdk::GdiTable*>(library.Symbol(vn::sdk::kGdiTableExport));
    if (!table) return;
    const vn::sdk::GdiTable bound = EngineDrawingCalls();
    // A library built with fewer entries gets those it knows (whole entries
    // only); never more than this engine has.
    const std::size_t size = std::min<std::size_t>(table->size, sizeof bound);
    // This also protects the unsigned subtraction below, which would wrap to a huge count for a
    // size smaller than the header.
    if (size <= vn::sdk::kGdiTableHeader) return;
    // The division drops a partly covered entry: with 8-byte pointers, 20 bytes past the header
    // give 2 entries, so 16 bytes are copied.
    const std::size_t entries = (size - vn::sdk::kGdiTableHeader) / sizeof(void*);
    // Entries are matched by position alone, so the library and the engine must agree on their
    // order; a new entry can only go at the end without shifting those that older libraries know.
    std::memcpy(reinterpret_cast<char*>(table) + vn::sdk::kGdiTableHeader,
                reinterpret_cast<const char*>(&bound) + vn::sdk::kGdiTableHeader, entries * sizeof(void*));
}
