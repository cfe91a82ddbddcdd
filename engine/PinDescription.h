#pragma once
#include <cstdint>
#include <vector>

#include "engine/PinTypes.h"

// The description of one pin: what a module type lists for each of its pins,
// what static registration records hold, and what a processing plug is made
// from. Texts are not owned: they point at literals or at storage that
// outlives the use (a type record's description). `variable` points at the
// module member that holds the pin's value (type by data type),
// `buffer_slot` at the module's float* member that receives the pin's
// samples at open; neither is owned and both are null in static records.
struct PinDescription {
    const char16_t* name = u"";
    PinDirection direction = DR_IN;
    PinDataType datatype = DT_FLOAT;
    const char16_t* default_text = u"";
    const char16_t* enum_list = u"";            // enumeration list, file extension or range
    uint32_t flags = 0;                         // PinFlags
    const char16_t* notes = u"";                // the hint shown for the pin
    ParameterField parameter_field = FT_VALUE;  // which parameter field a stored pin addresses
    void* variable = nullptr;
    float** buffer_slot = nullptr;
    int plug_id = -1;  // duplicate index of a duplicated pin; -1 for ordinary pins
    // Patch parameter of a stored pin when its lister numbers them; -1: the
    // type record's rule (module libraries number theirs).
    int parameter_id = -1;
};

using PinList = std::vector<PinDescription>;
