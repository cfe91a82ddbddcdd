/*
 * Builds a project document in memory, wires its modules, fills in its programs and returns the
 * stored bytes. The IO module hands out its spare pin for each new connection, so the order of the
 * Connect calls decides the order of the patch's pins. Pins are named only after the wiring, and
 * the program values are written once the slider has its patch parameter. A missing module type,
 * pin or parameter ends the build with a runtime_error.
 */
#include "testkit/LevelProject.h"

#include <algorithm>
#include <stdexcept>

#include "document/CContainer.h"
#include "document/CPlugIO4.h"
#include "document/CUG.h"
#include "document/DocumentCodes.h"
#include "document/DocumentRecord.h"
#include "parameters/CPatchManager.h"
#include "parameters/ParameterField.h"
#include "parameters/PatchParameter_base.h"
#include "registry/IPlug.h"
#include "registry/ModuleRegistry.h"
#include "testkit/ProjectBuilder.h"

using vn::testkit::PinNamed;
using vn::testkit::ProjectBuilder;

namespace {

// Passes a valid module straight through so that it can wrap the call that makes it; null becomes
// an exception naming the type.
CUG* Need(CUG* module, const char* what)
{
    if (module == nullptr) throw std::runtime_error(std::string("module type missing: ") + what);
    return module;
}

IPlug* NeedPin(CUG* module, const char16_t* name)
{
    IPlug* pin = PinNamed(module, CString(name));
    if (pin == nullptr) throw std::runtime_error("a pin of the level project is missing");
    return pin;
}

// A module of the type made as the plain document class, whatever class
// the type's own factory makes.
CUG* AddPlainModule(CContainer* parent, const CString& typeId, const CString& title)
{
    Module_Info* type = LookupModuleInfo(typeId);
    // Null goes back to the caller, whose Need turns it into the exception.
    if (type == nullptr) return nullptr;
    CUG* module = CUG::CreateInstance(type);
    module->SetTitle(title);
    parent->InsertChild(module);
    module->Attach(false);
    return module;
}

}  // namespace

std::vector<uint8_t> LevelProject::Store() const
{
    ProjectBuilder b;
    CContainer* patch = b.AddContainer(b.Root(), title);
    CUG* io = Need(patch->EnsureIOModule(), "IO Mod");
    // The IO module's spare becomes the host's MIDI once it is wired to the
    // automator; the same pin then feeds the MIDI output.
    IPlug* fromHost = nullptr;
    if (patchAutomator) {
        CUG* automator = automatorAsPlainModule
                             ? AddPlainModule(patch, CString(u"VN Patch Automator"), CString(u"Automator"))
                             : b.AddModule(patch, CString(u"VN Patch Automator"), CString(u"Automator"));
        Need(automator, "VN Patch Automator");
        if (midiThrough) {
            // The pin is remembered here because it stops being the spare once connected, and it
            // is needed again for the MIDI output.
            fromHost = io->FindLastSparePlug();
            b.Connect(patch, fromHost, NeedPin(automator, u"MIDI In"));
        }
    } else if (midiThrough) {
        // The default midiThrough is true, so a project without the automator must also switch
        // midiThrough off.
        throw std::runtime_error("MIDI passes through the automator's input pin only");
    }
    // FindLastSparePlug is asked again here and now gives a different pin from fromHost, so the
    // host's MIDI is wired to a new output.
    if (fromHost) b.Connect(patch, fromHost, io->FindLastSparePlug());
    CUG* slider = Need(b.AddModule(patch, CString(u"Slider"), parameterName), "Slider");
    IPlug* level = NeedPin(slider, u"Signal Out");
    // Each stage takes two spares, first for its audio input and then for its output, so two
    // channels are wired as in, out, in, out. The spare has to be fetched anew for each Connect,
    // while the one slider output is shared by all stages.
    for (int32_t c = 0; c < channels; ++c) {
        CUG* stage = Need(b.AddModule(patch, CString(u"Level Adj"), CString(u"Level Adj")), "Level Adj");
        b.Connect(patch, io->FindLastSparePlug(), NeedPin(stage, u"Input 1"));
        b.Connect(patch, level, NeedPin(stage, u"Input 2"));
        b.Connect(patch, NeedPin(stage, u"Output"), io->FindLastSparePlug());
    }

    // The host shows the patch's audio pins by name.
    int32_t inputs = 0, outputs = 0;
    // Inputs and outputs are counted apart, so two channels give In 1, In 2, Out 1 and Out 2.
    // Spares and pins of other types, such as MIDI, keep their names.
    for (IPlug* pin : patch->Plugs()) {
        if (pin->IsSpare() || pin->GetDatatype() != DT_FSAMPLE) continue;
        CString name;
        if (pin->GetDirection() == DR_IN)
            name.Format(u"In %d", ++inputs);
        else
            name.Format(u"Out %d", ++outputs);
        pin->SetName(name);
    }

    // The slider's one patch parameter, named for the host (the parameter
    // starts with its pin's name).
    CPatchManager* patches = patch->GetPatchManager();
    PatchParameter_base* value = patches ? patches->FindParameter(slider, 0) : nullptr;
    if (value == nullptr) throw std::runtime_error("the level has no patch parameter");
    // The size is given in bytes at two per UTF-16 unit: "Level" has 5 units, so 10 bytes.
    value->SetField(FT_SHORT_NAME, parameterName.GetString(), parameterName.GetLength() * 2, 0, -1);
    // Without patch memory of its own the patch plays its first program only.
    const auto all = static_cast<int32_t>(programs.size());
    // With the four default programs this is 4 with the automator and 1 without; an empty list
    // gives 0 and leaves the parameter's value untouched.
    const int32_t count = patchAutomator ? all : std::min<int32_t>(1, all);
    for (int32_t i = 0; i < count; ++i) {
        // SetNormalized takes no program number, so the program has to be made current first.
        patches->SetCurrentPatch(i);
        value->SetNormalized(programs[static_cast<size_t>(i)].level);
        patches->SetProgramName(i, programs[static_cast<size_t>(i)].name);
    }
    // The loop leaves the last program current; the project is stored with the first one selected.
    patches->SetCurrentPatch(0);

    DocumentSettings settings;
    settings.projectName = title;
    settings.uniqueId = uniqueId;
    settings.vendorText = vendor;
    settings.productText = product;
    settings.pluginFlags = pluginFlags;
    settings.canMono = canMono;
    settings.editorWidth = editorWidth;
    settings.editorHeight = editorHeight;
    // At least one program is declared even for an empty list, and the full list is counted with
    // or without the automator.
    settings.programCount = std::max<int32_t>(1, static_cast<int32_t>(programs.size()));
    return b.StoreDocument(settings);
}
