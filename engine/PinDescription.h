#pragma once
#include <string>
#include <vector>

// Pin data types, directions and description flags shared by document pins
// and processing plugs.
enum PinDataType : int {
    DT_ENUM = 0,
    DT_TEXT = 1,
    DT_STRING = 1,
    DT_MIDI = 2,
    DT_DOUBLE = 3,
    DT_BOOL = 4,
    DT_FSAMPLE = 5,
    DT_FLOAT = 6,
    DT_INT = 8,
    DT_BLOB = 10,
};

enum PinDirection : int {
    DR_IN = 0,
    DR_OUT = 1,
    DR_SETTING = 3,  // module SDK only; never held by a description
};

enum PinFlags : int {
    IO_AUDIO_NONLINEAR = 0x1,  // added to audio inputs lacking IO_LINEAR_INPUT
    IO_IGNORE_PATCH_CHANGE = 0x2,
    IO_AUTO_RENAME = 0x4,
    IO_AUTO_DUPLICATE = 0x8,
    IO_FILENAME = 0x10,
    IO_VALUE_OUTPUT = 0x20,
    IO_VARIABLE_PIN = 0x40,
    IO_GROWING_INPUT = 0x80,
    IO_PRIVATE = 0x100,
    IO_LINEAR_INPUT = 0x200,
    IO_UI_COMMUNICATION = 0x400,
    IO_AUTO_ENUM_LIST = 0x800,
    IO_HIDE_WITH_SPARE = 0x1000,
    IO_NO_AUTOMATION = 0x2000,
    IO_NO_LIST_CHECK = 0x4000,
    IO_DSP_AND_UI = 0x8000,
    IO_PATCH_STORE = 0x10000,
    IO_PRIVATE_PARAMETER = 0x20000,
    IO_MINIMISED = 0x40000,
    IO_CONTAINER_PLUG = 0x80000,
    IO_CONTAINER_IO = 0x80000,
    IO_DSP_GUI_PIN = 0x100000,
    IO_HOST_CONNECT = 0x200000,
    IO_POLYPHONIC = 0x400000,
    IO_POLYPHONIC_GATE = 0x800000,
    IO_AUTO_CONFIGURE_PARAMETER = 0x2000000,
};

// What the processing side needs of one pin description: the record a module
// type lists for each of its pins. `variable` points at the module member that
// holds the pin's value (type by data type), `buffer_slot` at the module's
// float* member that receives the pin's samples at open. Neither is owned.
struct PinDescription {
    std::u16string name;
    int direction = DR_IN;
    int datatype = DT_FLOAT;
    std::u16string default_text;
    std::u16string enum_list;
    int flags = 0;
    std::u16string notes;
    void* variable = nullptr;
    float** buffer_slot = nullptr;
    int plug_id = -1;   // duplicate index of a duplicated pin; -1 for ordinary pins
};

using PinList = std::vector<PinDescription>;
