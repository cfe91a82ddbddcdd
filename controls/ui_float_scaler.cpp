/*
 * Converts between a raw value and its scaled form in both directions. A change of value_in_
 * reaches OnFeatureUpdate and is divided into value_out_; an edit of value_out_ reaches
 * OnFeatureEdited and is multiplied back into value_in_. The two share transferring_, which stops
 * the write made by one direction from starting the other.
 */
#include "controls/ui_float_scaler.h"

#include <new>

#include "document/Plug_decorator_sdk2.h"
#include "platform/mfc/CArchive.h"

IMPLEMENT_SERIAL(ui_float_scaler, CUG, 1)

CUG* ui_float_scaler::CreateInstance(Module_Info* type)
{
    return new (std::nothrow) ui_float_scaler(type);
}

void ui_float_scaler::Attach(bool loaded)
{
    CUG::Attach(loaded);
    // A module read from a file keeps its stored factor.
    if (!loaded) factor_.SetValueNoHook(kInitialFactor);
}

void ui_float_scaler::BindPlugVariable(int pin_id, Plug_decorator_sdk2* decorator)
{
    switch (pin_id) {
    case PN_VALUE_OUT:
        decorator->SetGuiVariable(&value_out_);
        break;
    case PN_MULTIPLY_BY:
        decorator->SetGuiVariable(&factor_);
        break;
    case PN_ADD:
        decorator->SetGuiVariable(&offset_);
        break;
    case PN_VALUE_IN:
        decorator->SetGuiControl(&value_in_);
        break;
    default:
        break;
    }
}

void ui_float_scaler::OnFeatureUpdate(generic_control* control)
{
    if (control != &value_in_ || transferring_) return;
    const float factor = factor_.GetValue();
    // A zero factor cannot be divided by, so the output keeps its last value.
    if (factor == 0.0f) return;
    // With an input of 5, an offset of 1 and a factor of 0.1 this gives (5 - 1) / 0.1 = 40.
    const long double scaled =
        (static_cast<long double>(value_in_.GetValue()) - offset_.GetValue()) / static_cast<long double>(factor);
    TransferGuard guard(transferring_);
    value_out_.SetValueNoHook(static_cast<float>(scaled));
}

void ui_float_scaler::OnFeatureEdited(generic_feature* feature)
{
    // The base gets every edit first, including those of the factor and offset, which go no
    // further here.
    CUG::OnFeatureEdited(feature);
    if (feature != &value_out_ || transferring_) return;
    // The inverse of the division: 1 + 40 x 0.1 gives 5 again.
    const double in = static_cast<double>(offset_.GetValue()) +
                      static_cast<double>(value_out_.GetValue()) * static_cast<double>(factor_.GetValue());
    // Held across the write, since a change of value_in_ arriving in OnFeatureUpdate would
    // otherwise recompute the output being edited.
    TransferGuard guard(transferring_);
    value_in_.SetValue(static_cast<float>(in));
}
