#pragma once
// Observable values and their observers on the GUI thread. A feature holds a
// value and the controls that watch it; neither side owns the other, and each
// tells the other when it goes away.

#include <memory>
#include <vector>

class generic_control;

class generic_feature {
public:
    generic_feature() = default;
    generic_feature(const generic_feature&) = delete;
    generic_feature& operator=(const generic_feature&) = delete;
    // Unlinks each control (first first) and tells it the feature is gone.
    virtual ~generic_feature();

    // Removes every entry of this control.
    virtual void RemoveControl(generic_control* control);
    // Tells every connected control except source that the value changed, in
    // connection order. Controls may connect or disconnect (themselves or
    // others) while they are told: a control removed during the pass is not
    // called, one added during the pass is not called.
    virtual void NotifyControls(generic_control* source);
    virtual void OnChanged() = 0;

    bool HasControls() const { return !m_controls.empty(); }
    // Connected controls in connection order (not owned).
    const std::vector<generic_control*>& Controls() const { return m_controls; }

protected:
    friend class generic_control;
    void AppendControl(generic_control* control) { m_controls.push_back(control); }
    bool IsListed(const generic_control* control) const;
    // A token that reads false once the feature is destroyed, so that a
    // notification pass notices a listener that destroyed the feature.
    std::shared_ptr<bool> AliveToken();

    std::vector<generic_control*> m_controls;

private:
    std::shared_ptr<bool> m_alive;
};

// Common base that relays and pins cast to.
class generic_variable : public generic_feature {};

class generic_control {
public:
    generic_control() = default;
    generic_control(const generic_control&) = delete;
    generic_control& operator=(const generic_control&) = delete;
    virtual ~generic_control() = default;

    // Base: appends this control to the feature's list and answers true.
    virtual bool ConnectTo(generic_feature* feature);
    virtual void OnFeatureGone() = 0;
    virtual void Reserved(void*) {}
    virtual void OnValueChanged() {}
    virtual void OnConnected() {}
    virtual generic_feature* GetFeature() const = 0;
    virtual bool IsConnected() const = 0;

    // Leaves the observed feature (harmless when not in its list).
    void Disconnect();
};
