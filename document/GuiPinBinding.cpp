/*
 * Gives panel objects their GUI pins and ties those pins to values. BindGuiPins comes first: it
 * registers an owner in the map, makes its pins, writes plain settings and then binds parameters.
 * ConnectGuiPins follows, because it looks up both ends of a wire through that map and the pins
 * made there. Two owned ends are bound directly; an end without an owner is reached through a
 * splitter or converter that GuiPinRelays keeps until Clear.
 */
#include "document/GuiPinBinding.h"

#include "document/CLine2.h"
#include "document/CUG.h"
#include "document/it_plug_destinations.h"
#include "parameters/CPatchManager.h"
#include "parameters/GuiPatchAutomator.h"
#include "parameters/GuiPinTypes.h"
#include "parameters/PatchParameter_base.h"
#include "parameters/in_gui_converter.h"
#include "parameters/in_gui_splitter.h"
#include "platform/mfc/CObList.h"
#include "registry/IPlug.h"

namespace {

// A null pin gives false, so the loops below can pass entries of Plugs() untested. Spare pins get
// no GUI pin and are never bound or joined.
bool IsGuiPin(IPlug* pin)
{
    return pin && pin->IsUiCommunication() && !pin->IsSpare();
}

template <typename T, typename M>
std::unique_ptr<in_gui_splitter_base> NewSplitter()
{
    return std::make_unique<in_gui_splitter<T, M>>();
}

template <typename T, typename M>
std::unique_ptr<in_gui_converter_base> MakeConverter()
{
    return std::make_unique<in_gui_converter<T, M>>();
}

// The pins whose wires end at this input: the other end of each wire.
std::vector<IPlug*> FeedingPins(IPlug* input)
{
    std::vector<IPlug*> out;
    CObList& wires = input->GetWires();
    for (POSITION pos = wires.GetHeadPosition(); pos;) {
        auto* wire = static_cast<CLine2*>(wires.GetNext(pos));
        // Null wires and open ends are skipped, so callers get only real pins. Two wires from one
        // pin list it twice.
        if (IPlug* other = wire ? wire->OtherEnd(input) : nullptr) out.push_back(other);
    }
    return out;
}

// Null for a null pin, a pin without a module, or a module not in the map; ConnectGuiPins takes
// null as the sign that a relay is needed.
HasGuiPins* OwnerOf(const GuiPinOwnerMap& owners, IPlug* pin)
{
    CUG* module = pin ? pin->GetOwner() : nullptr;
    if (!module) return nullptr;
    auto it = owners.find(module->GetHandle());
    return it == owners.end() ? nullptr : it->second;
}

// A panel output feeds a destination that no panel object carries: the
// destination's control watches a splitter that the panel pin (and what the
// control watched before) writes into.
void JoinOutput(IGuiPin& pin, IPlug* destination, GuiPinRelays& relays)
{
    generic_control* control = destination->GetGuiControl();
    auto* source = dynamic_cast<generic_feature*>(&pin);
    if (!control || !source) return;
    // Keyed by the control, so all panel outputs that feed one destination share a splitter.
    in_gui_splitter_base* splitter = relays.SplitterFor(control, destination->GetDatatype());
    if (!splitter) return;
    auto* joined = dynamic_cast<generic_feature*>(splitter);
    // Rewiring happens once per control. With two panel pins on one destination, the first call
    // moves the control to the splitter and the second only adds its own source. Without this test
    // the second call would add the splitter to itself.
    if (control->GetFeature() != joined) {
        // Taken before Disconnect, because the old feature is handed to the splitter afterwards.
        generic_feature* before = control->IsConnected() ? control->GetFeature() : nullptr;
        control->Disconnect();
        if (before) splitter->AddFeature(before);
        control->ConnectTo(joined);
    }
    splitter->AddFeature(source);
}

// A panel input fed by a GUI value that no panel object carries: through a
// converter to that value.
void JoinInput(IGuiPin& pin, IPlug* feeding, GuiPinRelays& relays)
{
    generic_feature* value = feeding->GetGuiVariable();
    // A feeding pin without a GUI variable leaves the panel pin as it was.
    if (!value) return;
    in_gui_converter_base* converter = relays.NewConverter(feeding->GetDatatype());
    if (!converter) return;
    // The converter's control side watches the document value, and its feature side is what the
    // panel pin binds to.
    converter->GetControl()->ConnectTo(value);
    pin.BindTo(dynamic_cast<generic_feature*>(converter));
}

}  // namespace

GuiPinRelays::GuiPinRelays() = default;

GuiPinRelays::~GuiPinRelays()
{
    Clear();
}

void GuiPinRelays::Clear()
{
    // Converters first: their controls leave the document values.
    converters_.clear();
    splitters_.clear();
}

in_gui_splitter_base* GuiPinRelays::SplitterFor(void* key, int datatype)
{
    // The first call for a key fixes the value type; later calls get the same splitter whatever
    // datatype they pass.
    if (auto it = splitters_.find(key); it != splitters_.end()) return it->second.get();
    std::unique_ptr<in_gui_splitter_base> made;
    switch (datatype) {
    case DT_ENUM:
        made = NewSplitter<short, MetaData_enum>();
        break;
    case DT_STRING:
        made = NewSplitter<CString, MetaData_filename>();
        break;
    case DT_BOOL:
        made = NewSplitter<bool, MetaData_none>();
        break;
    case DT_FLOAT:
        made = NewSplitter<float, MetaData_ranged<float>>();
        break;
    case DT_INT:
        made = NewSplitter<int, MetaData_none>();
        break;
    default:
        // Returns before the emplace, so an unsupported datatype leaves no null entry in the map.
        return nullptr;
    }
    return splitters_.emplace(key, std::move(made)).first->second.get();
}

