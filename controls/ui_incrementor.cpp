/*
 * Moves an enumeration value one entry up or down its list, in two modules that differ in how the
 * buttons reach them. ui_incrementor holds controls and hears of a button in OnFeatureUpdate;
 * ui_incrementor2 holds variables of its own and hears of it in OnFeatureEdited. Both then call
 * Step, which reads the list, works out the neighbour and writes it.
 */
#include "controls/ui_incrementor.h"

#include <new>

#include "controls/ListStepper.h"
#include "document/Plug_decorator_sdk2.h"
#include "platform/mfc/CArchive.h"

IMPLEMENT_SERIAL(ui_incrementor, CUG, 1)
IMPLEMENT_SERIAL(ui_incrementor2, CUG, 1)

namespace {

// Writes the stepped value into the variable "Value" watches, that control
// as the source.
void Step(UiEnumControl& value, bool wrap, StepDirection direction)
{
    // The list comes from the metadata of the watched variable, so it is the one that belongs to
    // the value being stepped. An empty result means there is no entry to go to, and the value
    // stays.
    const std::optional<int> next =
        StepListValue(value.GetVariable()->GetMetaData().GetEnumList(), value.GetValue(), direction, wrap);
    if (next) value.SetValue(EnumValue16(*next));
}

}  // namespace

CUG* ui_incrementor::CreateInstance(Module_Info* type)
{
    return new (std::nothrow) ui_incrementor(type);
}

void ui_incrementor::BindPlugVariable(int pin_id, Plug_decorator_sdk2* decorator)
{
    switch (pin_id) {
    case PN_VALUE:
        decorator->SetGuiControl(&value_);
        break;
    case PN_INCREMENT:
        decorator->SetGuiControl(&increment_);
        break;
    case PN_DECREMENT:
        decorator->SetGuiControl(&decrement_);
        break;
    case PN_WRAP:
        // Read only at the moment of a step, so changing it moves nothing by itself.
        decorator->SetGuiVariable(&wrap_);
        break;
    default:
        break;
    }
}

// No earlier button state is kept: an update that finds the button false counts as the release,
// and one that finds it true does nothing. Updates of value_, such as those following a step,
// match neither button and so cannot step again.
void ui_incrementor::OnFeatureUpdate(generic_control* control)
{
    // Momentary buttons: the step comes on release.
    if (control == &increment_ && !increment_.GetValue()) Step(value_, wrap_.GetValue(), StepDirection::kUp);
    if (control == &decrement_ && !decrement_.GetValue()) Step(value_, wrap_.GetValue(), StepDirection::kDown);
}

CUG* ui_incrementor2::CreateInstance(Module_Info* type)
{
    return new (std::nothrow) ui_incrementor2(type);
}

void ui_incrementor2::BindPlugVariable(int pin_id, Plug_decorator_sdk2* decorator)
{
    switch (pin_id) {
    case PN_VALUE:
        decorator->SetGuiControl(&value_);
        break;
    // Bound as a variable, not a control as in ui_incrementor, which is why the release is handled
    // as an edited feature.
    case PN_INCREMENT:
        decorator->SetGuiVariable(&increment_);
        break;
    case PN_DECREMENT:
        decorator->SetGuiVariable(&decrement_);
        break;
    case PN_WRAP:
        decorator->SetGuiVariable(&wrap_);
        break;
    default:
        break;
    }
}

void ui_incrementor2::OnFeatureEdited(generic_feature* feature)
{
    if (feature == &increment_ && !increment_.GetValue()) Step(value_, wrap_.GetValue(), StepDirection::kUp);
    if (feature == &decrement_ && !decrement_.GetValue()) Step(value_, wrap_.GetValue(), StepDirection::kDown);
    // The base sees every edit, whether or not it caused a step, and sees it after the step is
    // done.
    CUG::OnFeatureEdited(feature);
}
