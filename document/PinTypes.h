#pragma once
// Pin vocabulary of the document model. Data types, directions and pin
// flags are shared with the processing side (engine/PinDescription.h); the
// plug events, field codes and view kinds below are the document's own.
#include <cstdint>

#include "engine/PinDescription.h"
#include "parameters/ParameterField.h"

// Plug events passed along wires by NotifyUpstream / NotifyDownstream.
// A code space of their own, not notification codes.
enum PlugEvent : int {
    PLUG_EVENT_ENUM_LIST_CHANGED = 27,
    PLUG_EVENT_GUI_INPUT_UNWIRED = 54,
};

// View kinds.
enum ViewKind : int {
    VIEW_PANEL = 128,
    VIEW_STRUCTURE = 256,
    VIEW_PROPERTIES = 512,
};
