#pragma once
// The document's way to the panel layer, which lives above it: a
// container builds its panel view, its panel group and its modules'
// visuals, and a GUI module its panel object, through the one builder the
// start-up installs. Without one nothing is built (documents without a
// panel layer, as in tools). GUI thread only.
#include "document/GuiPinBinding.h"

class CContainer;
class CUG;
class CUG2;
class CVisualOb;

class PanelBuilder {
public:
    // The container's panel inside the host visual: decorators, view, the
    // modules' visuals, the GUI pins joined.
    virtual void CreatePanelView(CContainer& container, CVisualOb& host) = 0;
    // The container's panel group in its parent's view.
    virtual void CreateContainerPanelObject(CContainer& container, CVisualOb& parent, GuiPinOwnerMap& owners) = 0;
    // A sub-container's visuals in its parent's view.
    virtual void CreateContainerVisuals(CContainer& container, CVisualOb& parent, GuiPinOwnerMap& owners) = 0;
    // A module's frame, title and face.
    virtual void CreateModuleVisuals(CUG& module, CVisualOb& parent, GuiPinOwnerMap& owners) = 0;
    // A GUI module's panel object from its type.
    virtual void CreateGuiModulePanelObject(CUG2& module, CVisualOb& parent, GuiPinOwnerMap& owners) = 0;

protected:
    ~PanelBuilder() = default;
};

// Not owned; null uninstalls.
void SetPanelBuilder(PanelBuilder* builder) noexcept;
PanelBuilder* GetPanelBuilder() noexcept;
