/*
 * Keeps one process-wide pointer and falls back to a static object that cancels at once, so
 * callers need no null check.
 */
#include "parameters/DialogService.h"

#include "platform/win/MessageBox.h"

namespace {

class HeadlessDialogs final : public DialogService {
public:
    int AssignController(IGuiHost*, IGuiHostParameter*) override { return vn::win::IDCANCEL; }
};

HeadlessDialogs g_headless;
DialogService* g_installed = nullptr;

}  // namespace

DialogService& GetDialogService()
{
    return g_installed ? *g_installed : static_cast<DialogService&>(g_headless);
}

DialogService* SetDialogService(DialogService* service)
{
    // The default is reported as null, so handing the result back later restores it.
    DialogService* previous = g_installed;
    g_installed = service;
    return previous;
}
