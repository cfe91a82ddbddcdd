// Pins: wiring spare pins, defaults and value outputs, pin order.
#include <gtest/gtest.h>

#include "document/CContainer.h"
#include "document/CLine2.h"
#include "document/CPlug4.h"
#include "document/CUG.h"
#include "document/IPlug.h"
#include "testkit/ProjectBuilder.h"

using namespace vn::testkit;

namespace {
std::vector<CString> PinNames(CUG* module) {
    std::vector<CString> names;
    for (IPlug* pin : module->Plugs()) names.push_back(pin->GetName());
    return names;
}
}  // namespace

TEST(SparePins, FirstWireRenamesSpareAndAddsNewSpare) {
    ProjectBuilder b;
    CUG* osc = b.AddModule(b.Root(), u"Test Osc");
    CUG* mixer = b.AddModule(b.Root(), u"Test Mixer");
    ASSERT_EQ(mixer->GetPlugCount(), 2);
    IPlug* spare = mixer->GetPlug(1);
    ASSERT_TRUE(spare->IsSpare());

    CLine2* wire = b.Connect(b.Root(), PinNamed(osc, u"Out"), spare);
    ASSERT_NE(wire, nullptr);
    EXPECT_EQ(wire->GetFrom(), PinNamed(osc, u"Out"));
    EXPECT_EQ(wire->GetTo(), spare);
    EXPECT_FALSE(spare->IsSpare());
    EXPECT_EQ(spare->GetName(), u"Out");
    EXPECT_EQ(PinNames(mixer), (std::vector<CString>{u"Out", u"Out", u"Spare"}));
    EXPECT_TRUE(mixer->GetPlug(2)->IsSpare());

    // A second source takes the new spare the same way.
    CUG* osc2 = b.AddModule(b.Root(), u"Test Osc");
    osc2->GetPlug(0)->SetName(u"Osc 2");
    b.Connect(b.Root(), osc2->GetPlug(0), mixer->GetPlug(2));
    EXPECT_EQ(PinNames(mixer), (std::vector<CString>{u"Out", u"Out", u"Osc 2", u"Spare"}));
}
