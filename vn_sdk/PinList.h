#pragma once
// A module's pin list as a constant table, and the record the engine asks
// for, filled from one row of it:
//
//   constexpr vn::sdk::PinSpec kPins[] = {
//       {"In", DR_IN, DT_FSAMPLE, "0"},
//       {"Mode", DR_IN, DT_ENUM, "1", "Off,On"},
//   };
//   bool GetPinProperties(int32_t index, VNPinProperties* p) override
//   {
//       void* const variables[] = {&in_, &mode_};
//       return DescribePin(kPins, variables, index, p);
//   }
#include <cstdint>
#include <span>

#include "vn_sdk/ModuleInterface.h"

namespace vn::sdk {

struct PinSpec {
    const char* name = nullptr;
    int32_t direction = DR_IN;
    int32_t datatype = DT_FSAMPLE;
    const char* default_text = nullptr;  // null: no default
    const char* list = nullptr;          // enumeration list or range text
    int32_t flags = 0;                   // PinFlag bits
};

// Row `index` with its variable (null: the SDK's storage); false past the
// last row or without a record.
inline bool DescribePin(std::span<const PinSpec> pins, std::span<void* const> variables, int32_t index,
                        VNPinProperties* p) noexcept
{
    if (!p || index < 0 || static_cast<size_t>(index) >= pins.size()) return false;
    const PinSpec& s = pins[static_cast<size_t>(index)];
    p->variable = static_cast<size_t>(index) < variables.size() ? variables[static_cast<size_t>(index)] : nullptr;
    p->direction = s.direction;
    p->datatype = s.datatype;
    p->name = s.name;
    p->default_text = s.default_text;
    p->list = s.list;
    p->flags = s.flags;
    return true;
}

}  // namespace vn::sdk
