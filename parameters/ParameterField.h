#pragma once
// Types and sizes of the numbered patch-parameter fields.
#include <cstdint>

#include "engine/PinTypes.h"

// Datatype of a field whose type does not depend on the parameter; -1 for the
// fields whose type the value or the metadata decides.
int32_t ParameterFieldDatatype(int32_t field);

// Byte size of a fixed-size field; -1 when the size varies or the parameter
// decides. The file extension answers 0 (it is text, sized by its content).
int32_t ParameterFieldSize(int32_t field);
