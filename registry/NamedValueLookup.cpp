/*
 * Turns a text into a number by scanning a name table in order, and tells the user when nothing
 * fits. A null table counts as empty, and entries with a null name are skipped.
 */
#include "registry/NamedValueLookup.h"

#include "platform/win/MessageBox.h"

int LookupNamedValue(const std::u16string& text, const NamedValue* table, int count, int defaultValue,
                     const CString& errorMessage)
{
    if (text.empty()) return defaultValue;
    for (int i = 0; table && i < count; ++i) {
        if (table[i].name && text == table[i].name) return table[i].value;
    }
    vn::win::ShowMessageBox(errorMessage.view(), u"", vn::win::MB_OK | vn::win::MB_ICONERROR);
    return defaultValue;
}
