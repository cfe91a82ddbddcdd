/*
 * Drives an audio output from a value pin through a ramp set to jump. SetLevel queues an event for
 * the pin, OnPlugStateChange passes the pin's value to the ramp and starts Run, and Run processes
 * blocks until the ramp allows sleep.
 */
#include "shell/ug_parameter_source.h"

#include "engine/UPlug.h"

void ug_parameter_source::ListPins(PinList& pins)
{
    PinDescription value;
    value.name = u"Value";
    value.direction = DR_IN;
    value.datatype = DT_FLOAT;
    value.default_text = u"0";
    value.variable = &value_;
    pins.push_back(value);

    PinDescription out;
    out.name = u"Signal Out";
    out.direction = DR_OUT;
    out.datatype = DT_FSAMPLE;
    out.default_text = u"0";
    pins.push_back(out);
}

void ug_parameter_source::Open()
{
    // The level given before opening is saved around the base Open, so the ramp starts from it
    // whatever that call does to the pin variable.
    const float initial = value_;
    ug_base::Open();
    value_ = initial;
    ramp_.Init(ramped_output::JUMP, 0);
    ramp_.Bind(GetPlug(PN_OUT));
    ramp_.Set(sample_clock, value_);
    SetProcessFunction(&ug_parameter_source::Run);
}

void ug_parameter_source::OnPlugStateChange(uint32_t time, Connector* /*from*/, int /*state*/)
{
    ramp_.Set(time, value_);
    SetProcessFunction(&ug_parameter_source::Run);
}

void ug_parameter_source::SetLevel(uint32_t time, float value)
{
    QueuePinEvent(time, PN_VALUE, DT_FLOAT, &value, static_cast<int>(sizeof value));
}

void ug_parameter_source::Run(int offset, int count)
{
    bool may_sleep = true;
    ramp_.Process(offset, count, may_sleep);
    if (may_sleep) SetProcessFunction(&ug_base::TrySleep);
}
