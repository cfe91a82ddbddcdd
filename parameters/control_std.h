#pragma once
// Typed controls: observers of one variable of exactly (T, M). An unconnected
// control points at the static default of its type, never at null.

#include "parameters/variable.h"

class has_features;
void NotifyFeatureUpdate(has_features* owner, generic_control* control);
void NotifyFeatureUpdate2(has_features* owner, generic_control* control);

template <typename T, typename M>
class control_std : public generic_control {
public:
    using value_type = T;
    using metadata_type = M;

    control_std() : m_feature(&variable_dummy<T, M>::Default()) {}
    ~control_std() override { Disconnect(); }

    // Connects to a variable of exactly (T, M): enters its list, then runs
    // OnConnected and OnValueChanged. Any other feature leaves the control on
    // its static default and answers false. Does not leave a previous feature.
    bool ConnectTo(generic_feature* feature) override
    {
        auto* typed = dynamic_cast<variable_base<T, M>*>(feature);
        if (typed == nullptr) {
            m_feature = &variable_dummy<T, M>::Default();
            return false;
        }
        m_feature = typed;
        generic_control::ConnectTo(feature);
        OnConnected();
        OnValueChanged();
        return true;
    }
    void OnFeatureGone() override { m_feature = &variable_dummy<T, M>::Default(); }
    generic_feature* GetFeature() const override { return m_feature; }
    bool IsConnected() const override { return m_feature != &variable_dummy<T, M>::Default(); }

    T GetValue() const { return m_feature->GetValue(); }
    void SetValue(const T& value) { m_feature->SetValue(value, this); }
    const T& operator=(const T& value)
    {
        SetValue(value);
        return value;
    }
    variable_base<T, M>* GetVariable() const { return m_feature; }

protected:
    variable_base<T, M>* m_feature;
};

template <typename T, typename M>
class control_addin : public control_std<T, M> {
public:
    explicit control_addin(has_features* owner) : m_owner(owner) {}
    void OnValueChanged() override { NotifyFeatureUpdate(m_owner, this); }
    void OnConnected() override { NotifyFeatureUpdate2(m_owner, this); }
    has_features* GetOwner() const { return m_owner; }

private:
    has_features* m_owner;
};
