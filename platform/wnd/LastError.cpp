/*
 * Keeps one error code per thread, which SetLastError replaces and GetLastError reads without
 * clearing, and turns codes into fixed English sentences.
 */
#include "platform/wnd/LastError.h"

#include <string>

namespace vn::wnd {
namespace {

// Each thread starts at 0, which is ERROR_SUCCESS, and does not see codes set by others.
thread_local DWORD t_lastError = 0;

}  // namespace

DWORD GetLastError() noexcept
{
    return t_lastError;
}
void SetLastError(DWORD code) noexcept
{
    t_lastError = code;
}

// Depends only on its argument, so asking for a text leaves the stored code alone.
std::u16string SystemErrorText(DWORD code)
{
    switch (code) {
    case ERROR_SUCCESS:
        return u"The operation completed successfully.";
    case ERROR_FILE_NOT_FOUND:
        return u"The system cannot find the file specified.";
    case ERROR_PATH_NOT_FOUND:
        return u"The system cannot find the path specified.";
    case ERROR_ACCESS_DENIED:
        return u"Access is denied.";
    case ERROR_INVALID_HANDLE:
        return u"The handle is invalid.";
    case ERROR_NOT_ENOUGH_MEMORY:
        return u"Not enough memory resources are available to process this command.";
    case ERROR_BAD_FORMAT:
        return u"An attempt was made to load a program with an incorrect format.";
    case ERROR_INVALID_DATA:
        return u"The data is invalid.";
    case ERROR_INVALID_PARAMETER:
        return u"The parameter is incorrect.";
    case ERROR_RESOURCE_NAME_NOT_FOUND:
        return u"The specified resource name cannot be found in the image file.";
    default: {
        // Digits are plain ASCII, so widening them one by one to UTF-16 is exact: code 1234 gives
        // "Error 1234."
        const std::string n = std::to_string(code);
        return u"Error " + std::u16string(n.begin(), n.end()) + u".";
    }
    }
}

}  // namespace vn::wnd
