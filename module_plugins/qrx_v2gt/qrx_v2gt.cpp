// qrx_v2gt: shows a voltage as text. The shared voltage sampler reports the
// voltage; the panel part writes it in the converters' number format.
#include <cstdint>

#include "module_plugins/qrx_common/NumberFormat.h"
#include "module_plugins/qrx_common/VoltageSampler.h"
#include "vn_sdk/ModuleLibrary.h"
#include "vn_sdk/PinList.h"
#include "vn_sdk/VNGUI_base.h"

using namespace vn::sdk;

namespace {

// Shows the sampler's reports as formatted text. Module only connects the sampler's variables to
// the pins; the sampling comes from VoltageSampler. A report arrives in GuiModule as a change of
// the private input pin, and the handler formats it and writes it to Text.
constexpr int32_t kMarked = IO_SYSTEM_MARKED;
constexpr int32_t kShared = IO_IGNORE_PATCH_CHANGE | IO_UI_COMMUNICATION | IO_DSP_AND_UI | kMarked;

// Pins of the module's list (the panel part's numbers).
enum ListPin { kReportOut, kReportIn, kVolts, kText, kMethod, kRate };

constexpr PinSpec kPins[] = {
    {"DSP 2 GUI - Out", DR_OUT, DT_FLOAT, nullptr, nullptr, IO_PRIVATE | IO_PATCH_STORE | kMarked},
    {"DSP 2 GUI - In", DR_IN, DT_FLOAT, nullptr, nullptr, IO_PRIVATE | IO_UI_COMMUNICATION | IO_PATCH_STORE | kMarked},
    {"Volts", DR_IN, DT_FSAMPLE, nullptr, nullptr, kMarked},
    {"Text", DR_OUT, DT_STRING, nullptr, nullptr, kShared},
    {"Sampling Method", DR_SETTING, DT_ENUM, "1", "Start,End,Start/End,All", kShared},
    {"Sample Rate (Hz)", DR_SETTING, DT_FLOAT, "40", nullptr, kShared},
};

class Module : public qrx::VoltageSampler {
public:
    using VoltageSampler::VoltageSampler;

    bool GetPinProperties(int32_t index, VNPinProperties* p) override
    {
        // In the order of kPins. The private input has no variable, as its value is read in the
        // panel part.
        void* const variables[] = {&report_, nullptr, &volts_, &text_, &method_, &rate_};
        return DescribePin(kPins, variables, index, p);
    }

    void Open() override
    {
        VoltageSampler::Open();
        // The processing part itself never changes the text; the panel part writes the pin.
        text_ = "";
    }

private:
    const char* text_ = "";
};

class GuiModule : public VNGUI_base {
public:
    using VNGUI_base::VNGUI_base;

    void Open(bool loaded) override
    {
        // A loaded module keeps the values its pins already have; just a new one gets a starting
        // text and report.
        if (loaded) return;
        GetPin(kText).SetText("0.0");
        GetPin(kReportIn).SetFloat(0.0f);
    }

    void OnGuiPinValueChange(VNGuiPin& pin) override
    {
        // Changes of the other pins are ignored, which includes the write to Text below, so the
        // handler needs no guard against calling itself.
        if (pin.index != kReportIn) return;
        GetPin(kText).SetText(qrx::FormatNumber(GetPin(kReportIn).GetFloat()));
    }
};

const ModuleType kTypes[] = {{
    .name = "QRX Volts2GuiText",
    .unique_id = "QRX Volts2GuiText",
    .about = "QRX Volts2GuiText 1.0 (2005): shows the voltage at Volts as text on the Text pin, sampled and "
             "reported at the Sample Rate.",
    .processing_flags = kProcessingFlagBarrier,
    .make_processing = &MakeProcessingPart<Module>,
    .make_gui = &MakeGuiPart<GuiModule>,
}};

}  // namespace

VN_SDK_MODULE_EXPORTS(kTypes)
