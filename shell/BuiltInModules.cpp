// The built-in module table: every registration in table order, made once by
// ModuleRegistry::Instance() on first use. Module families that are not
// built yet join at their place in the table when they land.
#include "document/CContainer.h"
#include "document/CUG.h"
#include "engine/ug_container.h"
#include "engine/ug_midi_to_cv.h"
#include "engine/ug_io_mod.h"
#include "engine/ug_soundcard.h"
#include "engine/ug_vst_in.h"
#include "engine/ug_vst_out.h"
#include "modules/utility/ug_combobox.h"
#include "modules/utility/ug_fixed_values.h"
#include "modules/utility/ug_multiplier.h"
#include "modules/utility/ug_obsolete.h"
#include "modules/utility/ug_slider.h"
#include "registry/ModuleRegistry.h"
#include "shell/BuiltInModules.h"
#include "registry/Module_Info.h"
#include "engine/ug_adder2.h"
#include "engine/ug_adder_midi.h"
#include "modules/utility/ug_voice_combiner.h"
#include "engine/ug_voice_monitor.h"
#include "engine/ug_voice_mute.h"
#include "modules/utility/ug_voice_splitter.h"
#include "parameters/CMidiAutomator.h"
#include "parameters/ug_midi_automator.h"
#include "parameters/ug_patch_automator.h"
#include "parameters/ug_patch_automator_out.h"
#include "parameters/ug_patch_param_setter.h"
#include "parameters/ug_patch_param_watcher.h"

namespace {

// "Container", GUI side: the pins of the container's panel group.
GuiModuleDescription* ContainerGuiInfo(GuiModuleDescription* out) {
    out->id = "Container";
    out->menuPath = u"Container";
    out->flags = MI_PANEL_GUI | MI_STRUCTURE_VIEW;
    return out;
}

bool ContainerGuiPin(int index, PinDescriptionRecord* out) {
    static const PinDescriptionRecord kPins[] = {
        {u"Controls on Parent", DR_OUT, DT_BOOL, u"", u"", 0x41000, u""},
        {u"Controls on Module", DR_IN, DT_BOOL, u"", u"", 0x2000, u""},
        {u"Controls on Parent", DR_IN, DT_BOOL, u"", u"", 0x1000, u""},
        {u"Ignore Program Change", DR_IN, DT_BOOL, u"", u"", 0x2000, u""},
    };
    if (index < 0 || index >= static_cast<int>(std::size(kPins))) return false;
    *out = kPins[index];
    return true;
}

const PinDescriptionRecord kContainerPins[] = {
    {u"Spare", DR_IN, DT_FSAMPLE, u"0", u"", 0x8004C, u"Connection to a module inside"},
    {u"Polyphony", DR_IN, DT_ENUM, u"6", u"range 1,128", 0x40100, u""},
    {u"MIDI Automation", DR_IN, DT_BOOL, u"", u"", 0x40100, u""},
    {u"Show Controls", DR_IN, DT_ENUM, u"0", u"Off,On Panel,On Module", 0x40100, u""},
};

const ModuleRegistration kContainerRecord = {
    0,    "Container", 403, 0, &CContainer::CreateInstance, &ug_container::CreateInstance, 0x103,
    kContainerPins, static_cast<int32_t>(std::size(kContainerPins)),
};

}  // namespace

