#pragma once
// The panel layer's builder of container panels and module visuals, which
// the document reaches through PanelBuilder: a container's panel view
// inside the automation decorator (and a scroll decorator unless the host
// asks for none), the panel group of a sub-container, each module's frame,
// title and face, and the panel objects of GUI modules with their GUI pins
// bound. In a structure view a module gets its framed box. GUI thread only.

#include "document/PanelBuilder.h"

class ContainerPanelBuilder final : public PanelBuilder {
public:
    // A title placeholder that keeps the title row's height.
    static constexpr const char16_t* kTitlePlaceholder = u"   ";

    void CreatePanelView(CContainer& container, CVisualOb& host) override;
    void CreateContainerPanelObject(CContainer& container, CVisualOb& parent, GuiPinOwnerMap& owners) override;
    void CreateContainerVisuals(CContainer& container, CVisualOb& parent, GuiPinOwnerMap& owners) override;
    void CreateModuleVisuals(CUG& module, CVisualOb& parent, GuiPinOwnerMap& owners) override;
    void CreateGuiModulePanelObject(CUG2& module, CVisualOb& parent, GuiPinOwnerMap& owners) override;
};

// Installs the one builder (idempotent).
void InstallContainerPanelBuilder();

// Whether the container's controls show in a view of the kind: in the
// panel when its "Controls on Parent" input reads "1" or either "Controls
// on Parent" pin is wired, in a structure view when "Controls on Module"
// reads "1" or is wired.
bool ContainerShowsControls(CContainer& container, int view_kind);
