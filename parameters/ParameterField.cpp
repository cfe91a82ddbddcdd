/*
 * Answers the datatype and byte size of a numbered field from two fixed switches, with -1 sending
 * the caller to the value or the metadata instead.
 */
#include "parameters/ParameterField.h"

#include "engine/PinTypes.h"

int32_t ParameterFieldDatatype(int32_t field)
{
    switch (field) {
    case FT_SHORT_NAME:
    case FT_PATH:
    case FT_MENU_ITEMS:
    case FT_ENUM_LIST:
    case FT_FILE_EXTENSION:
    case FT_AUTOMATION_SYSEX:
        return DT_STRING;
    case FT_MENU_SELECTION:
    case FT_AUTOMATION:
        return DT_INT;
    case FT_IGNORE_PROGRAM_CHANGE:
    case FT_PRIVATE:
    case FT_GRAB:
    case FT_HOST_OWNED:
        return DT_BOOL;
    case FT_NORMALIZED:
        return DT_FLOAT;
    default:
        return -1;
    }
}

int32_t ParameterFieldSize(int32_t field)
{
    switch (field) {
    case FT_MENU_SELECTION:
    case FT_AUTOMATION:
    case FT_NORMALIZED:
        return 4;
    // The one text field that answers 0; the other text fields fall to the default and answer -1.
    case FT_FILE_EXTENSION:
        return 0;
    case FT_IGNORE_PROGRAM_CHANGE:
    case FT_PRIVATE:
    case FT_GRAB:
    case FT_HOST_OWNED:
        return 1;
    default:
        return -1;
    }
}
