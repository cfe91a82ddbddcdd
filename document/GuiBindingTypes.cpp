/*
 * Parses a value text by pin data type and stores it in a GUI variable, provided the variable
 * really has the matching C++ type.
 */
#include "document/GuiBindingTypes.h"

#include "document/DocumentCodes.h"
#include "document/NumberConversion.h"

namespace {
// The cast also yields null for a null variable, so both a missing and a mismatched variable
// answer false and nothing is stored.
template <class V, class T>
bool SetAs(generic_feature* variable, const T& value)
{
    auto* typed = dynamic_cast<V*>(variable);
    if (!typed) return false;
    typed->SetValue(value, nullptr);
    return true;
}
}  // namespace

bool SetGuiVariableFromText(generic_feature* variable, int datatype, const CString& text)
{
    switch (datatype) {
    case DT_ENUM:
        return SetAs<GuiEnumVariable>(variable, static_cast<short>(StringToInt(text)));
    case DT_STRING:
        return SetAs<GuiTextVariable>(variable, text);
    case DT_BOOL:
        return SetAs<GuiBoolVariable>(variable, StringToInt(text) != 0);
    case DT_FSAMPLE:
    case DT_FLOAT:
        return SetAs<GuiFloatVariable>(variable, static_cast<float>(StringToDouble(text)));
    case DT_INT:
        return SetAs<GuiIntVariable>(variable, StringToInt(text));
    default:
        return false;
    }
}
