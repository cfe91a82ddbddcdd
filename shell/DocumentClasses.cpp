/*
 * Keeps one constant table of class descriptors and offers it in two ways: as a read-only view,
 * and as a registration that walks it from first to last. Both use the same array, so what a
 * caller sees listed is exactly what gets registered, in the same order. The table stores pointers
 * to the descriptors and creates no objects itself. A new class needs one table entry at its place
 * and the header that declares it; nothing else here depends on the number of entries.
 */
#include "shell/DocumentClasses.h"

#include "controls/CControl.h"
#include "controls/CDrumSeq.h"
#include "controls/CPattSeq.h"
#include "controls/CStepSeq2.h"
#include "controls/Ctl_Combo.h"
#include "controls/Ctl_Env_Edit.h"
#include "controls/Ctl_FreqAn.h"
#include "controls/Ctl_PushButton.h"
#include "controls/Ctl_Slider.h"
#include "controls/Ctl_Text.h"
#include "controls/Ctl_WaveShape.h"
#include "controls/Ctl_WaveShape2.h"
#include "controls/Ctl_tty.h"
#include "controls/IndicatorControls.h"
#include "controls/OnScreenKeyboards.h"
#include "controls/SelfDrawingBases.h"
#include "controls/SoundFontPanels.h"
#include "controls/ui_animation_scaler_db.h"
#include "controls/ui_bool_splitter.h"
#include "controls/ui_bools_to_enum.h"
#include "controls/ui_control2.h"
#include "controls/ui_conv_enum_int_text.h"
#include "controls/ui_conv_int_text_enum.h"
#include "controls/ui_enum_to_bools.h"
#include "controls/ui_float_scaler.h"
#include "controls/ui_incrementor.h"
#include "controls/ui_param_enum_in_B.h"
#include "controls/ui_system_command.h"
#include "controls/ui_text_to_float.h"
#include "document/CContainer.h"
#include "document/CControlPlugs.h"
#include "document/CDocOb.h"
#include "document/CFeedbackDelay.h"
#include "document/CLine2.h"
#include "document/CPlug2.h"
#include "document/CPlug4.h"
#include "document/CPlugIO4.h"
#include "document/CPlugSdk2Dynamic.h"
#include "document/CPlugin.h"
#include "document/CStepSeq.h"
#include "document/CSwitch.h"
#include "document/CUG.h"
#include "document/CUG2.h"
#include "document/CUG_with_patches.h"
#include "document/Ctl_VST_Plugin.h"
#include "document/PlugDescriptionDecorator.h"
#include "document/PlugDescriptionSelfContained.h"
#include "document/Plug_decorator_autoduplicate.h"
#include "document/Plug_decorator_default.h"
#include "document/Plug_decorator_namable.h"
#include "document/Plug_decorator_sdk2.h"
#include "document/control_ob.h"
#include "gui/CGraphicObject.h"
#include "gui/SkinList.h"
#include "parameters/CMidiAutomator.h"
#include "parameters/CPatchManager.h"
#include "registry/InterfaceObject.h"
#include "registry/Module_Info.h"
#include "registry/Module_Info3.h"
#include "registry/imbedded_file.h"

#include <mutex>

