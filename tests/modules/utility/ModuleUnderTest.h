#pragma once
// One module alone in the headless engine, its audio inputs fed by scripted
// sources and its audio outputs recorded sample by sample together with the
// stream states they announce. Engine blocks and host blocks are the same
// size, so "asleep at the end of a block" can be read block by block.
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "engine/ug_module.h"
#include "testkit/EngineHarness.h"

// A stream-state announcement as a receiver saw it.
struct Announcement {
    uint32_t time;
    int state;
    bool operator==(const Announcement&) const = default;
};

// Plays a function of the absolute sample and announces the scripted stream
// states at their times (the function holds still while a static state is
// meant to hold).
class ug_script_source : public ug_module<ug_script_source> {
public:
    enum Pin { PN_OUT, PN_COUNT };
    static constexpr const char* kClassName = "ug_script_source";
    static constexpr auto Pins()
    {
        return std::array{ModulePin<ug_script_source>{
            PN_OUT, {.name = u"Out", .direction = DR_OUT, .datatype = DT_FSAMPLE}, &ug_script_source::out_}};
    }
    using Value = std::function<float(uint32_t sample)>;

    // Before the engine starts; announcements in time order.
    void Play(Value value, std::vector<Announcement> announcements);
    void Open() override;

private:
    void Generate(int offset, int count) noexcept;

    float* out_ = nullptr;
    Value value_;
    std::vector<Announcement> script_;
    size_t next_ = 0;
};

// Keeps every sample of its input and every announcement it receives (up to
// what was reserved before the engine started).
class ug_state_recorder : public ug_module<ug_state_recorder> {
public:
    enum Pin { PN_IN, PN_COUNT };
    static constexpr const char* kClassName = "ug_state_recorder";
    static constexpr auto Pins()
    {
        return std::array{ModulePin<ug_state_recorder>{
            PN_IN, {.name = u"In", .datatype = DT_FSAMPLE, .flags = IO_LINEAR_INPUT}, &ug_state_recorder::in_}};
    }
    ug_state_recorder() { SetProcessFunction(&ug_state_recorder::Record); }
    void Reserve(size_t samples);
    void OnPlugStateChange(uint32_t time, Connector* from, int state) noexcept override;

    std::vector<float> samples;
    std::vector<Announcement> states;

private:
    void Record(int offset, int count) noexcept;

    float* in_ = nullptr;
    size_t capacity_ = 0;
};

// A new processing object of a registered module type; null when unknown.
ug_base* CreateModule(const char16_t* id);

class ModuleUnderTest {
public:
    static constexpr int kBlock = 64;
    static constexpr float kRate = 44100.0f;

    // `extra` plugs of `extra_direction` stand for copies of a duplicated pin;
    // `block`: the engine's and the host's block size.
    explicit ModuleUnderTest(ug_base* module, int extra = 0, int extra_direction = DR_IN, int block = kBlock);

    // Audio input k (in plug order) plays a script; an input given none
    // holds 0 V from the start.
    void Play(int input, ug_script_source::Value value, std::vector<Announcement> announcements);
    void Stream(int input, ug_script_source::Value value) { Play(input, std::move(value), {{0, ST_RUN}}); }
    void Hold(int input, float value)
    {
        Play(input, [value](uint32_t) { return value; }, {{0, ST_STATIC}});
    }
    // A value pin's text, before Start.
    void Set(int pin, std::u16string_view text) { h.SetValue(module, pin, text); }
    // A new value for a value pin at an absolute time not yet run.
    template <class T>
    void Send(uint32_t time, int pin, T value)
    {
        module->QueuePinEvent(time, pin, module->GetPlug(pin)->datatype, &value, static_cast<int>(sizeof value));
    }
    void Start(size_t frames);
    // Whole engine blocks.
    void Run(int frames);
    int Block() const { return block_; }

    int Inputs() const { return static_cast<int>(sources_.size()); }
    int Outputs() const { return static_cast<int>(recorders_.size()); }
    int InputPin(int k) const { return input_pins_.at(static_cast<size_t>(k)); }
    const std::vector<float>& Output(int k) const { return recorders_.at(static_cast<size_t>(k))->samples; }
    const std::vector<Announcement>& States(int k) const { return recorders_.at(static_cast<size_t>(k))->states; }
    // Whether the module slept at the end of each block run.
    const std::vector<bool>& Asleep() const { return asleep_; }

    EngineHarness h;
    ug_base* module;

private:
    int block_;
    std::vector<int> input_pins_;
    std::vector<ug_script_source*> sources_;
    std::vector<ug_state_recorder*> recorders_;
    std::vector<bool> asleep_;
};
