#pragma once
// Checks of a built-in module type against its expected registration and
// pin table.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "engine/PinDescription.h"
#include "engine/ug_base.h"
#include "platform/text/CString.h"
#include "registry/ModuleRegistry.h"
#include "registry/ModuleTypeFlags.h"
#include "registry/Module_Info.h"

namespace utility_test {

struct PinShape {
    const char16_t* name;
    int direction;
    int datatype;
    const char16_t* def;
    int flags;
};

// The pins from index `first` on are the expected ones, in order.
inline void ExpectPins(const PinList& pins, size_t first, std::span<const PinShape> expected)
{
    ASSERT_EQ(pins.size(), first + expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const PinDescription& p = pins[first + i];
        EXPECT_EQ(std::u16string_view(p.name), std::u16string_view(expected[i].name)) << first + i;
        EXPECT_EQ(p.direction, expected[i].direction) << first + i;
        EXPECT_EQ(p.datatype, expected[i].datatype) << first + i;
        EXPECT_EQ(std::u16string_view(p.default_text), std::u16string_view(expected[i].def)) << first + i;
        EXPECT_EQ(p.flags, expected[i].flags) << first + i;
    }
}

struct Registration {
    const char16_t* id;
    int flags;  // as registered, before MI_PINS_FROM_DSP is added
    int name_id;
    int group_id;
    const char* class_name;
};

// The type is registered as given and makes its processing class.
inline void ExpectRegistration(const Registration& r)
{
    Module_Info* type = LookupModuleInfo(CString(r.id));
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->GetFlags(), r.flags | MI_PINS_FROM_DSP);
    EXPECT_EQ(type->GetNameResourceId(), r.name_id);
    EXPECT_EQ(type->GetGroupResourceId(), r.group_id);
    std::unique_ptr<ug_base> dsp(type->CreateDspObject());
    ASSERT_NE(dsp, nullptr);
    EXPECT_STREQ(dsp->GetClassName(), r.class_name);
}

}  // namespace utility_test
