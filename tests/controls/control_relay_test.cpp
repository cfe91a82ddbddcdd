// The panel-side control relay (a control with no registered type): what
// its first wire sets up, what later wires, MIDI wires and wires back to
// itself leave alone, and that a project storing one reads back.
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <vector>

#include "controls/ui_control2.h"
#include "document/CContainer.h"
#include "registry/ModuleRegistry.h"
#include "registry/ModuleTypeFlags.h"
#include "registry/RegistrationRecords.h"
#include "tests/controls/ControlRig.h"

using controls_test::ControlRig;
using controls_test::CountingWatcher;
using vn::testkit::PinNamed;

namespace {

// The relay's pins as a project would store its type record.
const PinDescription kRelayPins[] = {
    {.name = u"Value Out", .direction = DR_OUT, .datatype = DT_FLOAT},
    {.name = u"MIDI Out", .direction = DR_OUT, .datatype = DT_MIDI},
    {.name = u"Value In", .datatype = DT_FLOAT},
    {.name = u"Ignore Program Change", .datatype = DT_BOOL, .default_text = u"0"},
};
// Inputs the relay is wired to.
const PinDescription kTargetPins[] = {
    {.name = u"Kept", .datatype = DT_FLOAT, .default_text = u"7.5", .flags = IO_IGNORE_PATCH_CHANGE},
    {.name = u"Per Program", .datatype = DT_FLOAT, .default_text = u"2"},
    {.name = u"Blank", .datatype = DT_FLOAT, .flags = IO_IGNORE_PATCH_CHANGE},
    {.name = u"MIDI In", .datatype = DT_MIDI, .flags = IO_IGNORE_PATCH_CHANGE},
    {.name = u"Out", .direction = DR_OUT, .datatype = DT_FLOAT},
};

// The rig spells both type names again as UTF-16 literals when it adds the modules. Change them
// together, or the lookup no longer finds the record registered here.
constexpr char kRelayType[] = "Test Control Relay";
constexpr char kTargetType[] = "Test Relay Target";

// The registry is one instance shared by the tests in this process, and each rig calls this
// function. The IsRegistered checks make repeated calls harmless by registering a type the first
// time only.
void RegisterTypes()
{
    ModuleRegistry& registry = ModuleRegistry::Instance();
    if (!registry.IsRegistered(kRelayType))
        registry.RegisterModuleRecord({.id = kRelayType,
                                       .documentFactory = &ui_control2::CreateInstance,
                                       .flags = MI_STRUCTURE_VIEW,
                                       .pins = kRelayPins,
                                       .pinCount = static_cast<int32_t>(std::size(kRelayPins))});
    // The target needs no behaviour of its own, so its record uses the plain CUG factory. What
    // matters is its pins, which differ in datatype, default text and the IO_IGNORE_PATCH_CHANGE
    // flag.
    if (!registry.IsRegistered(kTargetType))
        registry.RegisterModuleRecord({.id = kTargetType,
                                       .documentFactory = &CUG::CreateInstance,
                                       .flags = MI_STRUCTURE_VIEW,
                                       .pins = kTargetPins,
                                       .pinCount = static_cast<int32_t>(std::size(kTargetPins))});
}

// Builds on ControlRig, whose builder and patch exist before this constructor body runs. Each rig
// holds a relay without wires, which the tests rely on because only the first wire has an effect.
struct RelayRig : ControlRig {
    RelayRig()
    {
        // Must come before the two modules are added, since they are created by type name.
        RegisterTypes();
        relay = Add<ui_control2>(u"Test Control Relay", u"Relay");
        target = b.AddModule(patch, CString(u"Test Relay Target"), CString(u"Target"));
        watcher.SetParameter(relay);
        // Clearing the count after the watcher is attached means that later reads come from wiring
        // alone, so the tests can compare with exactly 0 or 1.
        watcher.reads = 0;  // the first look
    }
    // Wires always start at the relay here. A wire that arrives at the relay has to go through
    // b.Connect directly, as the loop test does.
    CLine2* Wire(const char16_t* from, CUG* to_module, const char16_t* to)
    {
        return b.Connect(patch, PinNamed(relay, CString(from)), PinNamed(to_module, CString(to)));
    }
    // The flag is read as the pin's default text, so it compares as "0" or "1" and not as a bool.
    CString Ignore() { return PinNamed(relay, CString(u"Ignore Program Change"))->GetDefault(); }

