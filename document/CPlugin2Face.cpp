// CPlugin2's face: the owner-drawn panel object the library's panel part
// paints and takes the mouse on, and the host calls that act on panel
// objects. Every object a library names comes back through
// OwnerDrawnPanels::Accept, so a stale or made-up pointer does nothing.
#include <bit>
#include <cstring>
#include <string>

#include "document/CPlugin.h"
#include "document/DocumentCodes.h"
#include "document/OwnerDrawnPanels.h"
#include "registry/PluginText.h"

namespace sdk = vn::sdk;

namespace {

// Longest font-style name read from a library.
constexpr std::size_t kMaxStyleName = 256;

// Built afresh for each call from the object's current rectangle, so a resize shows in the next
// call; a rectangle from (10, 10) to (110, 60) gives width 100 and height 50. With no panel
// service or a null object the sizes keep the record's defaults, while panel_object is set in
// either case.
sdk::VNGuiContext ContextOf(CVisualOb* object)
{
    sdk::VNGuiContext context;
    if (OwnerDrawnPanels* panels = GetOwnerDrawnPanels(); panels && object) {
        const CRect r = panels->GetRect(*object);
        context.width = r.Width();
        context.height = r.Height();
    }
    context.panel_object = object;
    return context;
}

}  // namespace

void CPlugin2::CreatePanelObject(CVisualOb* parent, GuiPinOwnerMap* owners)
{
    OwnerDrawnPanels* panels = GetOwnerDrawnPanels();
    if (!panels || !parent || default_width_ <= 0) return;
    CVisualOb& frame = *parent;
    // The view kind is that of the frame being filled, so one module can show its face on a panel
    // and leave it out of the structure view.
    if ((gui_flags_ & kPanelOnly) && panels->ViewKind(frame) != VIEW_PANEL) return;
    if (gui_flags_ & kResizable) panels->SetResizable(frame);
    // The qualified name picks the base version; an unqualified call would enter this override
    // again without end.
    hasOwnerDrawn::CreatePanelObject(parent, owners);
}

void CPlugin2::OnPaint(CVisualOb* object, CDC& dc)
{
    if (!gui_) return;
    sdk::VNGuiContext context = ContextOf(object);
    // The callback holds the local context by reference, so it has to run before this method
    // returns.
    PaintClipped(dc, context.width, context.height,
                 [&] { CallGuiDispatcher(sdk::GUI_PAINT, reinterpret_cast<intptr_t>(dc.GetSafeHdc()), 0, &context); });
}

// x travels as the index and y as the value. The flags keep their bits, not their numeric value:
// flags 1 arrives as the float with bit pattern 0x00000001, not as 1.0f, so the receiver must cast
// the bits back.
void CPlugin2::SendMouse(int32_t opcode, CVisualOb* object, unsigned flags, int x, int y)
{
    sdk::VNGuiContext context = ContextOf(object);
    CallGuiDispatcher(opcode, x, y, &context, std::bit_cast<float>(static_cast<uint32_t>(flags)));
}

void CPlugin2::OnLButtonDown(CVisualOb* object, unsigned flags, int x, int y)
{
    SendMouse(sdk::GUI_LBUTTON_DOWN, object, flags, x, y);
}

void CPlugin2::OnLButtonUp(CVisualOb* object, unsigned flags, int x, int y)
{
    SendMouse(sdk::GUI_LBUTTON_UP, object, flags, x, y);
}

void CPlugin2::OnMouseMove(CVisualOb* object, unsigned flags, int x, int y)
{
    SendMouse(sdk::GUI_MOUSE_MOVE, object, flags, x, y);
}

void CPlugin2::OnWindowCreated(CVisualOb* object)
{
    // The record lives on this stack frame, so its pointer is good only during the call.
    sdk::VNGuiContext context = ContextOf(object);
    CallGuiDispatcher(sdk::GUI_WINDOW_OPEN, 0, 0, &context);
}

void CPlugin2::OnWindowDestroyed(CVisualOb* object)
{
    sdk::VNGuiContext context = ContextOf(object);
    CallGuiDispatcher(sdk::GUI_WINDOW_CLOSE, 0, 0, &context);
}

