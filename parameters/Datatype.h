#pragma once
// Datatype codes of pins, patch parameters and their fields (DT_ENUM 0,
// DT_STRING 1, DT_DOUBLE 3, DT_BOOL 4, DT_FLOAT 6, DT_INT 8, DT_BLOB 10). The
// document model owns the enumeration; this header is where patch memory
// takes it from.

#include "document/PinTypes.h"
