#pragma once
#include <vector>

#include "engine/ug_module.h"
#include "registry/ModuleTypeRecord.h"

inline constexpr const char16_t* kSwitchChoiceHint =
    u"Chooses which output to route the input signal to.  Connect to a 'List Entry' module.";

// The selected pin of N for a choice: below 0 the first, beyond the last the
// last; -1 when there are none.
constexpr int SwitchSelection(int choice, int n) noexcept
{
    return n <= 0 ? -1 : (choice < 0 ? 0 : (choice >= n ? n - 1 : choice));
}

// "Switch (1->Many)": routes its input to the output "Choice" selects. An
// output that loses the selection announces ST_STATIC and gets zeros for one
// engine block; after that unselected outputs cost nothing.
class ug_switch : public ug_module<ug_switch> {
public:
    enum Pin { PN_CHOICE, PN_INPUT, PN_FIRST_OUTPUT, PN_COUNT };
    static constexpr const char* kClassName = "ug_switch";
    static constexpr auto Pins()
    {
        using M = ug_switch;
        return std::array{
            ModulePin<M>{PN_CHOICE,
                         {.name = u"Choice",
                          .datatype = DT_ENUM,
                          .default_text = u"0",
                          .enum_list = u"{AUTO}",
                          .notes = kSwitchChoiceHint},
                         &M::choice_},
            AudioIn<M>(PN_INPUT, u"Input", &M::input_, u"0", IO_LINEAR_INPUT),
            ModulePin<M>{PN_FIRST_OUTPUT,
                         {.name = u"Spare Output",
                          .direction = DR_OUT,
                          .datatype = DT_FSAMPLE,
                          .flags = IO_AUTO_RENAME | IO_AUTO_DUPLICATE | IO_VARIABLE_PIN}},
        };
    }
    static constexpr ModuleTypeRecord kType{u"Switch (1->Many)", NAME_SWITCH_1_MANY, GROUP_SWITCHES, MI_STRUCTURE_VIEW,
                                            &CreateInstance};

    void Open() override;
    void Resume() noexcept override;
    void OnPlugStateChange(uint32_t time, Connector* from, int state) noexcept override;

    int Selected() const noexcept { return selected_; }

private:
    // Zero-fill countdown of the selected output while the input streams.
    static constexpr int kCopying = -1;

    void Select(uint32_t t) noexcept;
    // The input copied to the selected output; outputs that lost the
    // selection get zeros until their countdown ends. kStatic: then the
    // module's static countdown (the input rests).
    template <bool kStatic>
    void Route(int offset, int count) noexcept;
    void Copy(int offset, int count) noexcept;
    int OutputCount() const noexcept { return static_cast<int>(outputs_.size()); }

    int16_t choice_ = 0;
    float* input_ = nullptr;
    std::vector<float*> outputs_;  // sample blocks of the outputs
    int selected_ = -1;            // output index, -1 before the first selection
    int input_state_ = ST_STOP;
    std::vector<int> zero_fill_;  // per output, samples of zeros still owed
};

// "Switch (Many->1)": passes the input "Choice" selects to its output, with
// that input's stream state. Unselected inputs are ignored.
class ug_switch2 : public ug_module<ug_switch2> {
public:
    enum Pin { PN_CHOICE, PN_OUTPUT, PN_FIRST_INPUT, PN_COUNT };
    static constexpr const char* kClassName = "ug_switch2";
    static constexpr auto Pins()
    {
        using M = ug_switch2;
        return std::array{
            ModulePin<M>{PN_CHOICE,
                         {.name = u"Choice",
                          .datatype = DT_ENUM,
                          .default_text = u"0",
                          .enum_list = u"{AUTO}",
                          .notes = kSwitchChoiceHint},
                         &M::choice_},
            AudioOut<M>(PN_OUTPUT, u"Output", &M::output_),
            ModulePin<M>{PN_FIRST_INPUT,
                         {.name = u"Spare Input",
                          .datatype = DT_FSAMPLE,
                          .flags = IO_LINEAR_INPUT | IO_AUTO_RENAME | IO_AUTO_DUPLICATE | IO_VARIABLE_PIN}},
        };
    }
    static constexpr ModuleTypeRecord kType{u"Switch (Many->1)", NAME_SWITCH_MANY_1, GROUP_SWITCHES, MI_STRUCTURE_VIEW,
                                            &CreateInstance};

    void Open() override;
    void OnPlugStateChange(uint32_t time, Connector* from, int state) noexcept override;

    int Selected() const noexcept { return selected_; }

private:
    void Select(uint32_t t) noexcept;
    void ChooseRoutine() noexcept;
    void Copy(int offset, int count) noexcept;
    void CopyThenSleep(int offset, int count) noexcept;
    void Zero(int offset, int count) noexcept;

    int16_t choice_ = 0;
    float* output_ = nullptr;
    const float* selected_input_ = nullptr;
    int selected_ = -1;
    std::vector<uint8_t> states_;  // per input, the last stream state it reported
};

static_assert(PinTableIsValid(ug_switch::Pins(), ug_switch::PN_COUNT));
static_assert(PinTableIsValid(ug_switch2::Pins(), ug_switch2::PN_COUNT));
