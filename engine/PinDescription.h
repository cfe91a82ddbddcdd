#pragma once
#include <string>
#include <vector>

#include "engine/PinTypes.h"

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
