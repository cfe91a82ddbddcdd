// Pins: wiring spare pins, defaults and value outputs, pin order.
#include <gtest/gtest.h>

#include "document/CContainer.h"
#include "document/CLine2.h"
#include "document/CPlug4.h"
#include "document/CUG.h"
#include "document/NotificationCodes.h"
#include "document/Notifier.h"
#include "registry/IPlug.h"
#include "testkit/ProjectBuilder.h"

using namespace vn::testkit;

namespace {
// Lists the names in pin order, so one vector comparison checks the number of pins, their names
// and their positions.
std::vector<CString> PinNames(CUG* module)
{
    std::vector<CString> names;
    for (IPlug* pin : module->Plugs()) names.push_back(pin->GetName());
    return names;
}
}  // namespace

TEST(SparePins, FirstWireRenamesSpareAndAddsNewSpare)
{
    ProjectBuilder b;
    CUG* osc = b.AddModule(b.Root(), u"Test Osc");
    CUG* mixer = b.AddModule(b.Root(), u"Test Mixer");
    // The mixer starts with its own output at index 0 and the spare at index 1. The indices used
    // below rely on this.
    ASSERT_EQ(mixer->GetPlugCount(), 2);
    IPlug* spare = mixer->GetPlug(1);
    ASSERT_TRUE(spare->IsSpare());

    CLine2* wire = b.Connect(b.Root(), PinNamed(osc, u"Out"), spare);
    ASSERT_NE(wire, nullptr);
    EXPECT_EQ(wire->GetFrom(), PinNamed(osc, u"Out"));
    // The wire ends at the very pin that was passed in. The spare is turned into an ordinary pin,
    // not replaced, so the pointer stays usable for the checks below.
    EXPECT_EQ(wire->GetTo(), spare);
    EXPECT_FALSE(spare->IsSpare());
    EXPECT_EQ(spare->GetName(), u"Out");
    // The first Out is the mixer's own output; the second is the former spare, named after the
    // source pin. The new spare goes to the end.
    EXPECT_EQ(PinNames(mixer), (std::vector<CString>{u"Out", u"Out", u"Spare"}));
    EXPECT_TRUE(mixer->GetPlug(2)->IsSpare());

    // A second source takes the new spare the same way.
    CUG* osc2 = b.AddModule(b.Root(), u"Test Osc");
    // Renamed before wiring, so the name taken over can be told apart from the two pins already
    // called Out.
    osc2->GetPlug(0)->SetName(u"Osc 2");
    b.Connect(b.Root(), osc2->GetPlug(0), mixer->GetPlug(2));
    EXPECT_EQ(PinNames(mixer), (std::vector<CString>{u"Out", u"Out", u"Osc 2", u"Spare"}));
}

TEST(SparePins, ValueOutputTakesDefaultOfFirstInputOnly)
{
    ProjectBuilder b;
    CUG* source = b.AddModule(b.Root(), u"Test Value Out");
    CUG* first = b.AddModule(b.Root(), u"Test Osc");
    CUG* second = b.AddModule(b.Root(), u"Test Osc");
    // The second input is given 7 so that a default taken from it would be visible. Value reads 5
    // after the first wire and must still read 5 after the second.
    PinNamed(second, u"Level")->SetDefault(u"7");
    IPlug* value = PinNamed(source, u"Value");

    b.Connect(b.Root(), value, PinNamed(first, u"Level"));
    EXPECT_EQ(value->GetDefault(), u"5");
    b.Connect(b.Root(), value, PinNamed(second, u"Level"));
    EXPECT_EQ(value->GetDefault(), u"5");
}

TEST(SparePins, SetDefaultOnPlainOutputChangesNothing)
{
    ProjectBuilder b;
    auto* osc = static_cast<CPlug4*>(b.AddModule(b.Root(), u"Test Osc")->GetPlug(0));
    IPlugDescriptionDecorator* before = osc->FirstDescription();
    osc->SetDefault(u"3");
    osc->UpdateDefault(u"4");
    // Comparing the pointer shows that neither call put a new description at the head of the pin's
    // chain. The default therefore still reads as empty text.
    EXPECT_EQ(osc->FirstDescription(), before);
    EXPECT_EQ(osc->GetDefault(), u"");
}

TEST(SparePins, WireTakesItsOutputEndAsFromPin)
{
    ProjectBuilder b;
    CUG* a = b.AddModule(b.Root(), u"Test Osc");
    CUG* c = b.AddModule(b.Root(), u"Test Osc");
    CContainer* box = b.AddContainer(b.Root(), u"Box");
    IPlug* out = PinNamed(a, u"Out");
    IPlug* in1 = PinNamed(c, u"Level");
    IPlug* in2 = PinNamed(c, u"Mode");
    // The container's spare pin has no fixed direction yet, which the assertion below confirms
    // before the last check relies on it.
    IPlug* open = box->FindPlugByName(u"Spare");
    ASSERT_TRUE(open && open->IsDirectionOpen());

    struct Case {
        const char* what;
        IPlug* a;
        IPlug* b;
        IPlug* from;
    };
    // With one output among the two pins, the output is the from end whatever the argument order.
    // With two inputs the second argument becomes the from end.
    const Case cases[] = {
        {"input first, output second", in1, out, out},
        {"two inputs", in1, in2, in2},
    };
    for (const Case& k : cases) {
        CLine2* wire = b.Connect(b.Root(), k.a, k.b);
        ASSERT_NE(wire, nullptr) << k.what;
        EXPECT_EQ(wire->GetFrom(), k.from) << k.what;
        // Frees both pins again, so the next case does not start with a wire left over from this
        // one.
        wire->Delete();
    }
    // An open boundary pin counts as an output against an input.
    CLine2* wire = b.Connect(b.Root(), open, in1);
    EXPECT_EQ(wire->GetFrom(), open);
}

