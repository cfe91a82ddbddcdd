// Container boundary pins and walks along wires through container
// boundaries (which must end when the wires form a loop).
#include <gtest/gtest.h>

#include <vector>

#include "document/CContainer.h"
#include "document/CLine2.h"
#include "document/CPlugIO4.h"
#include "document/CUG.h"
#include "document/DocumentCodes.h"
#include "document/it_plug_destinations.h"
#include "registry/ModuleRegistry.h"
#include "registry/ModuleTypeFlags.h"
#include "testkit/ProjectBuilder.h"

using namespace vn::testkit;

namespace {
// Works for a container and for its IO module alike. Wiring the returned pin uses it up, so the
// next call gives a different one.
CPlugIO4* Spare(CUG* module)
{
    return module->FindLastSparePlug();
}

CUG* IoModule(CContainer* box)
{
    return box->EnsureIOModule();
}

// Collects the pins in the order the iterator visits them. The loop has no limit of its own, so on
// looped wires it relies on the iterator to finish.
std::vector<IPlug*> Destinations(IPlug* start)
{
    std::vector<IPlug*> found;
    it_plug_destinations it(start);
    for (it.First(); !it.IsDone(); it.Next()) found.push_back(it.CurrentItem());
    return found;
}

// Records the plug events a module receives.
class RecordingModule : public CUG {
public:
    using CUG::CUG;
    struct Event {
        IPlug* pin;
        IPlug* origin;
        int event;
    };
    // The event is recorded before the base class handles it, so events caused by that handling
    // come later in the list.
    void OnPlugNotify(IPlug* pin, IPlug* origin, int event) override
    {
        events.push_back({pin, origin, event});
        CUG::OnPlugNotify(pin, origin, event);
    }
    std::vector<Event> events;
};
}  // namespace

TEST(BoundaryPins, FirstWireTypesAndNamesThePairAndLeavesSparesOnBothSides)
{
    ProjectBuilder b;
    CContainer* box = b.AddContainer(b.Root(), u"Box");
    CUG* io = IoModule(box);
    ASSERT_NE(io, nullptr);
    CUG* osc = b.AddModule(b.Root(), u"Test Osc");
    CPlugIO4* outside = Spare(box);
    ASSERT_NE(outside, nullptr);

    b.Connect(b.Root(), PinNamed(osc, u"Out"), outside);
    CPlugIO4* inside = outside->GetPartner();
    ASSERT_NE(inside, nullptr);
    EXPECT_EQ(inside->GetOwner(), io);
    EXPECT_EQ(inside->GetPartner(), outside);
    // The directions are opposite because the pair passes a signal on: the outside pin receives
    // from the oscillator, and the inside pin sends into the container.
    EXPECT_EQ(outside->GetDirection(), DR_IN);
    EXPECT_EQ(inside->GetDirection(), DR_OUT);
    EXPECT_EQ(outside->GetDatatype(), DT_FSAMPLE);
    EXPECT_EQ(outside->GetName(), u"Out");
    EXPECT_EQ(inside->GetName(), u"Out");
    EXPECT_NE(Spare(box), outside);
    EXPECT_NE(Spare(io), inside);
    EXPECT_TRUE(Spare(box)->IsSpare());
    EXPECT_TRUE(Spare(io)->IsSpare());
    // The new spare pin is not counted, so the one wired audio pin gives 1.
    EXPECT_EQ(box->CountAudioPlugs(DR_IN), 1);
}

TEST(BoundaryPins, EnumInputInsideGivesTheOutsidePinItsDefaultAndList)
{
    ProjectBuilder b;
    CContainer* box = b.AddContainer(b.Root(), u"Box");
    CUG* io = IoModule(box);
    CUG* sink = b.AddModule(box, u"Test Enum In");
    IPlug* choice = PinNamed(sink, u"Choice");
    CPlugIO4* inside = Spare(io);
    b.Connect(box, choice, inside);

    CPlugIO4* outside = inside->GetPartner();
    ASSERT_NE(outside, nullptr);
    // The wire was made inside, yet it settles the outside pin too: the inside pin feeds an input,
    // so it is a source there, and its partner has to be an input of the container.
    EXPECT_EQ(outside->GetDirection(), DR_IN);
    EXPECT_EQ(outside->GetDatatype(), DT_ENUM);
    EXPECT_EQ(outside->GetDefault(), u"1");
    EXPECT_EQ(outside->FindConnectedWithDirection(DR_IN), choice);
    EXPECT_EQ(outside->GetEffectiveEnumList(), u"X,Y");
}

