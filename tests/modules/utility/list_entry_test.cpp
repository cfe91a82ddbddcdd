// The audio side of a panel list choice: the stored choice leaves on
// "Choice" as a value at the module's time, every time it arrives.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/UPlug.h"
#include "engine/ug_module.h"
#include "modules/utility/ug_combobox.h"
#include "registry/ModuleRegistry.h"
#include "registry/ModuleTypeFlags.h"
#include "registry/Module_Info.h"
#include "testkit/EngineHarness.h"
#include "tests/modules/utility/ModuleTables.h"

namespace {

// Wires a combo box module to a logging listener in a small engine and checks what leaves its
// "Choice" pin. ListEntryRig connects and starts the pair, Choose queues a stored choice at an
// absolute sample time, and Run advances the engine and the rig's own clock together. The first
// two tests compare the listener's log of value and time pairs; the last checks the registration
// record and pin list instead.
constexpr int kHostBlock = 64;

// An enumeration input that logs each value it receives with its time.
class ug_choice_listener : public ug_module<ug_choice_listener> {
public:
    static constexpr const char* kClassName = "ug_choice_listener";
    static constexpr auto Pins()
    {
        return std::array{ModulePin<ug_choice_listener>{
            0, {.name = u"Choice", .datatype = DT_ENUM, .default_text = u"0"}, &ug_choice_listener::choice}};
    }
    void OnPlugStateChange(uint32_t /*time*/, Connector* from, int /*state*/) noexcept override
    {
        // Only values that come over the wire count (not the engine's first feed).
        if (from && from->from) received.emplace_back(choice, sample_clock);
    }

    // Starts at a value no test sends, so it cannot pass for a delivered choice.
    int16_t choice = -99;
    std::vector<std::pair<int, uint32_t>> received;
};

struct ListEntryRig {
    ListEntryRig() : h(44100.0f, kHostBlock)
    {
        entry = h.Add(new ug_combobox());
        listener = h.Add(new ug_choice_listener());
        h.Connect(entry, ug_combobox::PN_CHOICE, listener, 0);
        h.Start();
    }
    void Run(int blocks)
    {
        const AudioChannels none(0);
        AudioChannels out(0);
        for (int b = 0; b < blocks; ++b) {
            h.ProcessBlock(none, out, kHostBlock);
            // Must advance with each processed block, because Choose and the tests build absolute
            // event times from it.
            now += kHostBlock;
        }
    }
    uint32_t Choose(int16_t choice, uint32_t delay)
    {
        // The event carries four bytes, so the 16-bit choice is widened first; passing its own
        // address would read past it.
        const int32_t v = choice;
        entry->QueuePinEvent(now + delay, ug_combobox::PN_PATCH_VALUE, DT_ENUM, &v, 4);
        return now + delay;
    }

    EngineHarness h;
    ug_combobox* entry = nullptr;
    ug_choice_listener* listener = nullptr;
    uint32_t now = 0;
};

TEST(ListEntry, SendsEachArrivingChoiceAtItsTimeAndSleepsBetween)
{
    ListEntryRig r;
    const uint32_t first = r.Choose(2, 0);
    r.Run(2);
    EXPECT_TRUE(r.entry->IsIdle());
    // Two blocks have run, so now is 128 and the next two events fall at 138 and 228, in different
    // blocks. Both carry 3: the repeated value must be sent again, not dropped as unchanged.
    const uint32_t second = r.Choose(3, 10);
    const uint32_t again = r.Choose(3, 100);
    r.Run(3);
    EXPECT_EQ(r.listener->received, (std::vector<std::pair<int, uint32_t>>{{2, first}, {3, second}, {3, again}}));
    EXPECT_TRUE(r.entry->IsIdle());
}

TEST(ListEntry, OtherPinsSendNothing)
{
    ListEntryRig r;
    // Lets the opening blocks pass first, so the empty log also shows that opening alone sends no
    // choice.
    r.Run(2);
    const int32_t appearance = 4;
    r.entry->QueuePinEvent(r.now, ug_combobox::PN_APPEARANCE, DT_ENUM, &appearance, 4);
    r.Run(2);
    EXPECT_TRUE(r.listener->received.empty());
}

TEST(ListEntry, RegisteredWithItsPins)
{
    utility_test::ExpectRegistration({u"List Entry", 0x180, 407, 32828, "ug_combobox"});
    EXPECT_TRUE(ug_combobox().flags & UGF_NEVER_SUSPEND);

    PinList pins;
    ug_combobox().ListPins(pins);
    const utility_test::PinShape expected[] = {
        {u"Choice", DR_OUT, DT_ENUM, u"", IO_AUTO_CONFIGURE_PARAMETER},
        {u"Appearance", DR_IN, DT_ENUM, u"0", IO_MINIMISED},
        {u"Show Title On Panel", DR_IN, DT_BOOL, u"1", IO_MINIMISED},
        {u"patchValue", DR_IN, DT_ENUM, u"0", IO_PATCH_STORE | IO_PRIVATE},
        {u"patchValue", DR_OUT, DT_ENUM, u"", IO_PATCH_STORE | IO_PRIVATE | IO_UI_COMMUNICATION},
        {u"Hint", DR_OUT, DT_TEXT, u"", IO_MINIMISED | IO_UI_COMMUNICATION},
    };
    // The module's own pins start at index 6, which is why "Choice" is pins[6] and "Appearance"
    // pins[7] below.
    utility_test::ExpectPins(pins, 6, expected);
    EXPECT_EQ(std::u16string_view(pins[7].enum_list),
              u"Combo Box=0, LED Stack, Labeled LED Stack, Selector, Button Stack, Rotary Switch, "
              u"Rotary (No Text), Up/Down Select");
    EXPECT_EQ(std::u16string_view(pins[6].notes), u"Connect this to any input needing a list of values");
}

}  // namespace
