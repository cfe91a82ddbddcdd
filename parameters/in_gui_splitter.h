#pragma once
// Joins several source variables into one value that a destination watches
// and that every source shares: a source's change reaches the destination
// and the other sources; the destination's write reaches every source. Each
// cycle ends at the equality test of a variable that holds the value
// already. GUI thread only.
#include <memory>
#include <vector>

#include "parameters/control_std.h"
#include "parameters/has_features.h"
#include "parameters/variable.h"

class in_gui_splitter_base {
public:
    virtual ~in_gui_splitter_base() = default;
    // A control of the splitter's own watches the source (and pulls its
    // value in at once).
    virtual void AddFeature(generic_feature* feature) = 0;
};

template <typename T, typename M>
// has_features comes first: the variable is built with it as its owner.
class in_gui_splitter final : public has_features, public variable_addin<T, M>, public in_gui_splitter_base {
public:
    in_gui_splitter() : variable_addin<T, M>(this) {}
    in_gui_splitter(const in_gui_splitter&) = delete;
    in_gui_splitter& operator=(const in_gui_splitter&) = delete;
    // The source controls leave their sources first; the sources keep
    // their values.
    ~in_gui_splitter() override { sources_.clear(); }

    void AddFeature(generic_feature* feature) override
    {
        sources_.push_back(std::make_unique<control_addin<T, MetaData_none>>(this));
        sources_.back()->ConnectTo(feature);
    }

    // A source changed: the splitter takes its value.
    void OnFeatureUpdate(generic_control* control) override
    {
        for (const auto& source : sources_) {
            if (source.get() != control) continue;
            this->SetValue(source->GetValue(), source.get());
            return;
        }
    }
    // The splitter changed: every source takes the value.
    void OnFeatureEdited(generic_feature* feature) override
    {
        if (feature != this) return;
        const T value = this->GetValue();
        for (size_t i = 0; i < sources_.size(); ++i) sources_[i]->GetVariable()->SetValue(value, sources_[i].get());
    }
    bool GetFeature(int32_t, FeatureInfo&) override { return false; }
    void OnFeatureUpdate2(generic_control*) override {}

    size_t SourceCount() const { return sources_.size(); }

private:
    std::vector<std::unique_ptr<control_addin<T, MetaData_none>>> sources_;
};
