#pragma once
// Numbered fields of a patch parameter: the one small interface through which
// widgets, module libraries, the automator and the host reach every parameter.

#include <cstdint>

enum ParameterField : int32_t {
    FT_VALUE = 0,
    FT_SHORT_NAME = 1,
    FT_PATH = 2,
    FT_MENU_ITEMS = 3,
    FT_MENU_SELECTION = 4,
    FT_RANGE_MINIMUM = 5,
    FT_RANGE_MAXIMUM = 6,
    FT_ENUM_LIST = 7,
    FT_FILE_EXTENSION = 8,
    FT_IGNORE_PROGRAM_CHANGE = 9,
    FT_PRIVATE = 10,
    FT_AUTOMATION = 11,
    FT_AUTOMATION_SYSEX = 12,
    FT_DEFAULT = 13,
    FT_GRAB = 14,
    FT_NORMALIZED = 15,
    FT_HOST_OWNED = 16,
};

// Datatype of a field whose type does not depend on the parameter; -1 for the
// fields whose type the value or the metadata decides.
int32_t ParameterFieldDatatype(int32_t field);

// Byte size of a fixed-size field; -1 when the size varies or the parameter
// decides. The file extension answers 0 (it is text, sized by its content).
int32_t ParameterFieldSize(int32_t field);
