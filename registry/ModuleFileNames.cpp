/*
 * Completes library file names through an installed resolver, or by adding the default extension
 * while none is set.
 */
#include "registry/ModuleFileNames.h"

namespace {

ModuleFileResolver g_resolver = nullptr;

CString WithDefaultExtension(const CString& name, const CString& default_extension)
{
    const std::u16string& n = name.str();
    const auto separator = n.find_last_of(u"/\\");
    const auto dot = n.find_last_of(u'.');
    // A dot counts only after the last separator: "a.b/c" with default "dll" becomes "a.b/c.dll",
    // while "a/c.x" stays unchanged.
    const bool has_extension = dot != std::u16string::npos && (separator == std::u16string::npos || dot > separator);
    if (has_extension || default_extension.IsEmpty()) return name;
    return CString(n + u"." + default_extension.str());
}

}  // namespace

void SetModuleFileResolver(ModuleFileResolver resolver) noexcept
{
    g_resolver = resolver;
}

CString ResolveModuleFileName(const CString& name, const CString& default_extension)
{
    return g_resolver ? g_resolver(name, default_extension) : WithDefaultExtension(name, default_extension);
}
