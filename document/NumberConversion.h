#pragma once
// Numbers from and to text, independent of the process locale. Text to
// number: leading white space is skipped, trailing text ignored, and text
// that does not start with a number gives 0. Integers are read with the
// range of a 32-bit long (the C "long" of the original platform): a value
// beyond it is clamped to -2147483648 or 2147483647. Any thread.

#include <string>

#include "platform/text/CString.h"

double StringToDouble(const CString& text);
// Radix 0 or 2 to 36 as the C conversion takes it; any other radix gives 0.
int StringToInt(const CString& text, int radix = 10);
float WStringToFloat(const std::u16string& text);
int WStringToInt(const std::u16string& text, int radix = 10);

// "%d".
CString IntToString(int value);
// "%f" without trailing zeros, and without the "." when nothing follows it:
// 1.5 -> "1.5", 2 -> "2".
CString FloatToString(double value);
// "%.*f"; a negative precision is chosen from the magnitude: 0 -> 1 decimal,
// |v| < 0.1 -> 4, 0.1 <= |v| <= 10 -> 2, above -> 1. A value above -1 that
// prints as only zeros loses its "-" (-0.001 at 2 decimals -> "0.00").
CString FloatToStringAuto(float value, int precision = -1);
