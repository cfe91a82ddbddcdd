#pragma once
// Why a module library, or one of its module types, is missing: told to the
// user once per process through the message sink (a project that uses the
// library would otherwise repeat it for every module and voice). GUI thread.
#include "platform/text/CString.h"

void ReportModuleLibraryProblem(const CString& text);
// Tests: the next report of any text is shown again.
void ForgetReportedModuleLibraryProblems();
