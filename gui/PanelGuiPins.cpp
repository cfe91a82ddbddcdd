/*
 * Merges new owners into the view's table, then connects their pins using the document's handle
 * map to find modules.
 */
#include "gui/PanelGuiPins.h"

#include "document/CDocOb.h"
#include "document/CUG.h"
#include "document/CVarnolaDocBase.h"
#include "gui/CVarnolaViewBase.h"

void JoinGuiPins(CVisualOb& where, CDocOb& object, const GuiPinOwnerMap& fresh)
{
    CVarnolaViewBase* view = where.GetView();
    if (!view || fresh.empty()) return;
    // Merged first because ConnectGuiPins receives the whole table; an existing entry for the same
    // handle is replaced.
    for (const auto& [handle, owner] : fresh) view->GuiPinOwners()[handle] = owner;
    CVarnolaDocBase* document = object.GetDocument();
    auto modules = [document](int handle) -> CUG* {
        return document ? dynamic_cast<CUG*>(document->GetHandleMap().Find(handle)) : nullptr;
    };
    ConnectGuiPins(modules, fresh, view->GuiPinOwners(), view->GuiRelays());
}

void ForgetGuiPinOwner(CVisualOb& where, int module_handle)
{
    if (CVarnolaViewBase* view = where.GetView()) view->GuiPinOwners().erase(module_handle);
}