namespace {

// In the order of the class table of the start-up; a class that is still to
// come joins at its place.
constexpr const CRuntimeClass* kClasses[] = {
    RUNTIME_CLASS(CAnimBitmap),
    RUNTIME_CLASS(CFeedbackDelayMidi),
    RUNTIME_CLASS(CContainer),
    RUNTIME_CLASS(CControlPlugs),
    RUNTIME_CLASS(CFeedbackDelay),
    RUNTIME_CLASS(CLine2),
    RUNTIME_CLASS(CMidiAutomator),
    RUNTIME_CLASS(CControl),
    RUNTIME_CLASS(control_ob),
    RUNTIME_CLASS(control_ob_base),
    RUNTIME_CLASS(Cosc_sf),
    RUNTIME_CLASS(CPlugin),
    RUNTIME_CLASS(CSwitch),
    RUNTIME_CLASS(Ctl_Combo),
    RUNTIME_CLASS(Ctl_Env_Edit),
    RUNTIME_CLASS(Ctl_FreqAn),
    RUNTIME_CLASS(Ctl_Keyboard),
    RUNTIME_CLASS(Ctl_Keyboard2),
    RUNTIME_CLASS(Ctl_LED),
    RUNTIME_CLASS(Ctl_PeakMeter),
    RUNTIME_CLASS(Ctl_PushButton),
    RUNTIME_CLASS(Ctl_SamplePlay2),
    RUNTIME_CLASS(Ctl_SelfDrawing),
    RUNTIME_CLASS(Ctl_SelfDrawing2),
    RUNTIME_CLASS(Ctl_Slider),
    RUNTIME_CLASS(Ctl_Soundfont_base),
    RUNTIME_CLASS(Ctl_Text),
    RUNTIME_CLASS(Ctl_tty),
    RUNTIME_CLASS(Ctl_VoltMeter),
    RUNTIME_CLASS(Ctl_VST_Plugin),
    RUNTIME_CLASS(Ctl_WaveShape),
    RUNTIME_CLASS(Ctl_WaveShape2),
    RUNTIME_CLASS(CUG),
    RUNTIME_CLASS(CUG_with_patches),
    RUNTIME_CLASS(CDocOb),
    RUNTIME_CLASS(CDrumSeq),
    RUNTIME_CLASS(CGraphicObject),
    RUNTIME_CLASS(imbedded_file),
    RUNTIME_CLASS(InterfaceObject),
    RUNTIME_CLASS(Module_Info3),
    RUNTIME_CLASS(CPatchManager),
    RUNTIME_CLASS(CPattSeq),
    RUNTIME_CLASS(CPlug2),
    RUNTIME_CLASS(CPlug4),
    RUNTIME_CLASS(Plug_decorator_autoduplicate),
    RUNTIME_CLASS(Plug_decorator_default),
    RUNTIME_CLASS(Plug_decorator_namable),
    RUNTIME_CLASS(Plug_decorator_sdk2),
    RUNTIME_CLASS(PlugDescriptionDecorator),
    RUNTIME_CLASS(CPlugin2),
    RUNTIME_CLASS(CPlugIO4),
    RUNTIME_CLASS(CPlugSdk2Dynamic),
    RUNTIME_CLASS(PlugDescriptionSelfContained),
    RUNTIME_CLASS(CSkinBitmap),
    RUNTIME_CLASS(SkinInfo),
    RUNTIME_CLASS(SkinFontInfo),
    RUNTIME_CLASS(CStepSeq),
    RUNTIME_CLASS(CStepSeq2),
    RUNTIME_CLASS(CUG2),
    RUNTIME_CLASS(Module_Info),
    RUNTIME_CLASS(ui_animation_scaler_db),
    RUNTIME_CLASS(ui_bool_splitter),
    RUNTIME_CLASS(ui_bools_to_enum),
    RUNTIME_CLASS(ui_control2),
    RUNTIME_CLASS(ui_conv_enum_int_text),
    RUNTIME_CLASS(ui_conv_int_text_enum),
    RUNTIME_CLASS(ui_enum_to_bools),
    RUNTIME_CLASS(ui_float_scaler),
    RUNTIME_CLASS(ui_incrementor),
    RUNTIME_CLASS(ui_incrementor2),
    RUNTIME_CLASS(ui_param_enum_in_B),
    RUNTIME_CLASS(ui_system_command),
    RUNTIME_CLASS(ui_text_to_float),
};

}  // namespace

// Looking at the table registers nothing, so this can be called before or after
// RegisterDocumentClasses with the same result.
std::span<const CRuntimeClass* const> DocumentClassTable()
{
    // The array converts to a span that takes its length from the array type, so the count follows
    // the table by itself. The array has static storage, so the span stays valid for as long as
    // the program's code does, and callers must not try to free it.
    return kClasses;
}

// May be called repeatedly and from several threads at once: one caller does the work, and the
// others return only after it is complete. No caller can therefore go on to load with half of the
// table entered.
void RegisterDocumentClasses()
{
    // The flag is static so that all calls share it; a flag local to each call would register the
    // whole table again every time.
    static std::once_flag once;
    // If the registration throws, the flag stays unset and the exception reaches the caller. The
    // next call then starts again at the first entry, not at the one that failed.
    std::call_once(once, [] {
        // Table order is registration order, so moving an entry changes the order in which the
        // registry receives the classes.
        for (const CRuntimeClass* cls : kClasses) AfxRegisterClass(cls);
    });
}
