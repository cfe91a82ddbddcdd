/*
 * Copies the compile-time name views into one table of CString objects that lookups then share by
 * reference.
 */
#include "engine/ControllerNames.h"

namespace {

std::array<CString, kControllerCount> BuildNames()
{
    std::array<CString, kControllerCount> names;
    for (int i = 0; i < kControllerCount; ++i) {
        const std::u16string_view named = controller_names::kNamed[static_cast<size_t>(i)];
        if (named.empty())
            names[static_cast<size_t>(i)].Format(u"%3d", i);
        else
            names[static_cast<size_t>(i)] = CString(named);
    }
    return names;
}

}  // namespace

const std::array<CString, kControllerCount>& ControllerNames()
{
    // The first call builds the table; C++ makes concurrent first callers wait until it is
    // complete.
    static const std::array<CString, kControllerCount> names = BuildNames();
    return names;
}

const CString& GetControllerName(int controller)
{
    // Static, so the reference returned for -1 or 128 stays valid.
    static const CString none;
    if (controller < 0 || controller >= kControllerCount) return none;
    return ControllerNames()[static_cast<size_t>(controller)];
}
