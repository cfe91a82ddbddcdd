#pragma once
// A module's pin table: one constexpr entry per pin, in the order of the
// module's `enum Pin`, each with its description and the member of the
// module that holds the pin's value. `static_assert(PinTableIsValid(...))`
// checks the order against the enum and each member's type against the pin's
// data type; ListPinTable turns the table into the pin list of one module.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <variant>

#include "engine/MidiHelpers.h"
#include "engine/PinDescription.h"
#include "engine/UPlug.h"
#include "engine/midi_output.h"

// A base class with pins gives its table as a function template over the
// module M that derives from it (template <class M> static constexpr auto
// BasePins()); its members then convert to members of M.
//
// Where a pin's value lives in module M, by data type: the enumeration
// (int16_t), text (std::u16string), MIDI output (midi_output), MIDI input
// (uint8_t placeholder), double, bool (uint8_t or bool), float, int32_t,
// blob (MpBlob), or, for audio pins, the float* that receives the sample
// buffer. No member: the plug keeps its own storage.
template <class M>
using PinVariable = std::variant<std::monostate, int16_t M::*, std::u16string M::*, midi_output M::*, uint8_t M::*,
                                 double M::*, bool M::*, float M::*, int32_t M::*, MpBlob M::*, float * M::*>;

template <class M>
struct ModulePin {
    int id = -1;  // the module's enum Pin value
    PinDescription description{};
    PinVariable<M> variable{};
};

namespace pin_table_detail {

template <class M>
constexpr bool VariableFits(const ModulePin<M>& pin)
{
    const auto& v = pin.variable;
    if (std::holds_alternative<std::monostate>(v)) return true;
    const bool out = pin.description.direction == DR_OUT;
    switch (pin.description.datatype) {
    case DT_ENUM:
        return std::holds_alternative<int16_t M::*>(v);
    case DT_TEXT:
        return std::holds_alternative<std::u16string M::*>(v);
    case DT_MIDI:
        return out ? std::holds_alternative<midi_output M::*>(v) : std::holds_alternative<uint8_t M::*>(v);
    case DT_DOUBLE:
        return std::holds_alternative<double M::*>(v);
    case DT_BOOL:
        return std::holds_alternative<bool M::*>(v) || std::holds_alternative<uint8_t M::*>(v);
    case DT_FSAMPLE:
        return std::holds_alternative<float * M::*>(v);
    case DT_FLOAT:
        return std::holds_alternative<float M::*>(v);
    case DT_INT:
        return std::holds_alternative<int32_t M::*>(v);
    case DT_BLOB:
        return std::holds_alternative<MpBlob M::*>(v);
    }
    return false;
}

}  // namespace pin_table_detail

// True when entry i has id i for every i, the table has `count` entries, and
// every member fits its pin's data type.
template <class M, size_t N>
constexpr bool PinTableIsValid(const std::array<ModulePin<M>, N>& table, size_t count)
{
    if (N != count) return false;
    for (size_t i = 0; i < N; ++i) {
        if (table[i].id != static_cast<int>(i)) return false;
        if (!pin_table_detail::VariableFits(table[i])) return false;
    }
    return true;
}

// One table from two: a base class's pins, then the module's own.
template <class M, size_t A, size_t B>
constexpr std::array<ModulePin<M>, A + B> JoinPins(const std::array<ModulePin<M>, A>& first,
                                                   const std::array<ModulePin<M>, B>& second)
{
    std::array<ModulePin<M>, A + B> out{};
    for (size_t i = 0; i < A; ++i) out[i] = first[i];
    for (size_t i = 0; i < B; ++i) out[A + i] = second[i];
    return out;
}

// The pin list of one module: the table's descriptions with the module's
// members as their value and buffer locations.
template <class M, size_t N>
void ListPinTable(PinList& pins, const std::array<ModulePin<M>, N>& table, M& module)
{
    for (const ModulePin<M>& pin : table) {
        PinDescription d = pin.description;
        std::visit(
            [&](auto member) {
                using T = decltype(member);
                if constexpr (std::is_same_v<T, float * M::*>)
                    d.buffer_slot = &(module.*member);
                else if constexpr (!std::is_same_v<T, std::monostate>)
                    d.variable = &(module.*member);
            },
            pin.variable);
        pins.push_back(d);
    }
}

