#pragma once
// How the panel objects of a view get their GUI pins and join them up: a
// module's panel object that carries GUI pins (a HasGuiPins) is entered in
// the view's table under the module's handle, gets one GUI pin per GUI pin
// of its module, and each is bound to the module's patch parameter, to a
// host parameter of patch memory or to the pin's own setting. Then the
// pins of the new owners are joined along the document's wires: directly
// to another panel object's pin, or through a relay to the GUI value of a
// module that has no panel object. GUI thread only.
#include <functional>
#include <map>
#include <memory>
#include <vector>

class CUG;
class GuiPatchAutomator;
class HasGuiPins;
class generic_feature;
class in_gui_converter_base;
class in_gui_splitter_base;

// A module's handle -> the panel object that carries its GUI pins (not owned).
using GuiPinOwnerMap = std::map<int, HasGuiPins*>;

// The relays made while pins are joined: one splitter per GUI value that
// panel objects write into, one converter per panel input fed by a GUI
// value. Deleting them leaves the joined pins on their defaults.
class GuiPinRelays {
public:
    GuiPinRelays();
    ~GuiPinRelays();
    GuiPinRelays(const GuiPinRelays&) = delete;
    GuiPinRelays& operator=(const GuiPinRelays&) = delete;

    // The splitter of a destination's value (keyed by the control that
    // watches it), made for the datatype on first use; null for a datatype
    // without one.
    in_gui_splitter_base* SplitterFor(void* key, int datatype);
    // A new converter for the datatype (owned here), or null.
    in_gui_converter_base* NewConverter(int datatype);
    void Clear();
    size_t Count() const { return splitters_.size() + converters_.size(); }

private:
    std::map<void*, std::unique_ptr<in_gui_splitter_base>> splitters_;
    std::vector<std::unique_ptr<in_gui_converter_base>> converters_;
};

// Enters owner in map under the module's handle, makes the GUI pins the
// owner lacks, and binds each: a pin that carries a patch parameter to the
// parameter's field through automator (nothing without one), a host-control
// pin to its host parameter the same way, any other pin without a source
// and without a wire to an enabled module to the pin's setting. Settings
// come first, so that no owner's action on a setting reaches a parameter.
void BindGuiPins(CUG& module, HasGuiPins& owner, GuiPinOwnerMap& map, GuiPatchAutomator* automator);

// Joins the GUI pins of the new owners along the wires. modules finds a
// module by its handle (null: gone); all holds every owner of the view
// (the new ones too).
void ConnectGuiPins(const std::function<CUG*(int)>& modules, const GuiPinOwnerMap& fresh, const GuiPinOwnerMap& all,
                    GuiPinRelays& relays);
