#pragma once
// Objects with editable properties, and owners of addin variables and
// controls. GUI thread only.

#include "platform/text/CString.h"

#include <cstdint>

class generic_control;
class generic_feature;

// One property as has_features::GetFeature lists it.
struct FeatureInfo {
    CString name;
    int32_t datatype = 0;
    CString metadata;                    // enumeration list or file extension
    generic_control* control = nullptr;  // a widget's watching control, or null
    generic_feature* feature = nullptr;  // a document object's variable, or null
    uint8_t flag = 0;
    int32_t flags = 0;  // "Short Name" of a module sets 256
};

class has_features {
public:
    virtual ~has_features() = default;
    // False past the last index; the base lists none.
    virtual bool GetFeature(int32_t, FeatureInfo&) { return false; }
    // A watching control of the owner saw a value change / connected.
    virtual void OnFeatureUpdate(generic_control*) {}
    virtual void OnFeatureUpdate2(generic_control*) {}
    // An owned variable was edited.
    virtual void OnFeatureEdited(generic_feature*) {}
    virtual int32_t Reserved5() { return 0; }
    virtual int32_t Reserved6() { return 0; }

    // The control of the first listed property named exactly name; null when
    // none matches.
    generic_control* FindFeature(const CString& name);
};
