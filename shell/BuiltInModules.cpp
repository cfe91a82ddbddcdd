// The built-in module table: every registration in the table's order, made
// once by the start-up. Module families that are not built yet join at their
// place in the table when they land.
#include "shell/BuiltInModules.h"

#include <iterator>
#include <memory>

#include "controls/CDrumSeq.h"
#include "controls/CStepSeq2.h"
#include "controls/Ctl_Combo.h"
#include "controls/Ctl_Env_Edit.h"
#include "controls/Ctl_FreqAn.h"
#include "controls/Ctl_Slider.h"
#include "controls/Ctl_Text.h"
#include "controls/Ctl_WaveShape.h"
#include "controls/Ctl_WaveShape2.h"
#include "controls/Ctl_tty.h"
#include "controls/IndicatorControls.h"
#include "controls/OnScreenKeyboards.h"
#include "controls/SoundFontPanels.h"
#include "controls/ui_animation_scaler_db.h"
#include "controls/ui_bool_splitter.h"
#include "controls/ui_bools_to_enum.h"
#include "controls/ui_conv_enum_int_text.h"
#include "controls/ui_conv_int_text_enum.h"
#include "controls/ui_enum_to_bools.h"
#include "controls/ui_file_dialog.h"
#include "controls/ui_float_scaler.h"
#include "controls/ui_incrementor.h"
#include "controls/ui_list_entry3.h"
#include "controls/ui_menu_popup.h"
#include "controls/ui_param_enum_in_B.h"
#include "controls/ui_que_monitor.h"
#include "controls/ui_system_command.h"
#include "controls/ui_text_entry3.h"
#include "controls/ui_text_to_float.h"
#include "document/CContainer.h"
#include "document/CControlPlugs.h"
#include "document/CFeedbackDelay.h"
#include "document/CUG.h"
#include "document/Ctl_VST_Plugin.h"
#include "document/ug_vst_plugin.h"
#include "engine/ug_container.h"
#include "gui/CMyBmpCtrl3.h"
#include "gui/CMyBmpCtrl3Joystick.h"
#include "gui/CMyBmpCtrl3Tinted.h"
#include "gui/CPanelBoxWnd.h"
#include "gui/CPatchSelDecorator.h"
#include "modules/delays/ug_delay.h"
#include "modules/delays/ug_feedback_delay.h"
#include "modules/delays/ug_feedback_delay_midi.h"
#include "modules/files/ug_wave_in.h"
#include "modules/files/ug_wave_out.h"
#include "modules/generators/ug_8_stage.h"
#include "modules/generators/ug_adsr.h"
#include "modules/generators/ug_envelope_ms.h"
#include "modules/generators/ug_filter_1pole.h"
#include "modules/generators/ug_filter_allpass.h"
#include "modules/generators/ug_filter_biquad.h"
#include "modules/generators/ug_filter_eq_parametric.h"
#include "modules/generators/ug_filter_sv.h"
#include "modules/generators/ug_osc_sf.h"
#include "modules/generators/ug_oscillator2.h"
#include "modules/generators/ug_oscillator_pd.h"
#include "modules/generators/ug_sample_player2.h"
#include "modules/generators/ug_test_tone.h"
#include "modules/midi/ug_cv_midi.h"
#include "modules/midi/ug_drum_trigger.h"
#include "modules/midi/ug_midi_controllers.h"
#include "modules/midi/ug_midi_filter.h"
#include "modules/midi/ug_midi_in.h"
#include "modules/midi/ug_midi_keyboard.h"
#include "modules/midi/ug_midi_monitor.h"
#include "modules/midi/ug_midi_out.h"
#include "modules/midi/ug_midi_player.h"
#include "modules/midi/ug_midi_recorder.h"
#include "modules/midi/ug_monitor.h"
#include "modules/midi/ug_step_sequencer.h"
#include "modules/utility/UThrasher.h"
#include "modules/utility/ug_clipper.h"
#include "modules/utility/ug_combobox.h"
#include "modules/utility/ug_comparator.h"
#include "modules/utility/ug_denormal_detect.h"
#include "modules/utility/ug_denormal_stop.h"
#include "modules/utility/ug_fixed_values.h"
#include "modules/utility/ug_float_to_volts.h"
#include "modules/utility/ug_freq_anal.h"
#include "modules/utility/ug_inverter.h"
#include "modules/utility/ug_led.h"
#include "modules/utility/ug_logic_counters.h"
#include "modules/utility/ug_logic_gate.h"
#include "modules/utility/ug_logic_not.h"
#include "modules/utility/ug_math_div.h"
#include "modules/utility/ug_math_mult.h"
#include "modules/utility/ug_math_rounding.h"
#include "modules/utility/ug_math_sub.h"
#include "modules/utility/ug_monostable.h"
#include "modules/utility/ug_multiplier.h"
#include "modules/utility/ug_obsolete.h"
#include "modules/utility/ug_pan.h"
#include "modules/utility/ug_peak_det.h"
#include "modules/utility/ug_quantiser.h"
#include "modules/utility/ug_random.h"
#include "modules/utility/ug_rectifier.h"
#include "modules/utility/ug_sample_hold.h"
#include "modules/utility/ug_slider.h"
#include "modules/utility/ug_switch.h"
#include "modules/utility/ug_system_command.h"
#include "modules/utility/ug_text_entry.h"
#include "modules/utility/ug_vca.h"
#include "modules/utility/ug_voice_combiner.h"
#include "modules/utility/ug_voice_splitter.h"
#include "modules/utility/ug_volt_meter.h"
#include "modules/utility/ug_voltage_to_enum.h"
#include "modules/utility/ug_volts_to_float.h"
#include "modules/utility/ug_wave_shaper.h"
#include "parameters/CMidiAutomator.h"
#include "parameters/ug_midi_automator.h"
#include "parameters/ug_patch_automator.h"
#include "parameters/ug_patch_automator_out.h"
#include "parameters/ug_patch_param_setter.h"
#include "parameters/ug_patch_param_watcher.h"
#include "platform/text/CString.h"
#include "platform/win/StringResources.h"
#include "registry/EngineModuleTypes.h"
#include "registry/ModuleRegistry.h"
#include "registry/Module_Info.h"
#include "registry/ug_plugin.h"

