/*
 * Supplies the base behaviour of the file and vendor calls. OpenReadFile goes through the virtual
 * ResolveFilename, so a derived class that overrides only the naming changes what is opened here
 * too.
 */
#include "engine/EngineHost.h"

#include "platform/mfc/CFile.h"
#include "platform/mfc/CStdioFile.h"
#include "platform/text/CString.h"

CString EngineHost::ResolveFilename(const CString& name, const CString& default_extension)
{
    const std::u16string& n = name.str();
    const auto separator = n.find_last_of(u"/\\");
    const auto dot = n.find_last_of(u'.');
    // A dot counts only after the last separator: "a.b/c" with "txt" becomes "a.b/c.txt".
    const bool has_extension = dot != std::u16string::npos && (separator == std::u16string::npos || dot > separator);
    if (has_extension || default_extension.IsEmpty()) return name;
    return CString(n + u"." + default_extension.str());
}

std::unique_ptr<CFile> EngineHost::OpenReadFile(const CString& name, const CString& default_extension)
{
    auto file = std::make_unique<CStdioFile>();
    if (!file->Open(ResolveFilename(name, default_extension),
                    CFile::modeRead | CFile::typeBinary | CFile::shareDenyNone))
        return nullptr;
    return file;
}

CString EngineHost::GetVendorText()
{
    return CString();
}
