#pragma once
// How the panel converters write a number as text: 10 significant digits,
// fixed-point for decimal exponents -1 to 9, else d.ddddddddde+XXX; the
// fraction's trailing zeros go, the point stays (2 is "2.", 0.05 is
// "5.e-002"). The decimal point is a full stop whatever the locale.
#include <string>

namespace qrx {

std::string FormatNumber(double value);

// A text read as a decimal number, as C's atof reads it but in the "C"
// locale: leading blanks, an optional sign, the longest number; 0 when the
// text starts with none.
double ReadNumber(const std::string& text);

}  // namespace qrx
