#pragma once
// One patch parameter of a module type.
#include <cstdint>

#include "platform/text/CString.h"

inline constexpr int32_t PARAMETER_PERSISTENT = 0x1000000;
// Pin flags copied into a parameter made from a pin: ignore patch change,
// private parameter, host connect, polyphonic, polyphonic gate.
inline constexpr uint32_t PARAMETER_FLAGS_FROM_PIN = 0xE20002;

struct ParameterDescriptionRecord {
    int32_t parameterId = 0;
    int32_t flags = PARAMETER_PERSISTENT;
    int32_t automation = -1;
    CString name;
    CString defaultText;
    CString enumList;  // datatype 0 only
    int32_t datatype = 0;
};