namespace {

// "Container", panel side: the pins of the container's panel group.
GuiModuleDescription* ContainerGuiInfo(GuiModuleDescription* out)
{
    // The same id stands in kContainerRecord, so the panel side and the processing side name one
    // module. Change both strings together, or the two registrations carry different ids.
    out->id = "Container";
    out->menuPath = u"Container";
    // Only the panel flag and the structure view flag are set here. The two container bits come
    // with kContainerRecord, which in turn leaves out MI_PANEL_GUI.
    out->flags = MI_PANEL_GUI | MI_STRUCTURE_VIEW;
    // Answers the caller's own pointer, which must not be null, since the fields are written
    // through it. Fields not assigned above keep what the caller put there.
    return out;
}

// Gives one pin for each call, chosen by its position in the table. Indexes 0 to 3 fill the
// caller's description and answer true. Any other index answers false and leaves the description
// untouched, so a caller can count up from 0 until the first false without knowing the number of
// pins.
bool ContainerGuiPin(int index, PinDescription* out)
{
    // The position in this array is the pin's index, so inserting or reordering rows renumbers the
    // pins behind them. The name alone does not identify a pin: "Controls on Parent" is an output
    // at index 0 and stands again at index 2, where the direction is left at the default of
    // PinDescription. The array is static and its texts are literals, so they stay valid after the
    // call.
    static constexpr PinDescription kPins[] = {
        {.name = u"Controls on Parent",
         .direction = DR_OUT,
         .datatype = DT_BOOL,
         .flags = IO_MINIMISED | IO_HIDE_WITH_SPARE},
        {.name = u"Controls on Module", .datatype = DT_BOOL, .flags = IO_NO_AUTOMATION},
        {.name = u"Controls on Parent", .datatype = DT_BOOL, .flags = IO_HIDE_WITH_SPARE},
        {.name = u"Ignore Program Change", .datatype = DT_BOOL, .flags = IO_NO_AUTOMATION},
    };
    // The bound follows the array, so a new row needs no change here. The size is cast to int to
    // compare signed with signed. With four rows index 3 passes and index 4 is refused, and a
    // negative index is refused before it can reach the array.
    if (index < 0 || index >= static_cast<int>(std::size(kPins))) return false;
    *out = kPins[index];
    // True tells the caller that the whole description was overwritten, including the members that
    // the row leaves at their defaults.
    return true;
}

// "Container", processing side.
constexpr PinDescription kContainerPins[] = {
    {.name = u"Spare",
     .datatype = DT_FSAMPLE,
     .default_text = u"0",
     .flags = IO_AUTO_RENAME | IO_AUTO_DUPLICATE | IO_VARIABLE_PIN | IO_CONTAINER_IO},
    {.name = u"Polyphony",
     .datatype = DT_ENUM,
     .default_text = u"6",
     .enum_list = u"range 1,128",
     .flags = IO_PRIVATE | IO_MINIMISED},
    {.name = u"MIDI Automation", .datatype = DT_BOOL, .flags = IO_PRIVATE | IO_MINIMISED},
    {.name = u"Show Controls",
     .datatype = DT_ENUM,
     .default_text = u"0",
     .enum_list = u"Off,On Panel,On Module",
     .flags = IO_PRIVATE | IO_MINIMISED},
};

// Joins the two halves of a container: CContainer for the document and ug_container for
// processing. The record points into kContainerPins instead of holding the pins, which works
// because that array lives as long as the program. The count is taken from the same array, four at
// present, so pins and count cannot drift apart when a row is added.
const ModuleRegistration kContainerRecord = {
    .id = "Container",
    .nameResourceId = NAME_CONTAINER,
    .groupResourceId = GROUP_NONE,
    .documentFactory = &CContainer::CreateInstance,
    .processingFactory = &ug_container::CreateInstance,
    .flags = MI_CONTAINER_BIT0 | MI_CONTAINER_BIT1 | MI_STRUCTURE_VIEW,
    .pins = kContainerPins,
    .pinCount = static_cast<int32_t>(std::size(kContainerPins)),
};

// "FloatToVolts" and "VoltsToFloat": static records whose pins the modules'
// own tables give.
constexpr auto kFloatToVoltsPins = PinDescriptions(ug_float_to_volts::Pins());
// The document side is the plain CUG, and only the processing factory is particular to this
// module. Pointer and count both come from kFloatToVoltsPins, a named object with static storage.
// Calling PinDescriptions directly in the initializer would leave the pointer aimed at a temporary
// that is gone once the record is built.
const ModuleRegistration kFloatToVoltsRecord = {
    .id = "FloatToVolts",
    .nameResourceId = NAME_FLOAT_TO_VOLTS,
    .groupResourceId = GROUP_CONVERSION,
    .documentFactory = &CUG::CreateInstance,
    .processingFactory = &ug_float_to_volts::CreateInstance,
    .flags = MI_STRUCTURE_VIEW,
    .pins = kFloatToVoltsPins.data(),
    .pinCount = static_cast<int32_t>(kFloatToVoltsPins.size()),
};

// Converted at compile time from the module's own pin table, so an edit to
// ug_volts_to_float::Pins() reaches the record with no second list to keep in step. It has to be a
// named constant declared before the record, which keeps a pointer to its elements.
constexpr auto kVoltsToFloatPins = PinDescriptions(ug_volts_to_float::Pins());
// Built like kFloatToVoltsRecord, with the same group, flags and document class. Id, name,
// processing factory and pins differ and have to be changed as a set, because nothing here checks
// that the pins belong to the factory.
const ModuleRegistration kVoltsToFloatRecord = {
    .id = "VoltsToFloat",
    .nameResourceId = NAME_VOLTS_TO_FLOAT,
    .groupResourceId = GROUP_CONVERSION,
    .documentFactory = &CUG::CreateInstance,
    .processingFactory = &ug_volts_to_float::CreateInstance,
    .flags = MI_STRUCTURE_VIEW,
    .pins = kVoltsToFloatPins.data(),
    .pinCount = static_cast<int32_t>(kVoltsToFloatPins.size()),
};

// "VN Patch Automator": a processing record merged into the entry that its
// panel row made, whose document class (CUG2) the record keeps.
constexpr auto kPatchAutomatorPins = PinDescriptions(ug_patch_automator::Pins());
// Unlike the static records above, this one names no document factory, and its row in the table
// gives none either. It therefore depends on the entry that already exists under the same id: the
// panel row has to stand earlier in the table and the id strings have to match. The flags are
// taken from the class, so they are changed there and not here.
const DspModuleRegistration kPatchAutomatorRecord = {
    .id = "VN Patch Automator",
    .nameResourceId = NAME_VN_PATCH_AUTOMATOR,
    .groupResourceId = GROUP_MIDI,
    .processingFactory = &ug_patch_automator::CreateInstance,
    .flags = ug_patch_automator::kTypeFlags,
    .pins = kPatchAutomatorPins.data(),
    .pinCount = static_cast<int32_t>(kPatchAutomatorPins.size()),
};

// One row of the table: a module class's record with its document class
// (none: the plain document module), a static record, a processing record
// (with the document class its entry keeps), or a panel-side registration.
struct BuiltInRow {
    // Each row sets one of module, record, dsp_record and gui_info, and that pointer decides how
    // the row is registered. They are tested in this order, so if a row set two of them the first
    // would win and the other would be ignored.
    const ModuleTypeRecord* module = nullptr;
    // Goes with module, or with dsp_record. A row with a static record does not use it, because
    // such a record carries its own document factory.
    DocFactory document = nullptr;
    // Points to a complete description, with names, factories, flags and pins, so the row needs no
    // other member.
    const ModuleRegistration* record = nullptr;
    // A type of its own, because it takes another path into the registry than record does: it adds
    // the processing side to an entry instead of describing the whole module.
    const DspModuleRegistration* dsp_record = nullptr;
    // Marks a panel-side row. This is the pointer that is tested, so a row with only gui_pins or
    // gui_object would register nothing.
    GuiModuleInfoCallback gui_info = nullptr;
    // Answers the pins by index, in the way ContainerGuiPin does.
    GuiPinCallback gui_pins = nullptr;
    // Makes the panel object. It stays null in the "Container" row, which describes pins but has
    // no object factory here.
    GuiObjectFactory gui_object = nullptr;
};

// The rows are registered from top to bottom, so their order matters where two rows share an id:
// the panel row of "Container" comes before its record. Members that a row does not name are null.
// The table holds only addresses, which are fixed before any constructor runs, so it does not
// depend on the order in which other sources initialise their objects. A factory may serve several
// rows, as Ctl_tty does for ug_midi_monitor and ug_monitor, and one class may supply several
// types, as ug_step_sequencer does.
const BuiltInRow kBuiltInTable[] = {
    {.module = &ug_feedback_delay_midi::kType, .document = &CFeedbackDelayMidi::CreateInstance},
    {.gui_info = &ContainerGuiInfo, .gui_pins = &ContainerGuiPin},
    {.module = &ug_vst_plugin::kType, .document = &Ctl_VST_Plugin::CreateInstance},
    {.gui_info = &CMyBmpCtrl3::GetModuleInfo,
     .gui_pins = &CMyBmpCtrl3::GetPinInfo,
     .gui_object = &CMyBmpCtrl3::CreateInstance},
    {.gui_info = &CMyBmpCtrl3Joystick::GetModuleInfo,
     .gui_pins = &CMyBmpCtrl3Joystick::GetPinInfo,
     .gui_object = &CMyBmpCtrl3Joystick::CreateInstance},
    {.gui_info = &CMyBmpCtrl3Tinted::GetModuleInfo,
     .gui_pins = &CMyBmpCtrl3Tinted::GetPinInfo,
     .gui_object = &CMyBmpCtrl3Tinted::CreateInstance},
    {.gui_info = &CPanelBoxWnd::GetModuleInfo,
     .gui_pins = &CPanelBoxWnd::GetPinInfo,
     .gui_object = &CPanelBoxWnd::CreateInstance},
    {.gui_info = &CPatchSelDecorator::GetModuleInfo,
     .gui_pins = &CPatchSelDecorator::GetPinInfo,
     .gui_object = &CPatchSelDecorator::CreateInstance},
    {.module = &ug_step_sequencer::kStepSequencerType, .document = &CStepSeq2::CreateDocObject},
    {.module = &ug_8_stage::kType},
    {.module = &kFloatAdderType},
    {.module = &kMidiAdderType},
    {.module = &ug_adsr::kType},
    {.module = &ug_clipper::kType},
    {.module = &ug_combobox::kType, .document = &Ctl_Combo::CreateInstance},
    {.module = &ug_comparator::kType},
    {.record = &kContainerRecord},
    {.module = &kControlPlugsType, .document = &CControlPlugs::CreateInstance},
    {.module = &ug_cross_fade::kType},
    {.module = &ug_cv_midi::kType},
    {.module = &ug_delay::kType},
    {.module = &ug_delay2::kType},
    {.module = &ug_denormal_detect::kType},
    {.module = &ug_denormal_stop::kType},
    {.module = &ug_drum_trigger::kType},
    {.module = &ug_envelope_ms::kType, .document = &Ctl_Env_Edit::CreateInstance},
    {.module = &ug_feedback_delay::kType, .document = &CFeedbackDelay::CreateInstance},
    {.module = &ug_filter_1pole_hp::kType},
    {.module = &ug_filter_1pole::kType},
    {.module = &ug_filter_allpass::kType},
    {.module = &ug_filter_biquad::kType},
    {.module = &ug_filter_eq_parametric::kType},
    {.module = &ug_filter_sv::kType},
    {.module = &ug_fixed_values::kType},
    {.record = &kFloatToVoltsRecord},
    {.module = &ug_freq_anal::kType, .document = &Ctl_FreqAn::CreateInstance},
    {.module = &ug_inverter::kType},
    {.module = &kIoModType},
    {.module = &ug_peak_meter::kType, .document = &Ctl_PeakMeter::CreateInstance},
    {.module = &ug_led::kType, .document = &Ctl_LED::CreateInstance},
    {.module = &ug_logic_Bin_Count::kType},
    {.module = &ug_logic_counter2::kType},
    {.module = &ug_logic_counter::kType},
    {.module = &ug_logic_decade::kType},
    {.module = &ug_logic_NOR::kType},
    {.module = &ug_logic_NAND::kType},
    {.module = &ug_logic_XOR::kType},
    {.module = &ug_logic_OR::kType},
    {.module = &ug_logic_AND::kType},
    {.module = &ug_logic_not::kType},
    {.module = &ug_logic_shift::kType},
    {.module = &ug_math_ceil::kType},
    {.module = &ug_math_div::kType},
    {.module = &ug_math_floor::kType},
    {.module = &ug_math_mult::kType},
    {.module = &ug_math_sub::kType},
    {.module = &ug_plugin::kType},
    {.module = &ug_midi_automator::kType, .document = &CMidiAutomator::CreateInstance},
    {.module = &ug_patch_automator_out::kType},
    {.module = &ug_midi_controllers::kType},
    {.module = &ug_midi_filter::kType},
    {.module = &ug_midi_in::kType},
    {.module = &ug_midi_keyboard::kType, .document = &Ctl_Keyboard2::CreateInstance},
    {.module = &ug_midi_monitor::kType, .document = &Ctl_tty::CreateInstance},
    {.module = &ug_midi_out::kType},
    {.module = &ug_midi_player::kType},
    {.module = &ug_midi_recorder::kType},
    {.module = &kMidiToCvType},
    {.module = &ug_monitor::kType, .document = &Ctl_tty::CreateInstance},
    {.module = &ug_monostable::kType},
    {.module = &ug_multiplier::kRingModulatorType},
    {.module = &ug_multiplier::kLevelAdjType},
    {.module = &ug_obs_UPushButton::kType},
    {.module = &ug_obs_USwitch_v1::kType},
    {.module = &ug_obs_USwitch2_v1::kType},
    {.module = &ug_osc_sf::kType, .document = &Cosc_sf::CreateInstance},
    {.module = &ug_oscillator2::kType},
    {.module = &ug_oscillator_pd::kType},
    {.module = &ug_pan::kType},
    {.dsp_record = &kPatchAutomatorRecord},
    {.module = &ug_patch_param_setter::kType},
    {.module = &ug_patch_param_watcher::kType},
    {.module = &ug_peak_det::kType},
    {.module = &ug_quantiser::kType},
    {.module = &ug_random::kType},
    {.module = &ug_rectifier::kType},
    {.module = &ug_sample_hold::kType},
    {.module = &ug_sample_player2::kType, .document = &Ctl_SamplePlay2::CreateInstance},
    {.module = &ug_slider::kType, .document = &Ctl_Slider::CreateInstance},
    {.module = &kSoundInType},
    {.module = &kSoundOutType},
    {.module = &ug_step_sequencer::kDrumSequencerType, .document = &CDrumSeq::CreateInstance},
    {.module = &ug_switch::kType},
    {.module = &ug_switch2::kType},
    {.module = &ug_system_command::kType},
    {.module = &ug_test_tone::kType},
    {.module = &ug_text_entry::kType, .document = &Ctl_Text::CreateInstance},
    {.module = &ug_vca::kType},
    {.module = &ug_voice_combiner::kType},
    {.module = &kVoiceMonitorType},
    {.module = &ug_voice_splitter::kType},
    {.module = &kVoiceMuteType},
    {.module = &ug_volt_meter::kType, .document = &Ctl_VoltMeter::CreateInstance},
    {.module = &ug_voltage_to_enum::kType},
    {.record = &kVoltsToFloatRecord},
    {.module = &kVstInputType},
    {.module = &kVstOutputType},
    {.module = &ug_wave_in::kType},
    {.module = &ug_wave_out::kType},
    {.module = &ug_wave_player::kType},
    {.module = &ug_wave_recorder::kType},
    {.module = &ug_wave_shaper::kType, .document = &Ctl_WaveShape::CreateInstance},
    {.module = &ug_wave_shaper2::kType, .document = &Ctl_WaveShape2::CreateInstance},
    {.record = &kUiAnimationScaleDbRecord},
    {.record = &kBoolSplitterRecord},
    {.record = &kBoolsToListRecord},
    {.record = &kSdk2EnumToIntTextRecord},
    {.record = &kSdk2IntTextToEnumRecord},
    {.record = &kListToBoolsRecord},
    {.gui_info = &ui_file_dialog::GetModuleInfo,
     .gui_pins = &ui_file_dialog::GetPinInfo,
     .gui_object = &ui_file_dialog::CreateInstance},
    {.record = &kUiFloatScalerRecord},
    {.record = &kIncrementRecord},
    {.record = &kIncrement2Record},
    {.gui_info = &ui_list_entry3::GetModuleInfo,
     .gui_pins = &ui_list_entry3::GetPinInfo,
     .gui_object = &ui_list_entry3::CreateInstance},
    {.gui_info = &ui_menu_popup::GetModuleInfo,
     .gui_pins = &ui_menu_popup::GetPinInfo,
     .gui_object = &ui_menu_popup::CreateInstance},
    {.record = &kPatchMemListInBRecord},
    {.gui_info = &ui_que_monitor::GetModuleInfo,
     .gui_pins = &ui_que_monitor::GetPinInfo,
     .gui_object = &ui_que_monitor::CreateInstance},
    {.record = &kSystemCommand2Record},
    {.gui_info = &ui_text_entry3::GetModuleInfo,
     .gui_pins = &ui_text_entry3::GetPinInfo,
     .gui_object = &ui_text_entry3::CreateInstance},
    {.record = &kTextToFloatRecord},
    {.module = &UThrasher::kType},
};

}  // namespace

