#pragma once
// The invisible wrapper of a container's panel (or of a hosted plug-in's
// automation table) that owns the GUI patch automator through which every
// widget on that panel binds its GUI pins to the fields of patch
// parameters. It always has the size of its one content. GUI thread only.

#include <memory>

#include "gui/CPaintObject.h"

class GuiPatchAutomator;
class IGuiHost;

class PatchAutomationDecorator_ui : public CPaintObject {
public:
    // host: the parameter host (not owned; it outlives the decorator); null
    // makes an automator that binds nothing.
    explicit PatchAutomationDecorator_ui(IGuiHost* host);
    // The automator goes first (its pins leave the widgets), then the content.
    ~PatchAutomationDecorator_ui() override;

    std::unique_ptr<VisualIterator> NewChildIterator() override;
    void SetFocus() override;
    void SetRect(const CRect& rect) override;
    CSize Measure(int available_width, int available_height) override;
    void OnChildRectChanged(CVisualOb* child) override;

    GuiPatchAutomator* GetAutomator() const { return automator_.get(); }
    CVisualOb* GetContent() const { return content_; }

private:
    CVisualOb* content_ = nullptr;  // owned through the tree
    std::unique_ptr<GuiPatchAutomator> automator_;
};

// The automator of the nearest decorator at or above the visual; null
// outside a decorated panel.
GuiPatchAutomator* FindPatchAutomator(CVisualOb* visual);