void RegisterBuiltInModules(ModuleRegistry& registry) {
    registry.RegisterGuiModule(&ContainerGuiInfo, &ContainerGuiPin, nullptr);
    registry.RegisterModule(
        new Module_Info(CString(u"Float Adder2"), 474, 32829, nullptr, &ug_adder2::CreateInstance, 0x8));
    registry.RegisterModule(
        new Module_Info(CString(u"MIDI Adder2"), 474, 32829, nullptr, &ug_adder_midi::CreateInstance, 0x8));
    // The panel control becomes the document factory once the panel layer
    // exists; until then a plain module document.
    registry.RegisterModule(
        new Module_Info(CString(u"List Entry"), 407, 32828, nullptr, &ug_combobox::CreateInstance, 0x180));
    registry.RegisterModuleRecord(kContainerRecord);
    registry.RegisterModule(
        new Module_Info(CString(u"Fixed Values"), 462, 32828, nullptr, &ug_fixed_values::CreateInstance, 0x100));
    registry.RegisterModule(
        new Module_Info(CString(u"IO Mod"), 404, 0, nullptr, &ug_io_mod::CreateInstance, 0x106));
    registry.RegisterModule(
        new Module_Info(CString(u"Ring Modulator"), 461, 317, nullptr, &ug_multiplier::CreateInstance, 0x100));
    registry.RegisterModule(
        new Module_Info(CString(u"Level Adj"), 411, 303, nullptr, &ug_multiplier::CreateInstance, 0x100));
    // Obsolete types: old patches still load their pins and wires.
    registry.RegisterModule(
        new Module_Info(CString(u"Button"), 0, 32829, nullptr, &ug_obs_UPushButton::CreateInstance, 0x108));
    registry.RegisterModule(
        new Module_Info(CString(u"Switch_obs"), 0, 32829, nullptr, &ug_obs_USwitch_v1::CreateInstance, 0x108));
    registry.RegisterModule(
        new Module_Info(CString(u"Switch2_obs"), 0, 32829, nullptr, &ug_obs_USwitch2_v1::CreateInstance, 0x108));
    // As for "List Entry", the panel control becomes the document factory.
    registry.RegisterModule(
        new Module_Info(CString(u"Slider"), 405, 32828, nullptr, &ug_slider::CreateInstance, 0x180));
    registry.RegisterModule(
        new Module_Info(CString(u"Sound In"), 516, 323, nullptr, &ug_soundcard_in::CreateInstance, 0x100));
    registry.RegisterModule(
        new Module_Info(CString(u"Sound Out"), 515, 323, nullptr, &ug_soundcard_out::CreateInstance, 0x100));
    registry.RegisterModule(
        new Module_Info(CString(u"Midi to CV"), 409, 292, nullptr, &ug_midi_to_cv::CreateInstance, 0x160));
    registry.RegisterModule(
        new Module_Info(CString(u"Voice Combiner"), 518, 324, nullptr, &ug_voice_combiner::CreateInstance, 0x100));
    registry.RegisterModule(
        new Module_Info(CString(u"VoiceMonitor"), 0, 32829, nullptr, &ug_voice_monitor::CreateInstance, 0x8));
    registry.RegisterModule(
        new Module_Info(CString(u"VoiceSplitter"), 152, 324, nullptr, &ug_voice_splitter::CreateInstance, 0x100));
    // Engine-internal: put between per-voice outputs and the shared modules
    // they feed while voices are built; never shown in a menu.
    registry.RegisterModule(
        new Module_Info(CString(u"VN Voice Mute"), 0, 32829, nullptr, &ug_voice_mute::CreateInstance, 0x8));
    registry.RegisterModule(
        new Module_Info(CString(u"VST Input"), 494, 32829, nullptr, &ug_vst_in::CreateInstance, 0x8));
    registry.RegisterModule(
        new Module_Info(CString(u"VST Output"), 495, 32829, nullptr, &ug_vst_out::CreateInstance, 0x8));
    registry.RegisterModule(
        new Module_Info(CString(u"MIDI Automator"), 0, 0, &CMidiAutomator::CreateInstance,
                        &ug_midi_automator::CreateInstance, 0x140));
    registry.RegisterModule(new Module_Info(CString(u"MIDI Automator Output"), 0, 0, nullptr,
                                            &ug_patch_automator_out::CreateInstance, 0x8));
    registry.RegisterModule(
        new Module_Info(CString(u"VN Patch Automator"), 0, 0, nullptr, &ug_patch_automator::CreateInstance, 0x140));
    registry.RegisterModule(new Module_Info(CString(u"VN Patch Parameter Setter"), 0, 0, nullptr,
                                            &ug_patch_param_setter::CreateInstance, 0x100));
    registry.RegisterModule(new Module_Info(CString(u"VN Patch Parameter Watcher"), 0, 0, nullptr,
                                            &ug_patch_param_watcher::CreateInstance, 0x100));
}
