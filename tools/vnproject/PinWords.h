#pragma once
// The words the tool uses for pin data types and directions, in messages
// and in the module list.

#include "engine/PinTypes.h"

namespace vnproject {

inline const char* DatatypeName(int datatype)
{
    switch (datatype) {
    case DT_ENUM:
        return "choice";
    case DT_TEXT:
        return "text";
    case DT_MIDI:
        return "MIDI";
    case DT_DOUBLE:
        return "double";
    case DT_BOOL:
        return "bool";
    case DT_FSAMPLE:
        return "audio";
    case DT_FLOAT:
        return "float";
    case DT_INT:
        return "int";
    case DT_BLOB:
        return "data";
    default:
        return "unknown";
    }
}

inline const char* DirectionName(int direction)
{
    return direction == DR_OUT ? "out" : "in";
}

}  // namespace vnproject
