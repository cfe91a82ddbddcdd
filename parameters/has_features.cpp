/*
 * Finds a listed property by name, and passes three kinds of notice on to an owner that may be
 * null, in which case the notice is dropped.
 */
#include "parameters/has_features.h"

#include "parameters/control_std.h"
#include "parameters/variable.h"

generic_control* has_features::FindFeature(const CString& name)
{
    FeatureInfo info;
    for (int32_t index = 0; GetFeature(index, info); ++index) {
        if (info.name == name) return info.control;
        // Cleared so that a field the next GetFeature leaves unset does not keep this property's
        // value.
        info = FeatureInfo{};
    }
    return nullptr;
}

void NotifyFeatureEdited(has_features* owner, generic_feature* feature)
{
    if (owner != nullptr) owner->OnFeatureEdited(feature);
}

void NotifyFeatureUpdate(has_features* owner, generic_control* control)
{
    if (owner != nullptr) owner->OnFeatureUpdate(control);
}

void NotifyFeatureUpdate2(has_features* owner, generic_control* control)
{
    if (owner != nullptr) owner->OnFeatureUpdate2(control);
}
