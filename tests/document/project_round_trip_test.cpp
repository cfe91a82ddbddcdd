// A tree built in code stores and loads back unchanged; large trees are torn
// down cleanly.
#include <gtest/gtest.h>

#include <string>

#include "document/CContainer.h"
#include "document/CLine2.h"
#include "document/CPlugIO4.h"
#include "document/CUG.h"
#include "document/CVarnolaDocBase.h"
#include "document/it_doc_ob.h"
#include "parameters/CPatchManager.h"
#include "registry/IPlug.h"
#include "registry/ModuleRegistry.h"
#include "registry/Module_Info.h"
#include "testkit/ProjectBuilder.h"

using namespace vn::testkit;

namespace {
std::string Utf8(const CString& s)
{
    return s.ToUtf8();
}

// Names a pin by its owner's title, its own name and its index, since pins of one module may share
// a name. A null pin gives "-", and a pin without an owner gets "?" and index -1.
std::string PinRef(IPlug* pin)
{
    if (!pin) return "-";
    CUG* owner = pin->GetOwner();
    return (owner ? Utf8(owner->GetTitle()) : std::string("?")) + "." + Utf8(pin->GetName()) + "#" +
           std::to_string(owner ? owner->GetPlugIndex(pin) : -1);
}

// Everything that must survive a store and load, as text.
void Describe(CDocOb* object, std::string& out, int depth)
{
    std::string indent(depth * 2, ' ');
    // The handle is part of the text, so a load that numbered objects anew would show up as a
    // difference.
    out += indent + object->GetRuntimeClass()->m_lpszClassName + " '" + Utf8(object->GetTitle()) + "' h" +
           std::to_string(object->GetHandle()) + " type " +
           (object->GetType() ? Utf8(object->GetType()->GetId()) : std::string("none")) + "\n";
    // The two ends are all that is described of a wire, so it returns here. The sections below are
    // not exclusive: an object that passes both casts gets both.
    if (auto* wire = dynamic_cast<CLine2*>(object)) {
        out += indent + "  " + PinRef(wire->GetFrom()) + " -> " + PinRef(wire->GetTo()) + "\n";
        return;
    }
    if (auto* module = dynamic_cast<CUG*>(object)) {
        DocRect r = module->GetRect(256);
        out += indent + "  rect " + std::to_string(r.left) + "," + std::to_string(r.top) + "," +
               std::to_string(r.right) + "," + std::to_string(r.bottom) + (module->IsOwnDisabled() ? " disabled" : "") +
               "\n";
        for (IPlug* pin : module->Plugs()) {
            out += indent + "  pin " + Utf8(pin->GetName()) + " id" + std::to_string(pin->GetPlugId()) + " dir" +
                   std::to_string(pin->GetDirection()) + " dt" + std::to_string(pin->GetDatatype()) + " default '" +
                   Utf8(pin->GetDefault()) + "' wires " + std::to_string(pin->GetWireCount());
            // Only boundary pins have a partner; naming it checks that the link between the two
            // sides of a container was restored.
            if (auto* io = dynamic_cast<CPlugIO4*>(pin)) out += " partner " + PinRef(io->GetPartner());
            out += "\n";
        }
    }
    if (auto* container = dynamic_cast<CContainer*>(object)) {
        CPatchManager* manager = container->GetOwnPatchManager();
        if (manager)
            out += indent + "  patches current " + std::to_string(manager->GetCurrentPatch()) + " name1 '" +
                   Utf8(manager->GetProgramName(1)) + "'\n";
        out += indent + "  hide spare " + std::to_string(container->IsHideSpare()) + " group " +
               std::to_string(container->GetPanelGroupPosition().x) + "\n";
        // Children are written in list order, one level deeper, so a changed order also counts as
        // a difference.
        for (POSITION pos = container->Children().GetHeadPosition(); pos;)
            Describe(static_cast<CDocOb*>(container->Children().GetNext(pos)), out, depth + 1);
    }
}

std::string Describe(CContainer* root)
{
    std::string out;
    Describe(root, out, 0);
    return out;
}

// Root -> "Synth" (a container) holding an oscillator, a mixer fed by two
// sources through its auto-duplicating spare, and a nested "Voice"
// container reached through boundary pins on both sides.
void BuildSynth(ProjectBuilder& b)
{
    CContainer* synth = b.AddContainer(b.Root(), u"Synth");
    CUG* osc = b.AddModule(synth, u"Test Osc", u"Osc A");
    CUG* osc2 = b.AddModule(synth, u"Test Osc", u"Osc B");
    CUG* mixer = b.AddModule(synth, u"Test Mixer", u"Mix");
    CContainer* voice = b.AddContainer(synth, u"Voice");
    CUG* inner = b.AddModule(voice, u"Test Mixer", u"Inner Mix");
    CUG* sink = b.AddModule(voice, u"Test Enum In", u"Sink");

    // From here on values are moved away from what a new module has, so a loader that lost them
    // and fell back to defaults would be noticed.
    PinNamed(osc, u"Level")->SetDefault(u"7.5");
    PinNamed(osc2, u"Mode")->SetName(u"Shape");
    // The first argument matches the one Describe passes to GetRect, so the rectangle set here is
    // the one compared.
    osc->SetRect(256, {10, 20, 110, 70});
    osc2->SetDisabled(true);
    // PinNamed is asked again for each wire, because connecting to the duplicating spare changes
    // the mixer's pins.
    b.Connect(synth, PinNamed(osc, u"Out"), PinNamed(mixer, u"Spare"));
    b.Connect(synth, PinNamed(osc2, u"Out"), PinNamed(mixer, u"Spare"));
    // The signal path enters Voice here, at a spare pin on its outside. The next wire carries on
    // from the spare of its IO module inside, and the one after that links the sink's pin to the
    // boundary in the same way.
    b.Connect(synth, PinNamed(mixer, u"Out"), voice->FindLastSparePlug());
    b.Connect(voice, voice->EnsureIOModule()->FindLastSparePlug(), PinNamed(inner, u"Spare"));
    b.Connect(voice, PinNamed(sink, u"Choice"), voice->EnsureIOModule()->FindLastSparePlug());
    voice->SetHideSpare(true);
    voice->SetPanelGroupPosition(40, 50);

    CPatchManager* manager = b.Root()->GetOwnPatchManager();
    // On failure this leaves only BuildSynth; the calling test goes on.
    ASSERT_NE(manager, nullptr);
    manager->SetCurrentPatch(3);
    // Program 1 is renamed although 3 is current, because Describe prints the name of program 1.
    manager->SetProgramName(1, u"Bright");
}
}  // namespace

