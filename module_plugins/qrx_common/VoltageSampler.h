#pragma once
// The processing part the voltage-watching panel converters share: samples
// "Volts" by the chosen method and reports ten times the result (1.0 per
// 10 V) on the private output "DSP 2 GUI - Out" at the chosen rate; the
// patch memory carries it to the panel part. Sleeps whenever "Volts" is
// static and the last report has gone out.
//
// Processing pins: 0 the report, 1 "Volts", 2 the panel's output (its
// variable is the subclass's), 3 "Sampling Method", 4 the rate in Hz. A
// subclass gives the pin list. Audio thread.
#include <cstdint>

#include "vn_sdk/VNModule_base.h"

namespace qrx {

class VoltageSampler : public vn::sdk::VNModule_base {
public:
    enum Pin { PN_REPORT, PN_VOLTS, PN_PANEL_OUTPUT, PN_METHOD, PN_RATE };
    enum Method : int16_t { kStart, kEnd, kStartEnd, kAll };

    using VNModule_base::VNModule_base;

    void Open() override;
    void OnPlugStateChange(vn::sdk::VNPin* pin) override;

protected:
    // Pin variables.
    float report_ = 0.0f;
    float* volts_ = nullptr;
    int16_t method_ = kEnd;
    float rate_ = 40.0f;

private:
    int32_t StartFirst(int32_t offset, int32_t frames);
    int32_t End(int32_t offset, int32_t frames);
    int32_t StartEndFirst(int32_t offset, int32_t frames);
    int32_t All(int32_t offset, int32_t frames);
    int32_t Nothing(int32_t, int32_t) { return 0; }
    int32_t StaticStart(int32_t offset, int32_t frames);
    int32_t StaticEnd(int32_t offset, int32_t frames);
    int32_t StaticAll(int32_t offset, int32_t frames);
    void Report();
    void CountDown(int32_t frames);
    void ChooseRunning();
    void ChooseStatic();
    int32_t Period(float rate) const;
    void ClampRate();

    float value_ = 0.0f;
    float first_ = 0.0f;
    float last_ = 0.0f;
    float sum_ = 0.0f;
    int32_t count_ = 0;
    int32_t countdown_ = 0;
    int32_t period_ = 0;
    bool idle_ = true;
    float sample_rate_ = 0.0f;
};

}  // namespace qrx
