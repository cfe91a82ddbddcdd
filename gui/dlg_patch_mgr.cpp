/*
 * Prefills a program range, checks what the user typed, and has the owner copy its current program
 * over that range. The dialog counts programs from 1 and the owner from 0, so OnInitDialog and
 * OnCopy convert between the two. first_ and last_ carry the range through DoDataExchange in both
 * directions.
 */
#include "gui/dlg_patch_mgr.h"

#include <algorithm>
#include <utility>

#include "document/CUG_with_patches.h"
#include "gui/DialogTemplates.h"

namespace {

constexpr int kFirstProgram = 1;
constexpr int kLastProgram = 128;

}  // namespace

dlg_patch_mgr::dlg_patch_mgr(CUG_with_patches* owner, CWnd* parent) : CDialog(kPatchCopyDialog, parent), owner_(owner)
{
    RegisterDialogTemplates();
}

void dlg_patch_mgr::DoDataExchange(CDataExchange* dx)
{
    DDX_Control(dx, kIdFirstSpin, first_spin_);
    DDX_Control(dx, kIdLastSpin, last_spin_);
    DDX_Text(dx, kIdFirstProgram, first_);
    // Each range check directly follows its own field's exchange, so a refusal points at the right
    // edit box.
    DDV_MinMaxInt(dx, first_, kFirstProgram, kLastProgram);
    DDX_Text(dx, kIdLastProgram, last_);
    DDV_MinMaxInt(dx, last_, kFirstProgram, kLastProgram);
}

bool dlg_patch_mgr::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The program after the current one (1-based); with the last program
    // current that would be 129, which the range check refuses.
    const int current = owner_ ? owner_->GetProgram() : 0;
    first_ = last_ = std::clamp(current + 2, kFirstProgram, kLastProgram);
    first_spin_.SetRange32(kFirstProgram, kLastProgram);
    last_spin_.SetRange32(kFirstProgram, kLastProgram);
    UpdateData(false);
    return true;
}

bool dlg_patch_mgr::OnCommand(vn::wnd::WPARAM w_param, vn::wnd::LPARAM l_param)
{
    if (vn::wnd::LOWORD(w_param) == kIdCopyButton && vn::wnd::HIWORD(w_param) == vn::wnd::BN_CLICKED) {
        OnCopy();
        return true;
    }
    return CDialog::OnCommand(w_param, l_param);
}

void dlg_patch_mgr::OnCopy()
{
    // An entry that fails the exchange keeps the dialog open with nothing copied.
    if (!UpdateData(true)) return;
    int first = first_ - 1;
    int last = last_ - 1;
    if (last < first) std::swap(first, last);
    if (owner_) {
        // The current program is never overwritten by its own copy.
        const int current = owner_->GetProgram();
        // If the range is just the current program, both ends move past each other and nothing is
        // copied.
        if (current == first) ++first;
        if (current == last) --last;
        // Range 2 to 9 with current 5 becomes two copies, 2 to 4 and 6 to 9.
        if (first < current && current < last) {
            owner_->CopyCurrentProgram(first, current - 1);
            first = current + 1;
        }
        if (first <= last) owner_->CopyCurrentProgram(first, last);
    }
    EndDialog(0);
}
