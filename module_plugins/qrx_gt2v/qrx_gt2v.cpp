// qrx_gt2v: turns a text into a constant voltage. The panel part reads the
// text as a number and hands it to the processing part through the private
// pin "GUI 2 DSP"; the processing part outputs a tenth of it (1.0 per
// 10 V). With Feedback the text is rewritten in the converters' number
// format.
#include <cstdint>

#include "module_plugins/qrx_common/NumberFormat.h"
#include "vn_sdk/ModuleLibrary.h"
#include "vn_sdk/PinList.h"
#include "vn_sdk/VNGUI_base.h"
#include "vn_sdk/VNModule_base.h"

using namespace vn::sdk;

namespace {

// Carries a number from a panel text to a constant output block. GuiModule parses the text on a
// change and writes the private pin, which reaches Module as number_. Module's OnPlugStateChange
// then scales it, fills the output and announces it settled, while the sub-process does nothing
// but sleep. In the panel part busy_ keeps its own pin writes from being handled as new input.
constexpr int32_t kMarked = IO_SYSTEM_MARKED;
constexpr float kVoltScale = 0.1f;

// Pins of the module's list (the panel part's numbers).
enum ListPin { kGuiToDsp, kText, kVolts, kFeedback };

constexpr PinSpec kPins[] = {
    {"GUI 2 DSP", DR_IN, DT_FLOAT, nullptr, nullptr, IO_PRIVATE | IO_UI_COMMUNICATION | IO_DSP_AND_UI | kMarked},
    {"Text", DR_IN, DT_STRING, nullptr, nullptr, IO_UI_COMMUNICATION | kMarked},
    {"Volts", DR_OUT, DT_FSAMPLE, nullptr, nullptr, kMarked},
    {"Feedback", DR_SETTING, DT_BOOL, nullptr, nullptr, IO_UI_COMMUNICATION | kMarked},
};

// Pin counts just the two pins used in processing, so Volts is 1 here but 2 in ListPin.
class Module : public VNModule_base {
public:
    // Processing pins.
    enum Pin { PN_GUI_TO_DSP, PN_VOLTS };

    using VNModule_base::VNModule_base;

    bool GetPinProperties(int32_t index, VNPinProperties* p) override
    {
        // One entry for each row of kPins, in the same order; the two panel pins have no variable.
        void* const variables[] = {&number_, nullptr, &volts_, nullptr};
        return DescribePin(kPins, variables, index, p);
    }

    void Open() override
    {
        SetSubProcess<&Module::SleepAtOnce>();
        VNModule_base::Open();
        number_ = 0.0f;
        fill_count_ = BlockSize();
    }

    void OnPlugStateChange(VNPin* pin) override
    {
        if (pin->index != PN_GUI_TO_DSP) return;
        // A text of "5" arrives as 5.0 and becomes 0.5, the sample value for 5 V.
        number_ *= kVoltScale;
        const float v = number_;
        VNPin* out = GetPin(PN_VOLTS);
        if (!out) return;
        // The output is announced as running before the block is filled and as static after it,
        // since the value then stays constant.
        out->TransmitStatusChange(SampleClock(), ST_RUN);
        if (volts_)
            for (int32_t i = 0; i < fill_count_; ++i) volts_[i] = v;
        out->TransmitStatusChange(SampleClock(), ST_STATIC);
    }

private:
    int32_t SleepAtOnce(int32_t, int32_t)
    {
        Sleep();
        return 0;
    }

    float number_ = 0.0f;
    float* volts_ = nullptr;
    int32_t fill_count_ = 0;
};

class GuiModule : public VNGUI_base {
public:
    using VNGUI_base::VNGUI_base;

    void Open(bool loaded) override
    {
        if (!loaded) {
            busy_ = true;
            GetPin(kGuiToDsp).SetFloat(0.0f);
            GetPin(kText).SetText("");
            GetPin(kFeedback).SetInt(0);
        }
        feedback_ = GetPin(kFeedback).GetInt() != 0;
        busy_ = false;
    }

    void OnGuiPinValueChange(VNGuiPin& pin) override
    {
        if (busy_) return;
        busy_ = true;
        // Narrowed to float before use, so with Feedback the text shows the same value that the
        // processing part is sent.
        const auto v = static_cast<float>(qrx::ReadNumber(GetPin(kText).GetText()));
        if (pin.index == kFeedback) feedback_ = GetPin(kFeedback).GetInt() != 0;
        // Switching Feedback also lands here, so turning it on rewrites the present text at once.
        if (pin.index == kText || pin.index == kFeedback) {
            GetPin(kGuiToDsp).SetFloat(v);
            if (feedback_) GetPin(kText).SetText(qrx::FormatNumber(v));
        }
        busy_ = false;
    }

    void OnGuiPinDisconnect(int32_t pin) override
    {
        if (pin != kText) return;
        // Keeps the change handler from reading the emptied text and, with Feedback on, writing a
        // number back into it.
        busy_ = true;
        GetPin(kGuiToDsp).SetFloat(0.0f);
        GetPin(kText).SetText("");
        busy_ = false;
    }

private:
    bool busy_ = false;
    bool feedback_ = false;
};

const ModuleType kTypes[] = {{
    .name = "QRX GuiText2Volts",
    .unique_id = "QRX GuiText2Volts",
    .about = "QRX GuiText2Volts 1.0 (2005): reads the Text pin as a number of volts and outputs it as a "
             "constant voltage at Volts; with Feedback the text is rewritten as the number read.",
    .make_processing = &MakeProcessingPart<Module>,
    .make_gui = &MakeGuiPart<GuiModule>,
}};

}  // namespace

VN_SDK_MODULE_EXPORTS(kTypes)
