#pragma once
// Module type flags of a module type record (not the processing flag word).
#include <cstdint>

enum ModuleTypeFlags : int32_t {
    MI_CONTAINER_BIT0 = 0x1,  // carried and archived; no meaning in this system
    MI_CONTAINER_BIT1 = 0x2,  // carried and archived; no meaning in this system
    MI_IO_MODULE = 0x4,
    MI_UNUSED_BIT3 = 0x8,  // carried and archived; no meaning in this system
    MI_NOTE_SOURCE = 0x20,
    MI_OWN_CONTAINER = 0x40,
    MI_PANEL_GUI = 0x80,
    MI_STRUCTURE_VIEW = 0x100,
    MI_PINS_FROM_DSP = 0x1000,
    MI_NO_GRAPHICS = 0x2000,
    MI_NO_PANEL_FRAME = 0x4000,
};
