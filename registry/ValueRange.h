#pragma once
// The four-number value range carried in a pin's metadata text.
#include "platform/text/CString.h"

struct ValueRange {
    double a = 100.0;
    double b = 0.0;
    double maximum = 10.0;
    double minimum = 0.0;

    bool operator==(const ValueRange&) const = default;
};

// Reads "A B max min" (items divided by a space or a comma). Anything but
// exactly four items gives the defaults; an item that is not a number reads 0.
ValueRange ParseValueRange(const CString& text);
