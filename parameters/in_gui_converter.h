#pragma once
// Joins a GUI-side variable without metadata (which GUI pins' controls
// watch) to a document variable with metadata (which its embedded control
// watches); each side's change reaches the other and ends at the equality
// test of the side that already holds the value. GUI thread only.
#include "parameters/control_std.h"
#include "parameters/has_features.h"
#include "parameters/variable.h"

class in_gui_converter_base {
public:
    virtual ~in_gui_converter_base() = default;
    // The embedded control, which the wiring connects to the document variable.
    virtual generic_control* GetControl() = 0;
};

template <typename T, typename M>
// has_features comes first: the variable is built with it as its owner.
class in_gui_converter final : public has_features,
                               public variable_addin<T, MetaData_none>,
                               public in_gui_converter_base {
public:
    in_gui_converter() : variable_addin<T, MetaData_none>(this), control_(this) {}
    in_gui_converter(const in_gui_converter&) = delete;
    in_gui_converter& operator=(const in_gui_converter&) = delete;
    // The embedded control leaves the document variable, then this variable
    // goes (its controls are told).
    ~in_gui_converter() override { control_.Disconnect(); }

    generic_control* GetControl() override { return &control_; }

    // The document side changed.
    void OnFeatureUpdate(generic_control* control) override
    {
        if (control == &control_) this->SetValue(control_.GetValue(), &control_);
    }
    // This variable changed: the document variable follows.
    void OnFeatureEdited(generic_feature* feature) override
    {
        if (feature == this) control_.GetVariable()->SetValue(this->GetValue(), &control_);
    }
    bool GetFeature(int32_t, FeatureInfo&) override { return false; }
    void OnFeatureUpdate2(generic_control*) override {}

private:
    control_addin<T, M> control_;
};
