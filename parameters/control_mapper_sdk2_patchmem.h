#pragma once
// Patch-memory mappers: tie the GUI variable of a module's stored GUI pin
// (V, which the mapper's control watches) to the fields of the patch
// parameter that keeps it per program (through the pins the patch automator
// binds). V's change reaches the parameter and not back to V; the
// parameter's change reaches V's other controls and not the mapper's own.
// A mapper has no owner: it destroys itself when its value pin is
// disconnected. GUI thread only.
#include <cstdint>

#include "parameters/GuiPinTypes.h"
#include "parameters/control_std.h"
#include "parameters/has_features.h"

namespace mapper_detail {

// short enumeration values travel as int: sign-extended out, low 16 bits in.
template <typename To, typename From>
To Convert(const From& value)
{
    if constexpr (std::is_same_v<To, From>)
        return value;
    else
        return static_cast<To>(value);
}

template <typename M>
auto MetaDataOf(const M& metadata)
{
    if constexpr (std::is_same_v<M, MetaData_enum>)
        return metadata.GetEnumList();
    else if constexpr (std::is_same_v<M, MetaData_filename>)
        return CString(metadata.GetFileExtension());
    else
        return int32_t{0};
}

}  // namespace mapper_detail

template <typename Control, typename ValuePin, typename MetaPin>
class control_mapper_sdk2_patchmem : public HasGuiPins, public has_features {
public:
    control_mapper_sdk2_patchmem() : control_(this)
    {
        value_pin_.Register(this, 0,
                            new GuiPinUpdateDelegate_A<control_mapper_sdk2_patchmem>(
                                this, &control_mapper_sdk2_patchmem::OnValuePinChanged));
        value_pin_.AddUpdateDelegate(new GuiPinDisconnectDelegate<control_mapper_sdk2_patchmem>(
            this, &control_mapper_sdk2_patchmem::OnPinDisconnected));
    }
    Control& GetControl() { return control_; }
    ValuePin& GetValuePin() { return value_pin_; }
    MetaPin& GetMetaPin() { return meta_pin_; }

    // V changed: the parameter's pin takes the value (the value pin as
    // source).
    void OnFeatureUpdate(generic_control* control) override
    {
        if (control != &control_) return;
        using V = typename ValuePin::value_type;
        value_pin_.GetVariable()->SetValue(mapper_detail::Convert<V>(control_.GetValue()), &value_pin_);
    }
    // The control connected, or V's metadata changed.
    void OnFeatureUpdate2(generic_control* control) override
    {
        if (control != &control_) return;
        using V = typename MetaPin::value_type;
        const auto metadata = mapper_detail::MetaDataOf(control_.GetVariable()->GetMetaData());
        meta_pin_.GetVariable()->SetValue(V(metadata), &meta_pin_);
    }
    // The parameter changed: V takes the value (the control as source).
    void OnValuePinChanged()
    {
        using C = typename Control::value_type;
        control_.GetVariable()->SetValue(mapper_detail::Convert<C>(value_pin_.GetValue()), &control_);
    }
    bool OnPinDisconnected()
    {
        delete this;
        return true;
    }

protected:
    ~control_mapper_sdk2_patchmem() override = default;

    ValuePin value_pin_;
    MetaPin meta_pin_;
    Control control_;
};

// The float mapper: V's range comes from the parameter's range fields.
class control_mapper_sdk2_patchmem_float final : public HasGuiPins, public has_features {
public:
    control_mapper_sdk2_patchmem_float();
    control_addin<float, MetaData_ranged<float>>& GetControl() { return control_; }
    GuiPinIn<float>& GetValuePin() { return value_pin_; }
    GuiPinIn<float>& GetMinimumPin() { return minimum_pin_; }
    GuiPinIn<float>& GetMaximumPin() { return maximum_pin_; }

    void OnFeatureUpdate(generic_control* control) override;
    void OnFeatureUpdate2(generic_control* control) override;
    void OnValuePinChanged();
    // V's range from the two pins, without telling V's controls.
    void OnRangePinChanged();
    bool OnPinDisconnected();

private:
    ~control_mapper_sdk2_patchmem_float() override = default;

    GuiPinIn<float> value_pin_;
    GuiPinIn<float> minimum_pin_;
    GuiPinIn<float> maximum_pin_;
    control_addin<float, MetaData_ranged<float>> control_;
};

class GuiPatchAutomator;
class generic_feature;

// A mapper of the datatype (0, 1, 4, 6 or 8) whose control watches the
// variable, its pins bound to the fields of the parameter with that handle
// (field: the pin's parameter field). Answers false, with nothing left
// behind, for other datatypes, a variable the control does not take, or a
// parameter whose value pin cannot be bound.
bool MakePatchMemoryMapper(GuiPatchAutomator& automator, int32_t handle, int32_t field, int32_t datatype,
                           generic_feature* variable);
