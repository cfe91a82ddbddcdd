#pragma once
#include "engine/ug_generic_1_1.h"

// A fixed gain: output = input x gain. A generic one-in-one-out module, so it
// follows its input's stream state and sleeps when the input is static.
class ug_test_gain : public ug_generic_1_1 {
public:
    explicit ug_test_gain(float gain = 1.0f) : gain_(gain) {}
    ug_base* Create() override { return new ug_test_gain(gain_); }
    const char* GetClassName() const override { return "ug_test_gain"; }
    void SubProcess(int offset, int count) override;
    float Gain() const { return gain_; }

private:
    float gain_;
};

#include <string>
#include <vector>

// A module that records what the engine does to it: process calls (offset,
// count, clock), pin state changes and panel notifications, in order.
class ug_test_probe : public ug_base {
public:
    enum Pin { PN_IN = 0, PN_VALUE = 1, PN_VALUE2 = 2, PN_OUT = 3 };
    struct Entry {
        char kind;    // 'p' process, 's' state change, 'n' notify, 'e' other event
        int a;        // offset / pin / code / type
        int b;        // count / state / value
        uint32_t clock;
        bool operator==(const Entry&) const = default;
    };

    ug_test_probe() { SetProcessFunction(&ug_test_probe::Record); }
    ug_base* Create() override { return new ug_test_probe(); }
    const char* GetClassName() const override { return "ug_test_probe"; }
    void ListPins(PinList& pins) override;
    void OnPlugStateChange(uint32_t time, Connector* from, int state) override;
    void HandleUiNotify(int code, int value) override;
    void HandleEvent(VarnolaEvent* e) override;
    void Record(int offset, int count);
    // Leaves the run list on its next call (tests of the run-list walk).
    void SleepNow() { SetProcessFunction(&ug_base::SleepIfNoEvents); }

    std::vector<Entry> log;
    float value = 0.0f;
    float value2 = 0.0f;
    float value_at_notify = 0.0f;
    float* in_buffer = nullptr;
    float* out_buffer = nullptr;
};

// A module with one float output, "Value", whose value a test (or the GUI
// side, through its patch parameter) sets.
class ug_test_float_source : public ug_base {
public:
    ug_base* Create() override { return new ug_test_float_source(); }
    const char* GetClassName() const override { return "ug_test_float_source"; }
    void ListPins(PinList& pins) override;

    float value = 0.0f;
};
