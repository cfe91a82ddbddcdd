// Legacy pins of old projects, read from hand-written archive fixtures.

#include "document/CPlug2.h"

#include "document/CLine2.h"
#include "document/CUG.h"
#include "document/DocumentCodes.h"
#include "document/ProjectFileVersion.h"
#include "platform/mfc/CException.h"
#include "registry/InterfaceObject.h"
#include "registry/ModuleRegistry.h"
#include "shell/Startup.h"
#include "testkit/ArchiveBytes.h"
#include "testkit/ProjectBuilder.h"

#include <gtest/gtest.h>

#include <memory>

using vn::testkit::ArchiveBytes;
using vn::testkit::LoadArchive;

namespace {

// A legacy pin record without its wire list (version 35 and below).
ArchiveBytes LegacyPinHead(int16_t index, std::u16string_view value)
{
    ArchiveBytes b;
    b.NewClass("CPlug2", 2).Short(index).Text(value);
    return b;
}

// The same with an empty wire list.
ArchiveBytes LegacyPin(int16_t index, std::u16string_view value)
{
    return LegacyPinHead(index, value).Count(0);
}

CPlug2* ReadPin(const ArchiveBytes& bytes, int32_t version, uint64_t* remaining = nullptr)
{
    StartUpGlobals();
    ProjectFileVersionScope scope(version);
    LoadArchive load(bytes);
    CPlug2* pin = ReadArchivedObject<CPlug2>(load.ar(), RUNTIME_CLASS(CPlug2));
    if (remaining) *remaining = load.Remaining();
    return pin;
}

// A module of a type with four processing pins, to own legacy pins.
std::unique_ptr<CUG> Owner()
{
    vn::testkit::RegisterTestModuleTypes();
    return std::unique_ptr<CUG>(ModuleRegistry::Instance().CreateDocObject(CString(u"Test Osc")));
}

}  // namespace

TEST(LegacyPin, WireListStartsAtVersion36)
{
    uint64_t remaining = 1;
    std::unique_ptr<CPlug2> old(ReadPin(LegacyPinHead(2, u"5"), 35, &remaining));
    EXPECT_EQ(remaining, 0u);
    EXPECT_EQ(old->GetWireCount(), 0);

    ArchiveBytes withList = LegacyPin(2, u"5");
    withList.Int(0x5EED);
    std::unique_ptr<CPlug2> newer(ReadPin(withList, 36, &remaining));
    EXPECT_EQ(remaining, 4u);  // the count was read, the sentinel is left
}

TEST(LegacyPin, DescriptionComesFromTheOwnerTypeByPosition)
{
    auto owner = Owner();
    std::unique_ptr<CPlug2> level(ReadPin(LegacyPin(2, u"7.5"), 50));
    level->SetOwner(owner.get());
    EXPECT_EQ(level->GetName(), CString(u"Level"));
    EXPECT_EQ(level->GetDefault(), CString(u"7.5"));
    EXPECT_EQ(level->GetValueText(), CString(u"7.5"));
    EXPECT_EQ(level->GetDirection(), DR_IN);
    EXPECT_EQ(level->GetPlugId(), 2);

    struct Case {
        int16_t index;
        const char16_t* name;
        int datatype;
        int direction;
    };
    const Case cases[] = {
        {0, u"Out", DT_FSAMPLE, DR_OUT}, {3, u"Choice Out", DT_ENUM, DR_OUT},
        {4, u"?", DT_FSAMPLE, DR_IN},  // one past the type's pins
        {5, u"?", DT_FSAMPLE, DR_IN},    {-1, u"?", DT_FSAMPLE, DR_IN},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CPlug2> pin(ReadPin(LegacyPin(c.index, u""), 50));
        pin->SetOwner(owner.get());
        EXPECT_EQ(pin->GetName(), CString(c.name)) << c.index;
        EXPECT_EQ(pin->GetDatatype(), c.datatype) << c.index;
        EXPECT_EQ(pin->GetDirection(), c.direction) << c.index;
    }
    // As a parameter for panel widgets: the description's label and type, no value.
    generic_parameter& parameter = level->AsParameter();
    EXPECT_EQ(parameter.GetLabel(), CString(u"Level"));
    EXPECT_EQ(parameter.GetDatatype(), level->GetDatatype());
    EXPECT_TRUE(parameter.GetValueText().IsEmpty());
    parameter.SetValueText(CString(u"9"));
    EXPECT_EQ(level->GetDefault(), CString(u"7.5"));

    // Without an owner there is no type: the fallback.
    std::unique_ptr<CPlug2> orphan(ReadPin(LegacyPin(0, u""), 50));
    EXPECT_EQ(orphan->GetName(), CString(u"?"));
}