TEST(ProjectRoundTrip, BuiltTreeLoadsBackWithTheSameStructureNamesValuesAndHandles)
{
    ProjectBuilder b;
    BuildSynth(b);
    const std::string before = Describe(b.Root());
    // Makes sure the description reaches the innermost container; two descriptions that both
    // missed it would still be equal.
    ASSERT_NE(before.find("Inner Mix"), std::string::npos);

    const std::vector<uint8_t> bytes = b.Store();
    std::unique_ptr<Project> loaded = LoadProject(bytes);
    ASSERT_NE(loaded->root, nullptr);
    EXPECT_EQ(Describe(loaded->root), before);

    // Loaded objects point at the registry's records, and their handles are
    // in the new document's map.
    it_doc_ob_recursive it(loaded->root);
    for (it.First(); !it.IsDone(); it.Next()) {
        CDocOb* object = it.Current();
        if (object->GetType()) {
            EXPECT_TRUE(object->GetType()->IsRegistered());
            // Compares addresses: the object must share the registry's record, not hold an equal
            // copy.
            EXPECT_EQ(object->GetType(), LookupModuleInfo(object->GetType()->GetId()));
        }
        EXPECT_EQ(loaded->document->GetHandleMap().Find(object->GetHandle()), object);
    }

    // Storing the loaded tree gives the same bytes again.
    EXPECT_EQ(StoreProject(loaded->root), bytes);
}

TEST(ProjectRoundTrip, LargeTreeTearsDownCleanly)
{
    ProjectBuilder b;
    CContainer* parent = b.Root();
    // Six boxes, each inside the one before, with 40 mixers apiece: 240 mixers, chained by 39
    // wires in each box.
    for (int depth = 0; depth < 6; ++depth) {
        CContainer* box = b.AddContainer(parent, u"Level");
        CUG* previous = nullptr;
        for (int i = 0; i < 40; ++i) {
            CUG* mixer = b.AddModule(box, u"Test Mixer");
            // The first mixer in a box has no predecessor and starts the chain.
            if (previous) b.Connect(box, PinNamed(previous, u"Out"), PinNamed(mixer, u"Spare"));
            previous = mixer;
        }
        // Leads the end of the chain out of the box. This has to come before the next step, which
        // looks up the pin "Out" on the box itself.
        b.Connect(box, PinNamed(previous, u"Out"), box->EnsureIOModule()->FindLastSparePlug());
        // The outermost box lies directly in the root and isn't wired further; each deeper one
        // passes its output on through its parent's IO module.
        if (parent != b.Root()) {
            b.Connect(parent, box->FindPlugByName(u"Out"), parent->EnsureIOModule()->FindLastSparePlug());
        }
        parent = box;
    }
    const std::vector<uint8_t> bytes = b.Store();
    std::unique_ptr<Project> loaded = LoadProject(bytes);
    // Both trees are alive at this point, so the teardown that follows covers the built and the
    // loaded one.
    EXPECT_EQ(Describe(loaded->root), Describe(b.Root()));
    // Both trees go with their owners; the sanitizer build checks that
    // nothing leaks and nothing is touched after it was freed.
}