// --- builders for the pins most modules share ---

template <class M>
constexpr ModulePin<M> AudioIn(int id, const char16_t* name, float* M::*buffer, const char16_t* default_text = u"0",
                               uint32_t flags = 0, const char16_t* notes = u"")
{
    return {id,
            {.name = name,
             .direction = DR_IN,
             .datatype = DT_FSAMPLE,
             .default_text = default_text,
             .flags = flags,
             .notes = notes},
            buffer};
}

template <class M>
constexpr ModulePin<M> AudioOut(int id, const char16_t* name, float* M::*buffer, uint32_t flags = 0,
                                const char16_t* notes = u"")
{
    return {id,
            {.name = name,
             .direction = DR_OUT,
             .datatype = DT_FSAMPLE,
             .default_text = u"0",
             .flags = flags,
             .notes = notes},
            buffer};
}

template <class M>
constexpr ModulePin<M> MidiIn(int id, uint8_t M::*placeholder, uint32_t flags = 0, const char16_t* notes = u"")
{
    return {id,
            {.name = u"MIDI In",
             .direction = DR_IN,
             .datatype = DT_MIDI,
             .default_text = u"0",
             .flags = flags,
             .notes = notes},
            placeholder};
}

template <class M>
constexpr ModulePin<M> MidiOut(int id, midi_output M::*output, uint32_t flags = 0, const char16_t* notes = u"")
{
    return {
        id, {.name = u"MIDI Out", .direction = DR_OUT, .datatype = DT_MIDI, .flags = flags, .notes = notes}, output};
}

// A MIDI output the patch never shows (wired by the graph builder).
template <class M>
constexpr ModulePin<M> HiddenMidiOut(int id, midi_output M::*output, const char16_t* name = u"Hidden Output")
{
    return {id,
            {.name = name, .direction = DR_OUT, .datatype = DT_MIDI, .default_text = u"0", .flags = IO_PRIVATE},
            output};
}

// The MIDI channel a module listens to: every channel (-1) or one of 1 to 16
// (stored 0 to 15). Channel pins carry the 0x1 bit as well, as stored
// projects do.
template <class M>
constexpr ModulePin<M> ChannelIn(int id, int16_t M::*channel,
                                 uint32_t flags = IO_IGNORE_PATCH_CHANGE | IO_AUDIO_NONLINEAR)
{
    return {id,
            {.name = u"Channel",
             .direction = DR_IN,
             .datatype = DT_ENUM,
             .default_text = u"-1",
             .enum_list = kMidiChannelEnumList,
             .flags = flags,
             .notes = u"MIDI Channel"},
            channel};
}

// --- modules registered by a static record ---

// The descriptions of a pin table without module members: what a static
// registration record lists. Constant-evaluated, so the record's array
// lives in read-only data.
template <class M, size_t N>
constexpr std::array<PinDescription, N> PinDescriptions(const std::array<ModulePin<M>, N>& table)
{
    std::array<PinDescription, N> out{};
    for (size_t i = 0; i < N; ++i) out[i] = table[i].description;
    return out;
}

// ug_base::BindPlugVariable of a module whose plugs are made from its
// record: points the plug at the member that the table names for the pin.
// Other pin ids, and pins without a member, are left unbound. GUI thread,
// while the graph is built.
template <class M, size_t N>
void BindTablePlug(const std::array<ModulePin<M>, N>& table, M& module, int pin_id, UPlug& plug)
{
    if (pin_id < 0 || static_cast<size_t>(pin_id) >= N) return;
    std::visit(
        [&](auto member) {
            using T = decltype(member);
            if constexpr (std::is_same_v<T, float * M::*>)
                plug.buffer_slot = &(module.*member);
            else if constexpr (!std::is_same_v<T, std::monostate>)
                plug.value_ptr = &(module.*member);
        },
        table[static_cast<size_t>(pin_id)].variable);
}
