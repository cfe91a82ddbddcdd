#pragma once
// What a fixture module saw, one line per observation, for the tests to
// read through the library's extra exports fixture_log and fixture_clear.
// Test fixtures only: a real module keeps no library-wide state.
#include <cstdarg>
#include <cstdio>
#include <string>

#include "vn_sdk/ModuleInterface.h"

namespace fixture {

inline std::string& Log()
{
    static std::string text;
    return text;
}

__attribute__((format(printf, 1, 2))) inline void Note(const char* format, ...)
{
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    Log() += line;
    Log() += '\n';
}

}  // namespace fixture

#define VN_FIXTURE_LOG_EXPORTS              \
    VN_SDK_EXPORT const char* fixture_log() \
    {                                       \
        return fixture::Log().c_str();      \
    }                                       \
    VN_SDK_EXPORT void fixture_clear()      \
    {                                       \
        fixture::Log().clear();             \
    }
