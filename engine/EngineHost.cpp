#include "engine/EngineHost.h"

#include "platform/text/CString.h"

CString EngineHost::ResolveFilename(const CString& name, const CString& default_extension)
{
    const std::u16string& n = name.str();
    const auto separator = n.find_last_of(u"/\\");
    const auto dot = n.find_last_of(u'.');
    const bool has_extension = dot != std::u16string::npos && (separator == std::u16string::npos || dot > separator);
    if (has_extension || default_extension.IsEmpty()) return name;
    return CString(n + u"." + default_extension.str());
}