// Unlike SplitterFor, nothing is looked up or shared: each call makes another converter.
in_gui_converter_base* GuiPinRelays::NewConverter(int datatype)
{
    std::unique_ptr<in_gui_converter_base> made;
    switch (datatype) {
    case DT_ENUM:
        made = MakeConverter<short, MetaData_enum>();
        break;
    case DT_STRING:
        made = MakeConverter<CString, MetaData_filename>();
        break;
    case DT_BOOL:
        made = MakeConverter<bool, MetaData_none>();
        break;
    case DT_FLOAT:
        made = MakeConverter<float, MetaData_ranged<float>>();
        break;
    case DT_INT:
        made = MakeConverter<int, MetaData_none>();
        break;
    default:
        return nullptr;
    }
    // Growing the vector moves the unique_ptrs, not the converters, so pointers handed out earlier
    // stay valid until Clear.
    converters_.push_back(std::move(made));
    return converters_.back().get();
}

void BindGuiPins(CUG& module, HasGuiPins& owner, GuiPinOwnerMap& map, GuiPatchAutomator* automator)
{
    map[module.GetHandle()] = &owner;
    for (IPlug* pin : module.Plugs()) {
        // Pins the owner already has are kept, so a repeated call adds no duplicates.
        if (!IsGuiPin(pin) || owner.GetPin(pin->GetPlugId())) continue;
        const ClassFactory* factory = GetClassFactory(pin->GetDatatype());
        // A datatype without a factory gets no pin here; the later loops meet a null GetPin and
        // skip it.
        if (!factory) continue;
        const int id = pin->GetPlugId();
        IGuiPin* made = factory->Create(pin->GetDirection(), pin->IsPolyphonic());
        owner.AddPin(id, made, true);
        if (auto* typed = dynamic_cast<GuiPin*>(made)) typed->AddUpdateDelegate(new GuiPinUpdateDelegate_C(&owner, id));
    }
    CPatchManager* manager = module.GetPatchManager();
    // Looks for a patch parameter first and tries the host parameter only when there is none.
    // Without a patch manager the result is null.
    const auto bound_parameter = [&](IPlug* pin) -> PatchParameter_base* {
        PatchParameter_base* parameter = manager ? manager->FindParameter(&module, pin->GetParameterId()) : nullptr;
        if (!parameter && pin->IsHostControl() && manager) {
            CString name = pin->GetHostControlName();
            // A host-control pin with an empty host name is looked up by its own name.
            if (name.IsEmpty()) name = pin->GetName();
            parameter = manager->GetHostParameter(name, false);
        }
        return parameter;
    };
    // Settings before bindings: an owner that relays a bound input to an
    // output (as the patch selector does) keeps the relayed value, and an
    // output's action on its setting cannot write into the parameter of an
    // input bound before it (building a panel never changes the patch).
    struct Binding {
        IPlug* pin;
        IGuiPin* gui_pin;
        PatchParameter_base* parameter;
    };
    std::vector<Binding> bindings;
    for (IPlug* pin : module.Plugs()) {
        if (!IsGuiPin(pin)) continue;
        IGuiPin* gui_pin = owner.GetPin(pin->GetPlugId());
        if (!gui_pin) continue;
        // Only collected here and bound after the loop. Such a pin never takes its default text,
        // even when there is no automator to bind it.
        if (PatchParameter_base* parameter = bound_parameter(pin)) {
            bindings.push_back({pin, gui_pin, parameter});
            continue;
        }
        // A host-control pin whose parameter was not found keeps its value; the default is not
        // written.
        if (pin->IsHostControl()) continue;
        auto* control = dynamic_cast<generic_control*>(gui_pin);
        const bool has_source = control && control->IsConnected();
        // The default is written only when nothing else supplies the value: a control already
        // connected, or a wire to an enabled module, each prevents it.
        if (!has_source && !pin->HasEnabledConnection()) gui_pin->SetValueText(pin->GetDefault());
    }
    // By now the settings are written, so without an automator only the parameter pins stay
    // unbound.
    if (!automator) return;
    for (const Binding& b : bindings)
        automator->BindParameterField(b.parameter->GetHandle(), b.pin->GetParameterField(), b.gui_pin,
                                      b.pin->IsPolyphonic());
}

void ConnectGuiPins(const std::function<CUG*(int)>& modules, const GuiPinOwnerMap& fresh, const GuiPinOwnerMap& all,
                    GuiPinRelays& relays)
{
    // Only new owners are walked, but the far ends are looked up among all owners, so a new input
    // can bind to an older panel object's output.
    for (const auto& [handle, owner] : fresh) {
        CUG* module = modules ? modules(handle) : nullptr;
        if (!module || !owner) continue;
        for (IPlug* pin : module->Plugs()) {
            if (!IsGuiPin(pin)) continue;
            IGuiPin* gui_pin = owner->GetPin(pin->GetPlugId());
            if (!gui_pin) continue;
            if (pin->GetDirection() == DR_OUT) {
                it_plug_destinations it(pin);
                for (it.First(); !it.IsDone(); it.Next()) {
                    IPlug* destination = it.CurrentItem();
                    if (OwnerOf(all, destination)) continue;  // that owner binds to this pin itself
                    JoinOutput(*gui_pin, destination, relays);
                }
                continue;
            }
            for (IPlug* feeding : FeedingPins(pin)) {
                if (HasGuiPins* other = OwnerOf(all, feeding)) {
                    // When the other owner lacks that pin, the input stays unbound and no relay is
                    // made.
                    if (IGuiPin* source = other->GetPin(feeding->GetPlugId()))
                        gui_pin->BindTo(dynamic_cast<generic_feature*>(source));
                } else {
                    JoinInput(*gui_pin, feeding, relays);
                }
            }
        }
    }
}