TEST(BoundaryPins, RenamingOnePinRenamesItsPartner)
{
    ProjectBuilder b;
    CContainer* box = b.AddContainer(b.Root(), u"Box");
    CUG* osc = b.AddModule(b.Root(), u"Test Osc");
    CPlugIO4* outside = Spare(box);
    b.Connect(b.Root(), PinNamed(osc, u"Out"), outside);
    outside->SetName(u"Left");
    EXPECT_EQ(outside->GetPartner()->GetName(), u"Left");
    outside->GetPartner()->SetName(u"Right");
    EXPECT_EQ(outside->GetName(), u"Right");
}

TEST(BoundaryPins, PairGoesOnlyWhenBothSidesLoseTheirWires)
{
    ProjectBuilder b;
    CContainer* box = b.AddContainer(b.Root(), u"Box");
    CUG* io = IoModule(box);
    CUG* osc = b.AddModule(b.Root(), u"Test Osc");
    CUG* mixer = b.AddModule(box, u"Test Mixer");
    CPlugIO4* outside = Spare(box);
    CLine2* outer = b.Connect(b.Root(), PinNamed(osc, u"Out"), outside);
    CPlugIO4* inside = outside->GetPartner();
    CLine2* inner = b.Connect(box, inside, PinNamed(mixer, u"Spare"));
    ASSERT_NE(inner, nullptr);
    const int boxPins = box->GetPlugCount();
    const int ioPins = io->GetPlugCount();

    // The inside pin still has its wire, so neither pin of the pair may go yet.
    outer->Delete();
    EXPECT_EQ(box->GetPlugCount(), boxPins);
    EXPECT_EQ(io->GetPlugCount(), ioPins);
    inner->Delete();
    // With both wires gone each side loses exactly one pin. The counts were taken with the spares
    // included, so the spares must still be there.
    EXPECT_EQ(box->GetPlugCount(), boxPins - 1);
    EXPECT_EQ(io->GetPlugCount(), ioPins - 1);
    EXPECT_TRUE(Spare(box)->IsSpare());
}

TEST(BoundaryPins, DestinationsFollowWiresThroughNestedContainers)
{
    ProjectBuilder b;
    CContainer* outer = b.AddContainer(b.Root(), u"Outer");
    CContainer* inner = b.AddContainer(outer, u"Inner");
    CUG* osc = b.AddModule(b.Root(), u"Test Osc");
    CUG* sink = b.AddModule(inner, u"Test Enum In");
    CUG* direct = b.AddModule(b.Root(), u"Test Osc");
    IPlug* out = PinNamed(osc, u"Choice Out");

    // Root -> Outer boundary -> Inner boundary -> sink.
    b.Connect(inner, PinNamed(sink, u"Choice"), Spare(IoModule(inner)));
    CPlugIO4* innerPin = nullptr;
    // The wire was made on the inner side, so the matching outside pin is found by scanning. Only
    // one boundary pin is wired, which makes the match unique.
    for (IPlug* pin : inner->Plugs())
        if (pin->IsIoPlug() && !pin->IsSpare()) innerPin = static_cast<CPlugIO4*>(pin);
    ASSERT_NE(innerPin, nullptr);
    b.Connect(outer, innerPin, Spare(IoModule(outer)));
    CPlugIO4* outerPin = nullptr;
    for (IPlug* pin : outer->Plugs())
        if (pin->IsIoPlug() && !pin->IsSpare()) outerPin = static_cast<CPlugIO4*>(pin);
    ASSERT_NE(outerPin, nullptr);
    b.Connect(b.Root(), out, outerPin);
    b.Connect(b.Root(), out, PinNamed(direct, u"Mode"));

    // Boundary pins do not appear in the result, only the module pins behind them. The sink, two
    // containers deep, comes first because its wire was made before the direct one.
    EXPECT_EQ(Destinations(out), (std::vector<IPlug*>{PinNamed(sink, u"Choice"), PinNamed(direct, u"Mode")}));
    EXPECT_EQ(outerPin->FindConnectedWithDirection(DR_IN), PinNamed(sink, u"Choice"));
    EXPECT_EQ(outerPin->GetEffectiveEnumList(), u"X,Y");
}

namespace {
// A container whose output is wired, outside, to its own input, and whose
// IO module joins the two inside: the wires form a loop through the
// boundary. The loop is fed by an oscillator inside and also reaches an
// enumeration input inside.
struct LoopFixture {
    ProjectBuilder b;
    CContainer* box = nullptr;
    RecordingModule* osc = nullptr;
    CUG* sink = nullptr;

