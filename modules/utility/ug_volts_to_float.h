/*
 * Describes the meter's pins and holds the state shared by its sample loop and its tick. The
 * response pin decides the loop, the two decay coefficients and the unit of the result, while the
 * rate pin decides only the tick's period. Levels stay in input units throughout and are converted
 * just before they are sent.
 */
#pragma once
#include <cstdint>

#include "engine/ug_base.h"
#include "engine/ug_module.h"

// "VoltsToFloat": a level meter on "Volts In" (VU, PPM, peak, headroom, DC
// or RMS ballistics) whose reading leaves "Float Out" a few times a second,
// in decibels or volts. It sleeps once its input has rested for a tick and
// the reading stopped changing. Registered by a static record, as
// "FloatToVolts".
class ug_volts_to_float : public ug_module<ug_volts_to_float> {
public:
    enum Pin { PN_VOLTS_IN, PN_RESPONSE, PN_UPDATE_RATE, PN_FLOAT_OUT, PN_COUNT };
    // The values are positions in the pin's enum list. Tick treats kDbVu to kDbHeadroom as one
    // range of decibel responses, so these must stay together and in front.
    enum Response : int16_t {
        kDbVu = 0,
        kDbPpm = 1,
        kDbPeak = 2,
        kDbHeadroom = 3,
        kVoltsDcFast = 4,
        kVoltsDcAverage = 5,
        kVoltsRms = 6,
    };
    static constexpr const char* kClassName = "ug_volts_to_float";
    static constexpr auto Pins()
    {
        using M = ug_volts_to_float;
        return std::array{
            ModulePin<M>{PN_VOLTS_IN, {.name = u"Volts In", .datatype = DT_FSAMPLE, .flags = IO_LINEAR_INPUT}, &M::in_},
            ModulePin<M>{
                PN_RESPONSE,
                {.name = u"Response",
                 .datatype = DT_ENUM,
                 .default_text = u"4",
                 .enum_list = u"dB VU,dB PPM,dB Peak,dB HeadRoom, Volts DC (Fast), Volts DC Average, Volts RMS"},
                &M::response_},
            ModulePin<M>{PN_UPDATE_RATE,
                         {.name = u"Update Rate",
                          .datatype = DT_ENUM,
                          .default_text = u"10",
                          .enum_list = u"1 Hz=1,5 Hz=5,10 Hz=10,20 Hz=20,40 Hz=40"},
                         &M::update_rate_},
            ModulePin<M>{
                PN_FLOAT_OUT, {.name = u"Float Out", .direction = DR_OUT, .datatype = DT_FLOAT}, &M::float_out_},
        };
    }

    ug_volts_to_float();

    void Open() override;
    void OnPlugStateChange(uint32_t time, Connector* from, int state) noexcept override;
    void BindPlugVariable(int pin_id, UPlug* plug) override;

    float Level() const noexcept { return level_; }
    int Period() const noexcept { return period_; }

private:
    // kNone goes with the fast DC response, which needs no work per sample.
    enum class Run { kNone, kRms, kPeak, kAverage };
    void SetUpResponse() noexcept;
    void SetPeriod() noexcept;
    void InstallRun() noexcept;
    // One instance per loop keeps the choice of response out of the sample loop.
    template <Run kRun>
    void Measure(int offset, int count) noexcept;
    static void TickThunk(ug_base* module) noexcept;
    void Tick() noexcept;

    // The last level sent, in input units; a new one must differ by at least 1e-8 to be sent.
    float shown_ = -1000.0f;
    int16_t response_ = kDbPeak;
    float* in_ = nullptr;
    float float_out_ = 0.0f;
    bool static_seen_ = false;
    // True while a tick is booked, which keeps a plug change from booking a second.
    bool tick_pending_ = false;
    Run run_ = Run::kNone;
    // Samples between two ticks.
    int period_ = 0;
    // The shares of the gap kept per sample while the level rises or falls: 0 follows at once,
    // values near 1 follow slowly.
    float rise_ = 0.0f;
    float fall_ = 0.0f;
    float level_ = 0.0f;
    int16_t update_rate_ = 10;
    // State of the RMS loop alone; the other loops carry it through unchanged.
    float mean_square_ = 0.0f;
    float mean_square_coefficient_ = 0.0f;
};

static_assert(PinTableIsValid(ug_volts_to_float::Pins(), ug_volts_to_float::PN_COUNT));
