#pragma once
#include "engine/ramped_output.h"
#include "engine/ug_base.h"

// The processing end of an exported parameter: holds the parameter's value
// (units of 10 V) on an audio output and changes it at a given sample.
class ug_parameter_source : public ug_base {
public:
    enum Pin { PN_VALUE = 0, PN_OUT = 1 };

    static ug_base* CreateInstance() { return new ug_parameter_source(); }
    ug_base* Create() override { return new ug_parameter_source(); }
    const char* GetClassName() const override { return "ug_parameter_source"; }

    void ListPins(PinList& pins) override;
    void Open() override;
    void OnPlugStateChange(uint32_t time, Connector* from, int state) override;

    // Audio thread: the output holds value from sample `time` on.
    void SetLevel(uint32_t time, float value);
    // GUI thread, before the graph opens.
    void SetInitialLevel(float value) { value_ = value; }

private:
    void Run(int offset, int count);

    float value_ = 0.0f;
    ramped_output ramp_;
};
