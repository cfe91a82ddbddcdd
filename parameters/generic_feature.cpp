/*
 * Keeps the link between a value and its watchers consistent while callbacks change it. The
 * destructor and NotifyControls both call controls that may edit m_controls, so neither holds an
 * iterator into the list across a call.
 */
#include "parameters/generic_feature.h"

#include <algorithm>

generic_feature::~generic_feature()
{
    if (m_alive) *m_alive = false;
    // Each control leaves the list before its callback runs, so a callback that disconnects
    // controls cannot make this loop visit one twice.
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
    const std::shared_ptr<bool> alive = AliveToken();
    for (generic_control* control : snapshot) {
        // Read before IsListed, because once a listener has destroyed the feature, m_controls is
        // gone too.
        if (!*alive) return;
        if (control != source && IsListed(control)) control->OnValueChanged();
    }
}

std::shared_ptr<bool> generic_feature::AliveToken()
{
    if (!m_alive) m_alive = std::make_shared<bool>(true);
    return m_alive;
}

bool generic_control::ConnectTo(generic_feature* feature)
{
    if (feature == nullptr) return false;
    feature->AppendControl(this);
    return true;
}

void generic_control::Disconnect()
{
    if (generic_feature* feature = GetFeature()) feature->RemoveControl(this);
}
