/*
 * Registers the built-in window classes once, on the first request, and keeps a separate list of
 * cleanup functions that RunIdleCleanups calls in the order they were registered. Both the flag
 * and the list are function-level statics, so they exist from first use on.
 */
#include "platform/wnd/SystemClasses.h"

#include <vector>

#include "platform/text/CString.h"

namespace vn::wnd::detail {

void EnsureSystemClasses()
{
    static bool done = false;
    if (done) return;
    // Set before the registrations, so a nested call from one of them returns at once.
    done = true;
    RegisterButtonClass();
    RegisterStaticClass();
    RegisterEditClass();
    RegisterListBoxClass();
    RegisterComboBoxClass();
    RegisterTrackBarClass();
    RegisterUpDownClass();
    RegisterToolTipClass();
    RegisterDialogClass();
    RegisterMenuClass();
}

bool IsDialogClass(std::u16string_view name)
{
    return name == kDialogClassName;
}

namespace {

std::vector<void (*)()>& Cleanups()
{
    static std::vector<void (*)()> cleanups;
    return cleanups;
}

}  // namespace

void RegisterIdleCleanup(void (*cleanup)())
{
    for (auto* c : Cleanups())
        if (c == cleanup) return;
    Cleanups().push_back(cleanup);
}

void RunIdleCleanups()
{
    for (auto* c : Cleanups()) c();
}

}  // namespace vn::wnd::detail
