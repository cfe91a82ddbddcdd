/*
 * Builds the mapper that suits a datatype and implements the float one. A change of the watched
 * variable arrives in OnFeatureUpdate and is written to the value pin's variable; a change of the
 * pin arrives in OnValuePinChanged and is written to the watched variable. Each of these writes
 * names the mapper's own pin or control as its source, so the change does not come back to it.
 * MakePatchMemoryMapper picks the type, Start connects control and value pin, and the pins for
 * metadata are bound last.
 */
#include "parameters/control_mapper_sdk2_patchmem.h"

#include "parameters/GuiPatchAutomator.h"

control_mapper_sdk2_patchmem_float::control_mapper_sdk2_patchmem_float() : control_(this)
{
    using Self = control_mapper_sdk2_patchmem_float;
    value_pin_.Register(this, 0, new GuiPinUpdateDelegate_A<Self>(this, &Self::OnValuePinChanged));
    // Only the value pin carries the disconnect delegate, so losing a range pin does not destroy
    // the mapper.
    value_pin_.AddUpdateDelegate(new GuiPinDisconnectDelegate<Self>(this, &Self::OnPinDisconnected));
    // Both range pins share one handler, because it reads both and stores them as a pair.
    minimum_pin_.Register(this, 1, new GuiPinUpdateDelegate_A<Self>(this, &Self::OnRangePinChanged));
    maximum_pin_.Register(this, 2, new GuiPinUpdateDelegate_A<Self>(this, &Self::OnRangePinChanged));
}

void control_mapper_sdk2_patchmem_float::OnFeatureUpdate(generic_control* control)
{
    if (control == &control_) value_pin_.GetVariable()->SetValue(control_.GetValue(), &value_pin_);
}

void control_mapper_sdk2_patchmem_float::OnFeatureUpdate2(generic_control* control)
{
    if (control != &control_) return;
    const MetaData_ranged<float>& range = control_.GetVariable()->GetMetaData();
    // The range is a reference to live metadata, so both limits are copied before the first write;
    // a change set off by that write could otherwise mix an old minimum with a new maximum.
    const float minimum = range.GetMinimum();
    const float maximum = range.GetMaximum();
    minimum_pin_.GetVariable()->SetValue(minimum, &minimum_pin_);
    maximum_pin_.GetVariable()->SetValue(maximum, &maximum_pin_);
}

void control_mapper_sdk2_patchmem_float::OnValuePinChanged()
{
    control_.GetVariable()->SetValue(value_pin_.GetValue(), &control_);
}

void control_mapper_sdk2_patchmem_float::OnRangePinChanged()
{
    control_.GetVariable()->GetMetaData().StoreRange(minimum_pin_.GetValue(), maximum_pin_.GetValue());
}

bool control_mapper_sdk2_patchmem_float::OnPinDisconnected()
{
    // No member may be touched after this, and callers must not use the mapper once its value pin
    // is disconnected.
    delete this;
    return true;
}

namespace {

using BoolMapper = control_mapper_sdk2_patchmem<control_addin<bool, MetaData_none>, GuiPinIn<bool>, GuiPinIn<int32_t>>;
using IntMapper =
    control_mapper_sdk2_patchmem<control_addin<int32_t, MetaData_none>, GuiPinIn<int32_t>, GuiPinIn<int32_t>>;
using TextMapper =
    control_mapper_sdk2_patchmem<control_addin<CString, MetaData_filename>, GuiPinIn<CString>, GuiPinIn<CString>>;
using EnumMapper =
    control_mapper_sdk2_patchmem<control_addin<int16_t, MetaData_enum>, GuiPinIn<int32_t>, GuiPinIn<CString>>;

// The mapper's control watches the variable and its value pin is bound, or
// the mapper goes again.
template <class Mapper>
Mapper* Start(Mapper* mapper, GuiPatchAutomator& automator, int32_t handle, int32_t field, int32_t datatype,
              generic_feature* variable)
{
    // The order matters: a control that refuses the variable stops the test before a pin is bound.
    // ConnectTo also runs the update callbacks at once, while the value pin is still unbound.
    if (!mapper->GetControl().ConnectTo(variable) ||
        !automator.ConnectControl(handle, field, datatype, &mapper->GetValuePin(), false)) {
        // The mappers' own destructors are not public, so the delete goes through the base class.
        delete static_cast<HasGuiPins*>(mapper);
        return nullptr;
    }
    return mapper;
}

}  // namespace

bool MakePatchMemoryMapper(GuiPatchAutomator& automator, int32_t handle, int32_t field, int32_t datatype,
                           generic_feature* variable)
{
    // Refused before a mapper is allocated, so there is nothing to undo.
    if (!variable) return false;
    switch (datatype) {
    case DT_ENUM:
        if (EnumMapper* m = Start(new EnumMapper(), automator, handle, field, DT_ENUM, variable)) {
            // The list belongs to the value field alone. The answer is not used: the mapper counts
            // as made once its value pin is bound.
            if (field == FT_VALUE) automator.ConnectControl(handle, FT_ENUM_LIST, DT_STRING, &m->GetMetaPin(), false);
            return true;
        }
        return false;
    case DT_STRING:
        if (TextMapper* m = Start(new TextMapper(), automator, handle, field, DT_STRING, variable)) {
            if (field == FT_VALUE)
                automator.ConnectControl(handle, FT_FILE_EXTENSION, DT_STRING, &m->GetMetaPin(), false);
            return true;
        }
        return false;
    case DT_BOOL:
        return Start(new BoolMapper(), automator, handle, field, DT_BOOL, variable) != nullptr;
    case DT_INT:
        return Start(new IntMapper(), automator, handle, field, DT_INT, variable) != nullptr;
    case DT_FLOAT:
        if (auto* m =
                Start(new control_mapper_sdk2_patchmem_float(), automator, handle, FT_VALUE, DT_FLOAT, variable)) {
            if (field == FT_VALUE) {
                automator.ConnectControl(handle, FT_RANGE_MAXIMUM, DT_FLOAT, &m->GetMaximumPin(), false);
                automator.ConnectControl(handle, FT_RANGE_MINIMUM, DT_FLOAT, &m->GetMinimumPin(), false);
            }
            return true;
        }
        return false;
    default:
        return false;
    }
}
