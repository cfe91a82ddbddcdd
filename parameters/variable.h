#pragma once
// Typed variables: features holding one value of type T beside a metadata
// policy M. GUI thread only.

#include "parameters/MetaData.h"
#include "parameters/ValueEquality.h"
#include "parameters/generic_feature.h"

#include <type_traits>

class has_features;

// The typed interface that controls of (T, M) watch.
template <typename T, typename M>
class variable_base : public generic_variable {
public:
    using value_type = T;
    using metadata_type = M;

    virtual void SetValue(const T& value, generic_control* source) = 0;
    virtual void SetValueNoHook(const T& value) = 0;
    virtual void StoreValue(const T& value) = 0;
    virtual T GetValue() const = 0;
    virtual M& GetMetaData() = 0;
    virtual const M& GetMetaData() const = 0;
    virtual void NotifyAllControlsConnected() = 0;
};

// Holds the metadata part and the value. A metadata change (for the policies
// that have a change hook) re-announces the variable to every control.
template <typename T, typename M>
class variable : public variable_base<T, M>, public M {
public:
    variable() : m_value{} {}
    explicit variable(const T& value) : m_value(value) {}

    void SetValue(const T& value, generic_control* source) override
    {
        if (ValuesEqual(value, m_value)) return;
        m_value = value;
        this->OnChanged();
        this->NotifyControls(source);
    }
    void SetValueNoHook(const T& value) override
    {
        if (ValuesEqual(value, m_value)) return;
        m_value = value;
        this->NotifyControls(nullptr);
    }
    void StoreValue(const T& value) override { m_value = value; }
    T GetValue() const override { return m_value; }
    M& GetMetaData() override { return *this; }
    const M& GetMetaData() const override { return *this; }

    // Every connected control, in order: OnConnected, then OnValueChanged.
    void NotifyAllControlsConnected() override
    {
        const std::vector<generic_control*> snapshot = this->m_controls;
        const std::shared_ptr<bool> alive = this->AliveToken();
        for (generic_control* control : snapshot) {
            if (!*alive) return;
            if (!this->IsListed(control)) continue;
            control->OnConnected();
            if (*alive && this->IsListed(control)) control->OnValueChanged();
        }
    }

    void OnChanged() override {}

protected:
    // Overrides the policy's change hook (MetaData_none has none).
    virtual void OnMetaDataChanged()
    {
        if constexpr (!std::is_same_v<M, MetaData_none>) NotifyAllControlsConnected();
    }

    T m_value;
};

// A variable owned by an object with editable properties; edits are reported
// to the owner (not owned).
class has_features;
void NotifyFeatureEdited(has_features* owner, generic_feature* feature);

template <typename T, typename M>
class variable_addin : public variable<T, M> {
public:
    explicit variable_addin(has_features* owner) : m_owner(owner) {}
    variable_addin(has_features* owner, const T& value) : variable<T, M>(value), m_owner(owner) {}
    void OnChanged() override { NotifyFeatureEdited(m_owner, this); }
    has_features* GetOwner() const { return m_owner; }

private:
    has_features* m_owner;
};

// The static default of (T, M): what an unconnected control reads. Writes
// through a control do nothing; StoreValue and GetValue work.
template <typename T, typename M>
class variable_dummy : public variable<T, M> {
public:
    void SetValue(const T&, generic_control*) override {}
    void SetValueNoHook(const T&) override {}

    // Lives from first use to process exit; every control constructed after
    // first use is destroyed before it.
    static variable_dummy& Default()
    {
        static variable_dummy instance;
        return instance;
    }
};

// Made on demand by an unconnected GUI input pin that is given a value;
// destroys itself when its last control leaves. Always heap-allocated.
template <typename T, typename M = MetaData_none>
class gui_default_variable : public variable<T, M> {
public:
    void RemoveControl(generic_control* control) override
    {
        variable<T, M>::RemoveControl(control);
        if (!this->HasControls()) delete this;
    }
};