TEST(LegacyPin, AnswersAsASpareVisibleReadOnlyPin)
{
    std::unique_ptr<CPlug2> pin(ReadPin(LegacyPin(1, u"x"), 50));
    EXPECT_TRUE(pin->IsSpare());
    EXPECT_TRUE(pin->IsVisible());
    EXPECT_TRUE(pin->AcceptsAnotherWire());
    EXPECT_FALSE(pin->HasEditableValue());
    EXPECT_EQ(pin->InsertDecorator(nullptr), nullptr);
    EXPECT_EQ(pin->GetParameterId(), -1);
    pin->SetDefault(CString(u"changed"));
    pin->SetName(CString(u"renamed"));
    pin->SetPosition(4, 5);
    EXPECT_EQ(pin->GetDefault(), CString(u"x"));
    EXPECT_EQ(pin->GetPosition(), (PinPosition{0, 0}));
    pin->SetHidden(true);
    EXPECT_TRUE(pin->IsHidden());
}

TEST(LegacyPin, KeepsItsLoadedWires)
{
    // Pin A (index 0) with one wire to pin B (index 1), version 50: the wire
    // carries its parent reference (null) and both pins.
    ArchiveBytes b = LegacyPinHead(0, u"");     // class 1, pin A 2
    b.Count(1).NewClass("CLine2", 1);           // class 3, wire 4
    b.NullObject().ObjectRef(2);                // parent, from A
    b.ClassRef(1).Short(1).Text(u"").Count(1);  // to B (object 5)
    b.ObjectRef(4);                             // B's list: the same wire
    CPlug2* a = ReadPin(b, 50);
    ASSERT_EQ(a->GetWireCount(), 1);
    auto* wire = static_cast<CLine2*>(a->GetWires().GetHead());
    auto* pinB = dynamic_cast<CPlug2*>(wire->GetTo());
    ASSERT_NE(pinB, nullptr);
    EXPECT_EQ(wire->GetFrom(), a);
    EXPECT_EQ(pinB->GetWireCount(), 1);
    EXPECT_EQ(a->GetFirstConnected(), pinB);
    EXPECT_TRUE(a->IsConnectedTo(pinB));

    // AddWire does nothing; RemoveWire removes.
    a->AddWire(wire);
    EXPECT_EQ(a->GetWireCount(), 1);
    pinB->RemoveWire(wire);
    EXPECT_EQ(pinB->GetWireCount(), 0);
    pinB->GetWires().AddTail(wire);

    // Deleting A deletes the wire, which leaves B's list.
    delete a;
    EXPECT_EQ(pinB->GetWireCount(), 0);
    delete pinB;
}

TEST(LegacyPin, StoringAndBadWiresAreArchiveErrors)
{
    std::unique_ptr<CPlug2> pin(ReadPin(LegacyPin(0, u""), 50));
    EXPECT_THROW(vn::testkit::StoreBytes([&](CArchive& ar) { pin->Serialize(ar); }), CArchiveException);

    // A wire list holding something that is not a wire.
    ArchiveBytes b = LegacyPinHead(0, u"");
    b.Count(1).ClassRef(1).Short(1).Text(u"").Count(0);
    EXPECT_THROW(delete ReadPin(b, 50), CArchiveException);
}
