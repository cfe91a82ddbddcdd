#pragma once
// The dialogs of patch memory and the document, as the panel layer shows
// them: installed once at start-up in place of the headless answers.
// GUI thread only.

#include "parameters/DialogService.h"

class PanelDialogs final : public DialogService {
public:
    int AssignController(IGuiHost* host, IGuiHostParameter* parameter) override;
    void CopyPrograms(CUG_with_patches& owner) override;
    void ShowAbout(const CString& text, void* parent) override;
};

PanelDialogs& GetPanelDialogs();
