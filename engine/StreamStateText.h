#pragma once

// Names of the stream states for diagnostics: "ST_STOP" (0), "ST_STATIC" (1),
// "ST_RUN" (2), any other value "GetStatString ERROR".
constexpr const char16_t* GetStatString(int state) noexcept
{
    switch (state) {
    case 0:
        return u"ST_STOP";
    case 1:
        return u"ST_STATIC";
    case 2:
        return u"ST_RUN";
    default:
        return u"GetStatString ERROR";
    }
}
