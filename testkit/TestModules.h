#pragma once
#include "engine/ug_generic_1_1.h"
#include "engine/ug_module.h"

// A fixed gain: output = input x gain. A generic one-in-one-out module, so it
// follows its input's stream state and sleeps when the input is static.
class ug_test_gain : public ug_module<ug_test_gain, ug_generic_1_1> {
public:
    static constexpr const char* kClassName = "ug_test_gain";
    static constexpr auto Pins() { return BasePins<ug_test_gain>(); }

    explicit ug_test_gain(float gain = 1.0f) : gain_(gain) {}
    ug_base* Create() override { return new ug_test_gain(gain_); }
    void SubProcess(int offset, int count) noexcept override;
    float Gain() const { return gain_; }

private:
    float gain_;
};

#include <string>
#include <vector>

// A module that records what the engine does to it: process calls (offset,
// count, clock), pin state changes and panel notifications, in order.
class ug_test_probe : public ug_module<ug_test_probe> {
public:
    enum Pin { PN_IN, PN_VALUE, PN_VALUE2, PN_OUT, PN_COUNT };
    static constexpr const char* kClassName = "ug_test_probe";
    static constexpr auto Pins()
    {
        using M = ug_test_probe;
        return std::array{
            ModulePin<M>{PN_IN, {.name = u"In", .datatype = DT_FSAMPLE}, &M::in_buffer},
            ModulePin<M>{PN_VALUE, {.name = u"Value", .datatype = DT_FLOAT}, &M::value},
            ModulePin<M>{PN_VALUE2, {.name = u"Value2", .datatype = DT_FLOAT}, &M::value2},
            ModulePin<M>{PN_OUT, {.name = u"Out", .direction = DR_OUT, .datatype = DT_FSAMPLE}, &M::out_buffer},
        };
    }
    struct Entry {
        char kind;  // 'p' process, 's' state change, 'n' notify, 'e' other event
        int a;      // offset / pin / code / type
        int b;      // count / state / value
        uint32_t clock;
        bool operator==(const Entry&) const = default;
    };

    ug_test_probe() { SetProcessFunction(&ug_test_probe::Record); }
    void OnPlugStateChange(uint32_t time, Connector* from, int state) noexcept override;
    void HandleUiNotify(int code, int value) noexcept override;
    void HandleEvent(VarnolaEvent* e) noexcept override;
    void Record(int offset, int count) noexcept;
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
class ug_test_float_source : public ug_module<ug_test_float_source> {
public:
    enum Pin { PN_VALUE, PN_COUNT };
    static constexpr const char* kClassName = "ug_test_float_source";
    static constexpr auto Pins()
    {
        return std::array{ModulePin<ug_test_float_source>{
            PN_VALUE, {.name = u"Value", .direction = DR_OUT, .datatype = DT_FLOAT}, &ug_test_float_source::value}};
    }

    float value = 0.0f;
};

// An audio source that plays a script of segments: streamed samples
// (announced ST_RUN at their first sample) or a held value (announced
// ST_STATIC at its first sample). After the script it holds its last value.
class ug_test_signal : public ug_module<ug_test_signal> {
public:
    enum Pin { PN_OUT, PN_COUNT };
    static constexpr const char* kClassName = "ug_test_signal";
    static constexpr auto Pins()
    {
        return std::array{AudioOut<ug_test_signal>(PN_OUT, u"Signal Out", &ug_test_signal::out_)};
    }

    // Before Start: appends to the script.
    ug_test_signal& Streaming(std::vector<float> samples);
    ug_test_signal& Static(float value, int length = 1);

    void Open() override;

private:
    struct Segment {
        std::vector<float> samples;  // one value for a static segment
        int length;
        bool streaming;
    };
    void Play(int offset, int count) noexcept;

    std::vector<Segment> script_;
    size_t segment_ = 0;
    int position_ = 0;
    bool announced_ = false;
    float held_ = 0.0f;
    float* out_ = nullptr;
};

static_assert(PinTableIsValid(ug_test_probe::Pins(), ug_test_probe::PN_COUNT));
static_assert(PinTableIsValid(ug_test_signal::Pins(), ug_test_signal::PN_COUNT));
static_assert(PinTableIsValid(ug_test_float_source::Pins(), ug_test_float_source::PN_COUNT));

// An audio output whose samples a function gives (input number, absolute
// sample), announced streaming or static at open. The function is set before
// the engine starts and called on the audio thread.
class ug_signal_source : public ug_module<ug_signal_source> {
public:
    enum Pin { PN_OUT, PN_COUNT };
    static constexpr const char* kClassName = "ug_signal_source";
    static constexpr auto Pins()
    {
        return std::array{ModulePin<ug_signal_source>{
            PN_OUT, {.name = u"Out", .direction = DR_OUT, .datatype = DT_FSAMPLE}, &ug_signal_source::out_}};
    }
    using Signal = float (*)(const void* context, int input, uint32_t sample);

    ug_signal_source() { SetProcessFunction(&ug_signal_source::Generate); }
    void Set(Signal signal, const void* context, int input, bool streaming) noexcept
    {
        signal_ = signal;
        context_ = context;
        input_ = input;
        streaming_ = streaming;
    }
    // Plays a table over and over instead (not owned; outlives the run).
    void SetTable(const float* table, size_t length) noexcept
    {
        table_ = table;
        table_length_ = length;
    }
    void Open() override;
    void Generate(int offset, int count) noexcept;

private:
    float* out_ = nullptr;
    Signal signal_ = nullptr;
    const void* context_ = nullptr;
    int input_ = 0;
    bool streaming_ = true;
    const float* table_ = nullptr;
    size_t table_length_ = 0;
};

// Records every sample of its audio input, up to the capacity reserved
// before the engine starts (recording never allocates).
class ug_signal_recorder : public ug_module<ug_signal_recorder> {
public:
    enum Pin { PN_IN, PN_COUNT };
    static constexpr const char* kClassName = "ug_signal_recorder";
    static constexpr auto Pins()
    {
        return std::array{ModulePin<ug_signal_recorder>{
            PN_IN, {.name = u"In", .datatype = DT_FSAMPLE, .flags = IO_LINEAR_INPUT}, &ug_signal_recorder::in_}};
    }

    ug_signal_recorder() { SetProcessFunction(&ug_signal_recorder::Record); }
    // Before the engine starts.
    void Reserve(size_t capacity)
    {
        capacity_ = capacity;
        samples.reserve(capacity);
    }
    void Record(int offset, int count) noexcept;

    std::vector<float> samples;

private:
    float* in_ = nullptr;
    size_t capacity_ = 0;
};

static_assert(PinTableIsValid(ug_signal_source::Pins(), ug_signal_source::PN_COUNT));
static_assert(PinTableIsValid(ug_signal_recorder::Pins(), ug_signal_recorder::PN_COUNT));