    ui_control2* relay = nullptr;
    CUG* target = nullptr;
    CountingWatcher watcher;
};

}  // namespace

TEST(ControlRelay, ItsFirstWireTakesTheSetupOfTheInputItFeeds)
{
    struct Case {
        const char16_t* from;
        const char16_t* to;
        bool set_up;         // the watchers are told
        const char* ignore;  // "Ignore Program Change" afterwards
    };
    // The flag follows the fed input: "Kept" has IO_IGNORE_PATCH_CHANGE and gives "1", "Per
    // Program" lacks it and gives "0". "Blank" shows that an input without default text still sets
    // the relay up. "MIDI In" has the flag too, but a MIDI wire leaves "0" and tells no watcher.
    for (const Case& c : {Case{u"Value Out", u"Kept", true, "1"},
                          {u"Value Out", u"Per Program", true, "0"},
                          {u"Value Out", u"Blank", true, "1"},
                          {u"MIDI Out", u"MIDI In", false, "0"}}) {
        // A new rig for each case, because a relay that already has a wire would ignore the next
        // one.
        RelayRig rig;
        ASSERT_NE(rig.relay, nullptr);
        ASSERT_NE(rig.Wire(c.from, rig.target, c.to), nullptr);
        EXPECT_EQ(rig.watcher.reads, c.set_up ? 1 : 0) << controls_test::Utf8(c.to);
        EXPECT_EQ(rig.Ignore(), CString(c.ignore)) << controls_test::Utf8(c.to);
    }
}

TEST(ControlRelay, LaterWiresAndWiresBackToItselfChangeNothing)
{
    RelayRig rig;
    ASSERT_NE(rig.Wire(u"Value Out", rig.target, u"Per Program"), nullptr);
    ASSERT_EQ(rig.watcher.reads, 1);
    // A second wire from the same pin, to an input that would set the flag.
    ASSERT_NE(rig.Wire(u"Value Out", rig.target, u"Kept"), nullptr);
    EXPECT_EQ(rig.watcher.reads, 1);
    // "Kept" gives "1" when it is wired first, so a "0" here proves that the second wire was
    // ignored and did not merely repeat the same setting.
    EXPECT_EQ(rig.Ignore(), CString(u"0"));

    // A second rig, so that the wire back to itself is this relay's first one and is not ignored
    // just for being late.
    RelayRig loop;
    ASSERT_NE(loop.Wire(u"Value Out", loop.relay, u"Value In"), nullptr);
    EXPECT_EQ(loop.watcher.reads, 0);
    // A wire that arrives at the relay does not set it up either.
    ASSERT_NE(
        loop.b.Connect(loop.patch, PinNamed(loop.target, CString(u"Out")), PinNamed(loop.relay, CString(u"Value In"))),
        nullptr);
    EXPECT_EQ(loop.watcher.reads, 0);
}

TEST(ControlRelay, AProjectStoringOneReadsItBack)
{
    // Declared outside the block so that the bytes outlive the rig. The original project is gone
    // before loading, and the loaded one cannot lean on its objects.
    std::vector<uint8_t> bytes;
    {
        RelayRig rig;
        rig.Wire(u"Value Out", rig.target, u"Kept");
        bytes = rig.b.Store();
    }
    std::unique_ptr<vn::testkit::Project> loaded = vn::testkit::LoadProject(bytes);
    ASSERT_NE(loaded, nullptr);
    CContainer* patch = controls_test::FirstContainer(loaded->root);
    ASSERT_NE(patch, nullptr);
    auto* relay = dynamic_cast<ui_control2*>(controls_test::ChildNamed(patch, u"Relay"));
    ASSERT_NE(relay, nullptr);
    // The type record's default is "0", so "1" shows that the setup made by the wire to "Kept"
    // came back with the project.
    EXPECT_EQ(PinNamed(relay, CString(u"Ignore Program Change"))->GetDefault(), CString(u"1"));
    // Also confirms that the wire was made at all, as the result of Wire is not checked above.
    EXPECT_EQ(PinNamed(relay, CString(u"Value Out"))->GetWireCount(), 1);
}