    // Following the wires from the oscillator: its output enters toOutside, leaves by the box's
    // output pin, returns by the box's input pin and reaches fromOutside. From there one wire goes
    // to the sink and another back to toOutside, which closes the loop.
    LoopFixture()
    {
        box = b.AddContainer(b.Root(), u"Loop");
        CUG* io = IoModule(box);
        // Built by hand because AddModule creates the module itself and could not return a
        // RecordingModule. It is inserted in the box before Attach is called.
        osc = new RecordingModule(LookupModuleInfo(u"Test Osc"));
        box->InsertChild(osc);
        osc->Attach(false);
        sink = b.AddModule(box, u"Test Enum In");
        IPlug* out = PinNamed(osc, u"Choice Out");
        // Inside: osc -> IO (box output), IO (box input) -> sink.
        CPlugIO4* toOutside = Spare(io);
        b.Connect(box, out, toOutside);
        // The wire above used up the first spare, so this is a second pin.
        CPlugIO4* fromOutside = Spare(io);
        b.Connect(box, PinNamed(sink, u"Choice"), fromOutside);
        // Outside: box output -> box input.
        b.Connect(b.Root(), toOutside->GetPartner(), fromOutside->GetPartner());
        // Inside: the IO module's input side wired to its output side.
        b.Connect(box, fromOutside, toOutside);
    }
};
}  // namespace

TEST(BoundaryPins, DestinationWalkEndsOnAWiredLoop)
{
    LoopFixture f;
    // The sink is listed once, however often the loop leads past it.
    EXPECT_EQ(Destinations(PinNamed(f.osc, u"Choice Out")), (std::vector<IPlug*>{PinNamed(f.sink, u"Choice")}));
}

TEST(BoundaryPins, NotificationWalksEndOnAWiredLoop)
{
    LoopFixture f;
    IPlug* choice = PinNamed(f.sink, u"Choice");
    // Wiring in the fixture already caused events, and only those of the call below may count.
    f.osc->events.clear();
    choice->NotifyUpstream(choice, PLUG_EVENT_ENUM_LIST_CHANGED);
    // Walking up from the sink, toOutside is fed both by the oscillator and by fromOutside, which
    // was already passed. The oscillator must still hear of the change just once.
    ASSERT_EQ(f.osc->events.size(), 1u);
    EXPECT_EQ(f.osc->events[0].pin, PinNamed(f.osc, u"Choice Out"));
    PinNamed(f.osc, u"Choice Out")->NotifyDownstream(PinNamed(f.osc, u"Choice Out"), PLUG_EVENT_ENUM_LIST_CHANGED);
    // Queries that follow wires end as well.
    EXPECT_EQ(choice->GetEffectiveEnumList(), u"X,Y");
    (void)PinNamed(f.osc, u"Choice Out")->GetEffectiveEnumList();
    // The results are ignored; what matters is that each query returns for every pin on the loop,
    // wired or spare.
    for (IPlug* pin : IoModule(f.box)->Plugs()) {
        (void)pin->IsUiCommunication();
        (void)pin->GetValueRange();
        (void)pin->FindConnectedWithDirection(DR_OUT);
    }
}

TEST(EnumLists, WiringEnumOutputToEnumInputNotifiesTheSourceTwice)
{
    ProjectBuilder b;
    auto* source = new RecordingModule(LookupModuleInfo(u"Test Osc"));
    b.Root()->InsertChild(source);
    source->Attach(false);
    CUG* sink = b.AddModule(b.Root(), u"Test Enum In");
    IPlug* out = PinNamed(source, u"Choice Out");
    IPlug* in = PinNamed(sink, u"Choice");
    b.Connect(b.Root(), out, in);

    // Nothing was cleared beforehand, so inserting and attaching the module raise no events. Both
    // events reach the output pin, the first started by that pin itself and the second by the
    // input.
    ASSERT_EQ(source->events.size(), 2u);
    for (const auto& e : source->events) {
        EXPECT_EQ(e.pin, out);
        EXPECT_EQ(e.event, PLUG_EVENT_ENUM_LIST_CHANGED);
    }
    EXPECT_EQ(source->events[0].origin, out);
    EXPECT_EQ(source->events[1].origin, in);
}

TEST(EnumLists, OwnBorrowedAndMutuallyBorrowedLists)
{
    ProjectBuilder b;
    CUG* osc = b.AddModule(b.Root(), u"Test Osc");
    CUG* gui = b.AddModule(b.Root(), u"Test Gui Enum In");
    IPlug* mode = PinNamed(osc, u"Mode");
    IPlug* out = PinNamed(osc, u"Choice Out");
    IPlug* pick = PinNamed(gui, u"Gui Choice");

    EXPECT_EQ(mode->GetEffectiveEnumList(), u"Sine,Saw,Square");  // an input's own list
    EXPECT_EQ(out->GetEffectiveEnumList(), u"");                  // an unwired output borrows nothing
    // The plain output borrows from what it feeds, and the GUI input
    // declared in the processing list borrows from what feeds it: each asks
    // the other. The answer is empty, not an endless recursion.
    b.Connect(b.Root(), out, pick);
    // Both ends are asked, because the circle can be entered from either: out asks pick, which
    // asks out again, and the other way round.
    EXPECT_EQ(out->GetEffectiveEnumList(), u"");
    EXPECT_EQ(pick->GetEffectiveEnumList(), u"");
}
