/*
 * Shows each distinct problem text once, remembering shown texts in a mutex-guarded set.
 */
#include "registry/ModuleLibraryReport.h"

#include <mutex>
#include <set>

#include "platform/win/MessageBox.h"

namespace {
std::mutex& ReportedMutex()
{
    static std::mutex mutex;
    return mutex;
}
std::set<std::u16string>& Reported()
{
    static std::set<std::u16string> texts;
    return texts;
}
}  // namespace

void ReportModuleLibraryProblem(const CString& text)
{
    {
        // The inner block releases the mutex before the message box opens, so it isn't held while
        // the user reads.
        std::lock_guard<std::mutex> lock(ReportedMutex());
        if (!Reported().insert(text.str()).second) return;
    }
    vn::win::ShowMessageBox(text.view(), u"vn_vst", vn::win::MB_OK | vn::win::MB_ICONWARNING);
}

void ForgetReportedModuleLibraryProblems()
{
    std::lock_guard<std::mutex> lock(ReportedMutex());
    Reported().clear();
}
