// Constant voltage outputs: each holds the voltage given to its pin and is
// announced static once at open; then the module sleeps.
#include <gtest/gtest.h>

#include "engine/UPlug.h"
#include "modules/utility/ug_fixed_values.h"
#include "registry/ModuleRegistry.h"
#include "registry/ModuleTypeFlags.h"
#include "registry/Module_Info.h"
#include "testkit/EngineHarness.h"
#include "testkit/TestModules.h"
#include "tests/modules/utility/ModuleTables.h"

namespace {

// Runs a fixed-values module with two outputs in the engine harness and records with one probe per
// output what arrives downstream. Pin values and connections are set before Start, then several
// blocks are processed and the probes' buffers and logs are examined. A second test checks the
// registry entry and the single pin the module declares.
constexpr int kHostBlock = 64;

TEST(FixedValues, OutputsHoldTheirVoltagesAnnouncedStaticAtOpen)
{
    EngineHarness h(44100.0f, kHostBlock);
    // The two outputs the user added (a spare gets no processing plug).
    auto* values = h.Add(new ug_fixed_values(), 2, DR_OUT);
    ug_test_probe* probes[2] = {h.Add(new ug_test_probe()), h.Add(new ug_test_probe())};
    // Pin text is in volts while the signal is in units of 10 V, so "1" must arrive as 0.1 and
    // "-2" as -0.2.
    h.SetValue(values, 0, u"1");
    h.SetValue(values, 1, u"-2");
    for (int i = 0; i < 2; ++i) h.Connect(values, i, probes[i], ug_test_probe::PN_IN);
    h.Start();
    const AudioChannels none(0);
    AudioChannels out(0);
    // More than one block, so that the voltages are also checked after the opening announcement.
    for (int b = 0; b < 4; ++b) {
        h.ProcessBlock(none, out, kHostBlock);
        for (int i = 0; i < 2; ++i)
            for (int s = 0; s < values->GetBlockSize(); ++s)
                ASSERT_EQ(probes[i]->in_buffer[s], i == 0 ? 0.1f : -0.2f) << "output " << i << " block " << b;
    }
    for (int i = 0; i < 2; ++i) {
        std::vector<ug_test_probe::Entry> states;
        for (const auto& e : probes[i]->log)
            if (e.kind == 's') states.push_back(e);
        // Stops here on a wrong count, because the lines below index the first entry.
        ASSERT_EQ(states.size(), 1u) << i;
        EXPECT_EQ(states[0].b, ST_STATIC);
        EXPECT_EQ(states[0].clock, 0u);
    }
    EXPECT_TRUE(values->IsIdle());
}

TEST(FixedValues, RegisteredWithOneDuplicatingSpare)
{
    utility_test::ExpectRegistration({u"Fixed Values", 0x100, 462, 32828, "ug_fixed_values"});
    PinList pins;
    // Lists the pins of a temporary module that was never added to an engine, so the declaration
    // alone is checked.
    ug_fixed_values().ListPins(pins);
    ASSERT_EQ(pins.size(), 1u);
    EXPECT_EQ(std::u16string_view(pins[0].name), u"Spare Value");
    EXPECT_EQ(pins[0].direction, DR_OUT);
    EXPECT_EQ(pins[0].datatype, DT_FSAMPLE);
    EXPECT_EQ(std::u16string_view(pins[0].default_text), u"0");
    EXPECT_EQ(pins[0].flags, IO_AUTO_RENAME | IO_AUTO_DUPLICATE | 0x20 | 0x40);
    EXPECT_EQ(std::u16string_view(pins[0].notes), u"Pre-Set Voltage");
}

}  // namespace
