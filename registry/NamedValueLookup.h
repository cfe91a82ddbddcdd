#pragma once
// Named values read from description texts. GUI thread (it may show a
// message box).

#include <string>

#include "platform/text/CString.h"

struct NamedValue {
    const char16_t* name;
    int value;
};

// Empty text -> defaultValue; the first entry whose name equals the text
// exactly -> its value; otherwise errorMessage is shown in a message box
// with the error icon and defaultValue is returned.
int LookupNamedValue(const std::u16string& text, const NamedValue* table, int count, int defaultValue,
                     const CString& errorMessage);
