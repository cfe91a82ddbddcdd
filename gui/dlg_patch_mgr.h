#pragma once
// The "Patch Copy" dialog: copies the current program of a module with
// programs into a range of its programs (1-based in the dialog), never over
// the current program itself. GUI thread only.

#include <cstdint>

#include "platform/wnd/CControls.h"
#include "platform/wnd/CDialog.h"

class CUG_with_patches;

class dlg_patch_mgr : public CDialog {
public:
    dlg_patch_mgr(CUG_with_patches* owner, CWnd* parent);

    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    bool OnCommand(vn::wnd::WPARAM w_param, vn::wnd::LPARAM l_param) override;

    int32_t First() const { return first_; }
    int32_t Last() const { return last_; }

private:
    void OnCopy();

    CSpinButtonCtrl first_spin_;
    CSpinButtonCtrl last_spin_;
    int32_t first_ = 0;
    int32_t last_ = 0;
    CUG_with_patches* owner_;  // not owned
};