TEST(SparePins, PinOrderTable)
{
    ProjectBuilder b;
    CUG* osc = b.AddModule(b.Root(), u"Test Osc");
    CContainer* box = b.AddContainer(b.Root(), u"Box");
    IPlug* boundary = box->FindPlugByName(u"Spare");
    IPlug* gui = box->GetPlug(0);  // "Controls on Parent", a GUI pin
    ASSERT_TRUE(gui->IsUiCommunication());
    IPlug* pin0 = osc->GetPlug(0);
    IPlug* pin1 = osc->GetPlug(1);
    // Index 4 is only a position in the container's pin list. The two assertions below stop the
    // test if a change to that list puts another kind of pin there.
    IPlug* processing = box->GetPlug(4);
    ASSERT_FALSE(processing->IsUiCommunication());
    ASSERT_FALSE(processing->IsIoPlug());

    struct Case {
        const char* what;
        IPlug* a;
        IPlug* b;
        bool before;
    };
    // Apart from the last one, the cases come in swapped pairs, so each rule is checked in both
    // directions. Equal pins give false, as a strict ordering used for sorting requires.
    const Case cases[] = {
        {"ordinary before boundary", pin0, boundary, true},
        {"boundary never before ordinary", boundary, pin0, false},
        {"gui before processing", gui, processing, true},
        {"processing after gui", processing, gui, false},
        {"lower id first", pin0, pin1, true},
        {"higher id later", pin1, pin0, false},
        {"equal ids", pin0, pin0, false},
    };
    for (const Case& k : cases) EXPECT_EQ(CPlug4::PlugSortsBefore(k.a, k.b), k.before) << k.what;
}

TEST(SparePins, DeletingAModuleRemovesDuplicatesWiredToIt)
{
    ProjectBuilder b;
    CUG* osc = b.AddModule(b.Root(), u"Test Osc");
    CUG* mixer = b.AddModule(b.Root(), u"Test Mixer");
    b.Connect(b.Root(), osc->GetPlug(0), mixer->GetPlug(1));
    // The wire turned the spare into a second Out and added a new spare, which makes three pins.
    ASSERT_EQ(mixer->GetPlugCount(), 3);
    const int children = b.Root()->Children().GetCount();

    osc->Delete();
    // Deleting the oscillator takes its wire away, and with it the mixer pin that the wire had
    // created. The mixer is back to its own output and one spare.
    EXPECT_EQ(PinNames(mixer), (std::vector<CString>{u"Out", u"Spare"}));
    EXPECT_EQ(b.Root()->Children().GetCount(), children - 2);  // the module and its wire
}

namespace {
// Removes itself from inside the callback, so the notifier has to cope with a listener leaving
// while it is being told.
struct GoneCounter : Notifiable {
    int gone = 0;
    void OnNotify(Notifier* sender, int code, void*) override
    {
        if (code == NOTIFY_GONE) {
            ++gone;
            sender->RemoveListener(this);
        }
    }
};
}  // namespace

TEST(SparePins, WireRemovedTwiceIsHarmless)
{
    ProjectBuilder b;
    CUG* osc = b.AddModule(b.Root(), u"Test Osc");
    CUG* other = b.AddModule(b.Root(), u"Test Osc");
    CLine2* wire = b.Connect(b.Root(), osc->GetPlug(0), PinNamed(other, u"Level"));
    // A second wire between the same two modules, on other pins. It shows that deleting the first
    // one leaves its neighbour alone.
    CLine2* kept = b.Connect(b.Root(), osc->GetPlug(3), PinNamed(other, u"Mode"));
    GoneCounter listener;
    wire->AddListener(&listener);
    const int children = b.Root()->Children().GetCount();

    // Delete takes the wire out of its container, and its destructor asks
    // the container again; the pins drop it once each.
    wire->Delete();
    EXPECT_EQ(listener.gone, 1);
    EXPECT_EQ(b.Root()->Children().GetCount(), children - 1);
    EXPECT_EQ(osc->GetPlug(0)->GetWireCount(), 0);
    EXPECT_EQ(PinNamed(other, u"Level")->GetWireCount(), 0);
    EXPECT_TRUE(b.Root()->Children().Find(kept));

    // Removing a wire a pin does not hold, or a child the container does
    // not hold, changes nothing.
    CLine2 stray;
    // The stray wire was never connected or inserted. Pin 3 therefore keeps its one real wire, and
    // the container keeps its count.
    osc->GetPlug(3)->RemoveWire(&stray);
    b.Root()->RemoveChild(&stray);
    EXPECT_EQ(osc->GetPlug(3)->GetWireCount(), 1);
    EXPECT_EQ(b.Root()->Children().GetCount(), children - 1);

    // A pin wired to itself is refused.
    EXPECT_EQ(b.Root()->Connect(osc->GetPlug(0), osc->GetPlug(0)), nullptr);
}
