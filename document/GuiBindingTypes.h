#pragma once
// The GUI value types a document pin binds to, by pin data type:
// enumeration (short with its list), file name text, bool, ranged float, int.
#include "parameters/MetaData.h"
#include "parameters/control_std.h"
#include "parameters/variable.h"
#include "platform/text/CString.h"

using GuiEnumVariable = variable_base<short, MetaData_enum>;
using GuiTextVariable = variable_base<CString, MetaData_filename>;
using GuiBoolVariable = variable_base<bool, MetaData_none>;
using GuiFloatVariable = variable_base<float, MetaData_ranged<float>>;
using GuiIntVariable = variable_base<int, MetaData_none>;

// Sets a GUI variable of the pin data type from the value text; false when
// the variable is not of that type (or the type has no GUI value).
bool SetGuiVariableFromText(generic_feature* variable, int datatype, const CString& text);
