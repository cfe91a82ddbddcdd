/*
 * Keeps one enumeration value and a row of bool controls in step. A bool that turns true passes
 * through OnFeatureUpdate into value_, and an edit of value_ passes through OnFeatureEdited to the
 * bools. Both paths, and Attach after loading, point selected_ at the bool of the current entry,
 * so the next edit knows which one to turn off.
 */
#include "controls/ui_enum_to_bools.h"

#include <new>

#include "controls/ExtraPins.h"
#include "document/Plug_decorator_sdk2.h"
#include "platform/mfc/CArchive.h"
#include "registry/IPlug.h"

IMPLEMENT_SERIAL(ui_enum_to_bools, CUG, 1)

CUG* ui_enum_to_bools::CreateInstance(Module_Info* type)
{
    return new (std::nothrow) ui_enum_to_bools(type);
}

void ui_enum_to_bools::Attach(bool loaded)
{
    CUG::Attach(loaded);
    if (!loaded) return;
    const std::vector<IPlug*> extra = ExtraPins(*this);
    for (size_t n = 0; n < extra.size(); ++n) {
        auto* control = dynamic_cast<UiBoolControl*>(extra[n]->GetGuiControl());
        // The first true bool wins: false, true, true gives 1.
        if (!control || !control->GetValue()) continue;
        value_.SetValueNoHook(EnumValue16(static_cast<int>(n)));
        selected_ = control;
        return;
    }
}

void ui_enum_to_bools::BindPlugVariable(int pin_id, Plug_decorator_sdk2* decorator)
{
    if (pin_id == PN_VALUE) decorator->SetGuiVariable(&value_);
}

void ui_enum_to_bools::OnFeatureUpdate(generic_control* control)
{
    auto* bool_control = dynamic_cast<UiBoolControl*>(control);
    // A bool turning false is ignored, so value_ keeps its last entry.
    if (!bool_control || !bool_control->GetValue()) return;
    const std::vector<IPlug*> extra = ExtraPins(*this);
    for (size_t n = 0; n < extra.size(); ++n) {
        if (extra[n]->GetGuiControl() != control) continue;
        value_.SetValueNoHook(EnumValue16(static_cast<int>(n)));
        selected_ = bool_control;
        return;
    }
}

void ui_enum_to_bools::OnFeatureEdited(generic_feature* feature)
{
    if (feature != &value_) {
        CUG::OnFeatureEdited(feature);
        return;
    }
    const int e = value_.GetValue();
    const std::vector<IPlug*> extra = ExtraPins(*this);
    // A value with no bool of its own, such as -1 or the spare pin's position, leaves the bools
    // and selected_ as they were.
    if (e < 0 || static_cast<size_t>(e) >= extra.size() || extra[e]->IsSpare()) return;
    auto* chosen = dynamic_cast<UiBoolControl*>(extra[e]->GetGuiControl());
    if (!chosen) return;
    // The old bool must be cleared while selected_ still points at it. Choosing the same entry
    // again skips this, so its bool does not drop to false in between.
    if (selected_ && selected_ != chosen) selected_->SetValue(false);
    selected_ = chosen;
    chosen->SetValue(true);
}

void ui_enum_to_bools::RemovePlug(IPlug* pin)
{
    // selected_ is not owned, so it is cleared before the base removes the pin it belongs to.
    if (pin && selected_ && pin->GetGuiControl() == selected_) selected_ = nullptr;
    CUG::RemovePlug(pin);
    value_.SetValue(0, nullptr);
    OnPlugsChanged();
}