// Most opcodes name their object in the index, the capture opcodes in a context record behind the
// pointer. An object that is not accepted ends the call with 0 and changes nothing.
intptr_t CPlugin2::FaceHostCall(int32_t opcode, intptr_t index, intptr_t value, void* pointer) noexcept
{
    // Handled before the panel service is fetched, because it changes a setting of the module and
    // names no object; it works with no panels present.
    if (opcode == sdk::GUIHOST_SET_USE_WINDOW) {
        SetUseWindow(index != 0);
        return 0;
    }
    OwnerDrawnPanels* panels = GetOwnerDrawnPanels();
    if (!panels) return 0;
    // The method is noexcept, so an exception leaving it would end the process; whatever is thrown
    // below becomes the answer 0.
    try {
        // The object named in the index, or in the context record of the pointer.
        const auto named = [&](const void* visual) { return panels->Accept(*this, visual); };
        // A null pointer gives a null object, and the panel_object found in the record passes the
        // same Accept check as an index.
        const auto of_context = [&]() -> CVisualOb* {
            return pointer ? named(static_cast<const sdk::VNGuiContext*>(pointer)->panel_object) : nullptr;
        };
        switch (opcode) {
        // The index is the object and the value the address of the narrow style name. The answer
        // is the font; an unknown style gives 0 and leaves the caller's record untouched.
        case sdk::GUIHOST_GET_FONT_INFO: {
            CVisualOb* visual = named(reinterpret_cast<const void*>(index));
            if (!visual) return 0;
            std::u16string name;
            plugin_text::ToWide(plugin_text::ReadNarrow(reinterpret_cast<const char*>(value), kMaxStyleName), false,
                                name);
            OwnerDrawnFontStyle style;
            if (!panels->GetFontStyle(*visual, CString(name), style)) return 0;
            // The record is optional: a caller that wants the font alone passes null.
            if (pointer) {
                const sdk::VNFontInfo info{style.size, style.colour, style.background_colour, style.style_bits,
                                           style.character_height};
                std::memcpy(pointer, &info, sizeof info);
            }
            return style.font;
        }
        case sdk::GUIHOST_GET_HWND:
            if (CVisualOb* visual = named(reinterpret_cast<const void*>(index))) return panels->WindowHandle(*visual);
            return 0;
        case sdk::GUIHOST_SET_CAPTURE:
            if (CVisualOb* visual = of_context()) panels->SetCapture(*visual);
            return 0;
        case sdk::GUIHOST_RELEASE_CAPTURE:
            if (CVisualOb* visual = of_context()) panels->ReleaseCapture(*visual);
            return 0;
        case sdk::GUIHOST_HAS_CAPTURE: {
            CVisualOb* visual = of_context();
            return visual && panels->HasCapture(*visual) ? 1 : 0;
        }
        // The parent is returned as an integer, in the form the other opcodes take as an index.
        case sdk::GUIHOST_GET_OBJECT_FIELD:
            if (CVisualOb* visual = named(reinterpret_cast<const void*>(index)))
                return reinterpret_cast<intptr_t>(panels->GetParent(*visual));
            return 0;
        // The point is converted in place, from the index's object to the value's. The answer is 0
        // on success too, so a caller learns nothing from it.
        case sdk::GUIHOST_MAP_POINT: {
            CVisualOb* from = named(reinterpret_cast<const void*>(index));
            CVisualOb* to = named(reinterpret_cast<const void*>(value));
            if (!from || !to || !pointer) return 0;
            auto* point = static_cast<sdk::VNPoint*>(pointer);
            const CPoint mapped = panels->MapPoint(*from, *to, CPoint(point->x, point->y));
            *point = sdk::VNPoint{mapped.x, mapped.y};
            return 0;
        }
        case sdk::GUIHOST_CONVERT_POINT: {
            CVisualOb* visual = named(reinterpret_cast<const void*>(index));
            if (!visual || !pointer) return 0;
            auto* point = static_cast<sdk::VNPoint*>(pointer);
            const CPoint screen = panels->ToScreen(*visual, CPoint(point->x, point->y));
            *point = sdk::VNPoint{screen.x, screen.y};
            return 0;
        }
        // A null rectangle does nothing; it does not stand for the whole object.
        case sdk::GUIHOST_INVALIDATE_RECT: {
            CVisualOb* visual = named(reinterpret_cast<const void*>(index));
            if (!visual || !pointer) return 0;
            const auto* r = static_cast<const sdk::VNRect*>(pointer);
            panels->InvalidateRect(*visual, CRect(r->left, r->top, r->right, r->bottom));
            return 0;
        }
        default:
            return 0;
        }
    } catch (...) {
        return 0;
    }
}
