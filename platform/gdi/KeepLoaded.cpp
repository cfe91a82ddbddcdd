#include "platform/gdi/KeepLoaded.h"

#include <dlfcn.h>

namespace vn::gdi {

bool KeepLoaded(std::initializer_list<const char*> sonames) noexcept
{
    // The handles are never closed: resident libraries stay anyway.
    for (const char* name : sonames) (void)dlopen(name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
    return true;
}

}  // namespace vn::gdi
