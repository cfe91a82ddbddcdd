#pragma once
// How a module type record completes the file name of its library: the
// application's rule (names without a folder go into the plug-in's data
// folder), installed by the start-up; before that, and in tools, only the
// default extension is added to a name that has none. GUI thread.
#include "platform/text/CString.h"

using ModuleFileResolver = CString (*)(const CString& name, const CString& default_extension);

void SetModuleFileResolver(ModuleFileResolver resolver) noexcept;
CString ResolveModuleFileName(const CString& name, const CString& default_extension);
