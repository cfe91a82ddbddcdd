#pragma once
// One pin as a module description gives it, while it is read.
#include <cstdint>

#include "platform/text/CString.h"

struct PinRecord {
    int32_t flags = 0;
    int32_t direction = 0;  // 0 input, 1 output
    int32_t datatype = 0;
    CString name;
    CString notes;
    CString metadata;
    CString defaultText;
    CString hostControlName;

    void Clear() { *this = PinRecord{}; }
};
