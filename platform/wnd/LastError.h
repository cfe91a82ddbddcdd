#pragma once
// The last error of a failed call on this thread, and the system's text for
// an error code, as the platform reports them. Any thread.

#include <string>

#include "platform/wnd/WndTypes.h"

namespace vn::wnd {

inline constexpr DWORD ERROR_SUCCESS = 0;
inline constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
inline constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
inline constexpr DWORD ERROR_ACCESS_DENIED = 5;
inline constexpr DWORD ERROR_INVALID_HANDLE = 6;
inline constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
inline constexpr DWORD ERROR_BAD_FORMAT = 11;
inline constexpr DWORD ERROR_INVALID_DATA = 13;
inline constexpr DWORD ERROR_INVALID_PARAMETER = 87;
inline constexpr DWORD ERROR_RESOURCE_NAME_NOT_FOUND = 1814;

DWORD GetLastError() noexcept;
void SetLastError(DWORD code) noexcept;
// The text for a code ("The system cannot find the file specified.").
std::u16string SystemErrorText(DWORD code);

}  // namespace vn::wnd
