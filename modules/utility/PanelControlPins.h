#pragma once
#include "engine/ModulePins.h"

// Pins every panel control module carries beside its own, and the readings
// meters publish for their panels.

template <class M>
constexpr ModulePin<M> ShowTitleIn(int id)
{
    return {id,
            {.name = u"Show Title On Panel",
             .datatype = DT_BOOL,
             .default_text = u"1",
             .flags = IO_MINIMISED,
             .notes = u"Leaves control's title blank on Control Panel"}};
}

// The value patch memory stores, arriving on the audio side.
template <class M, class T>
constexpr ModulePin<M> PatchValueIn(int id, PinDataType datatype, T M::*value)
{
    return {id,
            {.name = u"patchValue", .datatype = datatype, .default_text = u"0", .flags = IO_PATCH_STORE | IO_PRIVATE},
            value};
}

// The same value towards the panel.
template <class M>
constexpr ModulePin<M> PatchValueToPanel(int id, PinDataType datatype)
{
    return {id,
            {.name = u"patchValue",
             .direction = DR_OUT,
             .datatype = datatype,
             .flags = IO_PATCH_STORE | IO_PRIVATE | IO_UI_COMMUNICATION}};
}

template <class M>
constexpr ModulePin<M> HintToPanel(int id)
{
    return {id,
            {.name = u"Hint", .direction = DR_OUT, .datatype = DT_TEXT, .flags = IO_MINIMISED | IO_UI_COMMUNICATION}};
}

// A reading a meter publishes for its panel; a patch change leaves it alone.
// The field may belong to a base of M.
template <class M, class T, class Owner>
constexpr ModulePin<M> ReadingOut(int id, PinDataType datatype, T Owner::*value)
{
    return {id,
            {.name = u"patchValue",
             .direction = DR_OUT,
             .datatype = datatype,
             .default_text = u"0",
             .flags = IO_PATCH_STORE | IO_PRIVATE | IO_IGNORE_PATCH_CHANGE},
            static_cast<T M::*>(value)};
}

template <class M>
constexpr ModulePin<M> ReadingToPanel(int id, PinDataType datatype)
{
    return {id,
            {.name = u"patchValue",
             .direction = DR_OUT,
             .datatype = datatype,
             .flags = IO_PATCH_STORE | IO_PRIVATE | IO_IGNORE_PATCH_CHANGE | IO_UI_COMMUNICATION}};
}
