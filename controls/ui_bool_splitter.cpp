/*
 * Keeps one bool and a row of added bool inputs in step. An update of an input in the row flows to
 * the output, so the last one to change decides, with no AND or OR over the row; an edit of the
 * output flows back to the row.
 */
#include "controls/ui_bool_splitter.h"

#include <new>

#include "controls/ExtraPins.h"
#include "document/Plug_decorator_sdk2.h"
#include "platform/mfc/CArchive.h"
#include "registry/IPlug.h"

IMPLEMENT_SERIAL(ui_bool_splitter, CUG, 1)

CUG* ui_bool_splitter::CreateInstance(Module_Info* type)
{
    return new (std::nothrow) ui_bool_splitter(type);
}

void ui_bool_splitter::Attach(bool loaded)
{
    CUG::Attach(loaded);
    if (loaded) return;
    const std::vector<IPlug*> extra = ExtraPins(*this);
    if (extra.empty()) return;
    if (auto* first = dynamic_cast<UiBoolControl*>(extra.front()->GetGuiControl()))
        in_.SetValue(first->GetValue(), nullptr);
}

void ui_bool_splitter::BindPlugVariable(int pin_id, Plug_decorator_sdk2* decorator)
{
    if (pin_id == PN_IN) decorator->SetGuiVariable(&in_);
}

void ui_bool_splitter::OnFeatureUpdate(generic_control* control)
{
    // Pins are matched by their control, since the row has no fixed ids.
    for (IPlug* pin : ExtraPins(*this)) {
        if (pin->GetGuiControl() != control) continue;
        if (auto* bool_control = dynamic_cast<UiBoolControl*>(control)) in_.SetValueNoHook(bool_control->GetValue());
        return;
    }
}

void ui_bool_splitter::OnFeatureEdited(generic_feature* feature)
{
    if (feature != &in_) {
        CUG::OnFeatureEdited(feature);
        return;
    }
    // The vector is a local list, so popping its last entry leaves the module's pins alone. With a
    // single extra pin nothing is written.
    std::vector<IPlug*> extra = ExtraPins(*this);
    // The trailing spare stays unconnected.
    if (!extra.empty()) extra.pop_back();
    const bool value = in_.GetValue();
    for (IPlug* pin : extra)
        if (auto* control = dynamic_cast<UiBoolControl*>(pin->GetGuiControl())) control->SetValue(value);
}
