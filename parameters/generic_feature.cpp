#include "parameters/generic_feature.h"

#include <algorithm>

generic_feature::~generic_feature()
{
    while (!m_controls.empty()) {
        generic_control* control = m_controls.front();
        m_controls.erase(m_controls.begin());
        control->OnFeatureGone();
    }
}

void generic_feature::RemoveControl(generic_control* control)
{
    std::erase(m_controls, control);
}

bool generic_feature::IsListed(const generic_control* control) const
{
    return std::find(m_controls.begin(), m_controls.end(), control) != m_controls.end();
}

void generic_feature::NotifyControls(generic_control* source)
{
    // A snapshot, checked against the live list at each turn: a listener may
    // remove itself or others while it runs.
    const std::vector<generic_control*> snapshot = m_controls;
    for (generic_control* control : snapshot) {
        if (control != source && IsListed(control))
            control->OnValueChanged();
    }
}

bool generic_control::ConnectTo(generic_feature* feature)
{
    if (feature == nullptr)
        return false;
    feature->AppendControl(this);
    return true;
}

void generic_control::Disconnect()
{
    if (generic_feature* feature = GetFeature())
        feature->RemoveControl(this);
}