// Works in two passes, first the texts and then the modules. There is no guard against a second
// call, which would send every text and every row to its registration again. The registry is
// passed in, while the texts go to the string resources of the platform layer, which are not part
// of it.
void RegisterBuiltInModules(ModuleRegistry& registry)
{
    // The records carry resource ids such as NAME_CONTAINER instead of texts. Registering the
    // strings first means that the texts of this table can be found by id from the first module
    // row on.
    for (const ModuleStringEntry& entry : kModuleStringTable)
        vn::win::RegisterStringResource(static_cast<uint32_t>(entry.id), entry.text);
    // Each row ends in at most one kind of registration. A row with none of the four deciding
    // pointers set would pass through the chain without any message, so a forgotten member shows
    // only as a missing module.
    for (const BuiltInRow& row : kBuiltInTable) {
        // The pointer serves as the row's tag, and no separate kind is stored. A new kind of row
        // needs its own member in BuiltInRow and its own branch here.
        if (row.module) {
            const ModuleTypeRecord& m = *row.module;
            // A new Module_Info is made for the row and its ownership is handed over with the
            // unique_ptr. Everything but the document factory comes from the class's type record.
            // The ug_slider row passes Ctl_Slider::CreateInstance, while the ug_adsr row names no
            // document and passes null, which stands for the plain document module.
            registry.RegisterModule(
                std::make_unique<Module_Info>(CString(m.id), m.name, m.group, row.document, m.processing, m.flags));
        } else if (row.record) {
            // The record goes in as it stands, with its own document factory, pins and count. A
            // document set in the row would have no effect here.
            registry.RegisterModuleRecord(*row.record);
        } else if (row.dsp_record) {
            // A processing record fills the document class only where the
            // entry has none.
            if (row.document) registry.FindOrCreateModuleInfo(row.dsp_record->id)->SetDocumentFactory(row.document);
            // This has to follow the line above: with the row's class already in the entry, the
            // record finds the place taken and leaves it. In the other order a class that the
            // record brought would be overwritten. The row of kPatchAutomatorRecord sets no
            // document, so it comes straight here and the entry keeps the class it has.
            registry.RegisterDspModuleRecord(*row.dsp_record);
        } else if (row.gui_info) {
            // Hands over the functions themselves and calls none of them here. The object factory
            // may be null, as in the "Container" row, so the registration has to accept a panel
            // description without one.
            registry.RegisterGuiModule(row.gui_info, row.gui_pins, row.gui_object);
        }
    }
}
