#pragma once
// Codes of the document model's own: plug events passed along wires and the
// view kinds that module flags are tested against.
#include <cstdint>

#include "engine/PinTypes.h"

// Plug events passed along wires by NotifyUpstream / NotifyDownstream.
// A code space of their own, not notification codes.
enum PlugEvent : int {
    PLUG_EVENT_ENUM_LIST_CHANGED = 27,
    // An input changed its own setting and tells the pin that feeds it.
    PLUG_EVENT_SETTING_CHANGED = 47,
    PLUG_EVENT_GUI_INPUT_UNWIRED = 54,
};

// View kinds.
enum ViewKind : int {
    VIEW_PANEL = 128,
    VIEW_STRUCTURE = 256,
    VIEW_PROPERTIES = 512,
};
