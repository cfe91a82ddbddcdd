// qj_chorus_driver: a low-frequency oscillator for chorus delay modulation.
// One phase drives two outputs, each reading its own waveform table at its
// own phase offset. The rate comes from Pitch as volts per octave, kHz per
// volt or Hz per volt, every sample or once per stretch; a rising zero
// crossing on Sync restarts the cycle with sub-sample accuracy. The
// waveforms are not band-limited: they are meant for modulation.
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "vn_sdk/ModuleLibrary.h"
#include "vn_sdk/PinList.h"
#include "vn_sdk/SignalGuards.h"
#include "vn_sdk/VNGUI_base.h"
#include "vn_sdk/VNModule_base.h"

using namespace vn::sdk;

namespace {

// ---------------------------------------------------------------- tables

constexpr int kTablePoints = 512;  // per cycle; indexes wrap with the mask
constexpr int64_t kTableMask = kTablePoints - 1;
enum Waveform { kSine, kTri, kPeak, kDip, kHump, kNoise, kWaveforms };

// A table point and the step to the next one, for linear interpolation.
struct Point {
    float value = 0.0f;
    float diff = 0.0f;
};
using WaveTable = std::array<Point, kTablePoints>;

constexpr int kOctaveSteps = 256;  // table steps per volt in Oct mode
constexpr int kLowestOctave = -30;
constexpr int kOctaves = 61;        // -30 to +30
constexpr float kLowestC = 13.75f;  // Hz at 0 V: 5 V gives 440 Hz

// Rate-independent tables: one set for the library, built on first use
// (a function-local static: race-free when instances open on two threads).
struct FixedTables {
    std::array<WaveTable, kWaveforms> waves;
    std::array<float, kOctaves> power;  // 2^octave
};

double TriValue(double x)
{
    const double f = x + 0.25 - std::floor(x + 0.25);
    const double u = 2.0 * f;
    return u < 1.0 ? u - 0.5 : 1.5 - u;
}

void FillDiffs(WaveTable& table, const std::array<float, kTablePoints + 1>& points)
{
    for (int i = 0; i < kTablePoints; ++i) table[i] = {points[i], points[i + 1] - points[i]};
}

FixedTables BuildFixedTables()
{
    FixedTables t;
    constexpr double kTwoPi = 6.283185307179586;
    for (int w = 0; w < kNoise; ++w) {
        std::array<float, kTablePoints + 1> points;
        for (int i = 0; i <= kTablePoints; ++i) {
            const double x = static_cast<double>(i) / kTablePoints;
            const double c = 2.0 * x - 1.0;
            double v = 0.0;
            switch (w) {
            case kSine:
                v = 0.5 * std::sin(kTwoPi * x);
                break;
            case kTri:
                v = TriValue(x);
                break;
            case kPeak:
                v = 2.0 * TriValue(x) * std::fabs(TriValue(x));
                break;
            case kDip:
                v = c * c - 0.5;
                break;
            case kHump:
                v = 0.5 - c * c;
                break;
            default:
                break;
            }
            points[i] = static_cast<float>(v);
        }
        FillDiffs(t.waves[w], points);
    }
    // The same noise every time: it repeats once per cycle.
    std::array<float, kTablePoints + 1> noise;
    uint32_t s = 547823760u;
    for (int i = 0; i < kTablePoints; ++i) {
        s = s * 196314165u + 907633515u;
        noise[i] = static_cast<float>(s >> 23) / kTablePoints - 0.5f;
    }
    noise[kTablePoints] = noise[0];
    FillDiffs(t.waves[kNoise], noise);
    for (int j = 0; j < kOctaves; ++j) t.power[j] = std::ldexp(1.0f, j + kLowestOctave);
    return t;
}

const FixedTables& Fixed()
{
    static const FixedTables tables = BuildFixedTables();
    return tables;
}

// Increments of one octave at a sample rate: e[k] = 2^(k/256) * 13.75 / rate.
using OctaveTable = std::array<Point, kOctaveSteps>;

// One octave table per sample rate, shared by the instances at that rate.
// A table, once made, is never changed or freed while the library is
// loaded, so an instance opening at another rate leaves the readers of the
// others alone. Called at open (never on the audio thread).
const OctaveTable& OctaveTableFor(float rate)
{
    static std::mutex lock;
    static std::map<float, std::unique_ptr<const OctaveTable>> tables;
    const std::lock_guard<std::mutex> hold(lock);
    std::unique_ptr<const OctaveTable>& slot = tables[rate];
    if (!slot) {
        auto table = std::make_unique<OctaveTable>();
        std::array<float, kOctaveSteps + 1> e;
        for (int k = 0; k <= kOctaveSteps; ++k)
            e[k] = static_cast<float>(std::exp2(static_cast<double>(k) / kOctaveSteps) * kLowestC / rate);
        for (int k = 0; k < kOctaveSteps; ++k) (*table)[k] = {e[k], e[k + 1] - e[k]};
        slot = std::move(table);
    }
    return *slot;
}

// ---------------------------------------------------------------- module

constexpr float kDefaultRate = 44100.0f;
// Steps of the octave table beyond which the power table ends (+-30 V);
// both splits of a value in this range stay inside it.
constexpr float kLowestStep = kLowestOctave * kOctaveSteps;                       // -30 V
constexpr float kHighestStep = (kLowestOctave + kOctaves) * kOctaveSteps - 1.0f;  // just below 31 V
// Cycles per sample beyond any pitch the tables give: keeps the phase, and
// 512 times it, well inside what converts to an integer.
constexpr double kMaxIncrement = 1048576.0;
// 1.0 on a phase input is 10 V, one cycle.
constexpr float kPhaseToPoints = static_cast<float>(kTablePoints);

enum VoltMode { kOct, kKhz, kHz };
enum RateKind { kConstantRate, kOctavePerSample, kLinearPerSample };

const char* const kWaveList = "Sine,Tri,Peak,Dip,Hump,Noise";

class Module : public VNModule_base {
public:
    enum Pin {
        PN_PITCH,
        PN_SYNC,
        PN_WAVEFORM1,
        PN_WAVEFORM2,
        PN_PHASE1,
        PN_PHASE2,
        PN_OUT1,
        PN_OUT2,
        PN_ACCURACY,
        PN_VOLT_MODE,
        PN_ACTIVE
    };
    static constexpr PinSpec kPins[] = {
        {"Pitch", DR_IN, DT_FSAMPLE, "5.000"},
        {"Sync", DR_IN, DT_FSAMPLE, "0.0"},
        {"Waveform1", DR_IN, DT_ENUM, "0", kWaveList},
        {"Waveform2", DR_IN, DT_ENUM, "0", kWaveList},
        {"Phase1: +/-10*", DR_IN, DT_FSAMPLE, "0.0"},
        {"Phase2: +/-10*", DR_IN, DT_FSAMPLE, "0.0"},
        {"Out 1", DR_OUT, DT_FSAMPLE},
        {"Out 2", DR_OUT, DT_FSAMPLE},
        {"PitchMod Accuracy", DR_IN, DT_ENUM, "1", "Low,High"},
        {"Pitch Volt Mode", DR_IN, DT_ENUM, "0", "Oct,Khz,Hz"},
        {"Active", DR_IN, DT_ENUM, "1", "OFF,ON"},
    };

    using VNModule_base::VNModule_base;

    bool GetPinProperties(int32_t index, VNPinProperties* p) override
    {
        void* const variables[] = {&pitch_, &sync_, &waveform1_, &waveform2_, &phase1_, &phase2_,
                                   &out1_,  &out2_, &accuracy_,  &volt_mode_, &active_};
        return DescribePin(kPins, variables, index, p);
    }

    void Open() override
    {
        VNModule_base::Open();
        block_size_ = BlockSize();
        const float rate = SampleRate();
        rate_ = std::isfinite(rate) && rate > 0.0f ? rate : kDefaultRate;
        fixed_ = &Fixed();
        octave_ = &OctaveTableFor(rate_);
        khz_scale_ = 10000.0f / rate_;
        hz_scale_ = 10.0f / rate_;
        linear_scale_ = 0.0f;
        wave1_ = wave2_ = &fixed_->waves[kSine];
        prev_sync_ = -1.0f;
        phase_ = 0.0;
        out1_connected_ = GetPin(PN_OUT1)->IsConnected();
        out2_connected_ = GetPin(PN_OUT2)->IsConnected();
    }

    void OnPlugStateChange(VNPin* pin) override
    {
        switch (pin->index) {
        case PN_PITCH:
            pitch_streaming_ = pin->status == ST_RUN;
            if (!pitch_streaming_) TakePitch(pin->GetValue());
            break;
        case PN_VOLT_MODE:
            TakePitch(GetPin(PN_PITCH)->GetValue());
            break;
        case PN_SYNC:
            sync_streaming_ = pin->status == ST_RUN;
            if (!sync_streaming_) {
                const float v = pin->GetValue();
                if (IsLow(prev_sync_) && v > 0.0f) phase_ = 0.0;
                prev_sync_ = v;
            }
            break;
        case PN_WAVEFORM1:
            wave1_ = &fixed_->waves[WaveformOf(waveform1_)];
            break;
        case PN_WAVEFORM2:
            wave2_ = &fixed_->waves[WaveformOf(waveform2_)];
            break;
        case PN_ACTIVE:
            if (active_ != 0) {
                ReportOutputs(ST_RUN);
            } else {
                SetSubProcess<&Module::Inactive>();
                countdown_ = block_size_;
                ReportOutputs(ST_STATIC);
            }
            break;
        default:
            break;
        }
        if (active_ != 0) ChooseProcess();
    }

private:
    static int WaveformOf(int16_t value) { return value < 0 ? 0 : value >= kWaveforms ? kWaveforms - 1 : value; }
    VoltMode Mode() const { return volt_mode_ <= 0 ? kOct : volt_mode_ == 1 ? kKhz : kHz; }
    // "0 or negative": the sign bit set, or zero.
    static bool IsLow(float v) { return v == 0.0f || std::signbit(v); }

    void ReportOutputs(int32_t state)
    {
        for (int32_t pin : {PN_OUT1, PN_OUT2})
            if (GetPin(pin)->IsConnected()) GetPin(pin)->TransmitStatusChange(SampleClock(), state);
    }

    // The increment of a static pitch, and the linear scale of its mode.
    void TakePitch(float pitch)
    {
        const VoltMode mode = Mode();
        if (mode != kOct) linear_scale_ = mode == kKhz ? khz_scale_ : hz_scale_;
        increment_ = Increment(pitch, false);
    }

    // Cycles per sample of a pitch in the current mode; Oct mode splits the
    // table position with floor (per sample) or to nearest (otherwise).
    double Increment(float pitch, bool floor_split) const
    {
        if (Mode() != kOct) return LinearIncrement(pitch);
        return OctaveIncrement(pitch, floor_split);
    }
    double LinearIncrement(float pitch) const
    {
        return BoundedValue(static_cast<double>(pitch) * linear_scale_, kMaxIncrement);
    }
    double OctaveIncrement(float pitch, bool floor_split) const
    {
        float x = pitch * static_cast<float>(kOctaveSteps * 10);
        // -30 V to just below 31 V; NaN is taken as 0 V.
        x = x >= kLowestStep ? (x <= kHighestStep ? x : kHighestStep) : (x < kLowestStep ? kLowestStep : 0.0f);
        const float whole = floor_split ? std::floor(x) : std::nearbyint(x);
        const int32_t n = static_cast<int32_t>(whole);
        const float f = x - whole;
        const Point& e = (*octave_)[n & (kOctaveSteps - 1)];
        const float inc = (f * e.diff + e.value) * fixed_->power[(n >> 8) - kLowestOctave];
        return BoundedValue(inc, kMaxIncrement);
    }

    static int64_t PointOffset(float phase)
    {
        return static_cast<int64_t>(std::floor(IndexRange(BoundedSample(phase) * kPhaseToPoints)));
    }

    void ChooseProcess()
    {
        const bool per_sample = accuracy_ != 0 && pitch_streaming_;
        const bool octave = Mode() == kOct;
        if (!sync_streaming_) {
            if (!per_sample)
                SetSubProcess<&Module::Free<kConstantRate>>();
            else if (octave)
                SetSubProcess<&Module::Free<kOctavePerSample>>();
            else
                SetSubProcess<&Module::Free<kLinearPerSample>>();
        } else if (octave) {
            if (per_sample)
                SetSubProcess<&Module::Synced<true, kOctavePerSample>>();
            else
                SetSubProcess<&Module::Synced<true, kConstantRate>>();
        } else {
            if (per_sample)
                SetSubProcess<&Module::Synced<false, kLinearPerSample>>();
            else
                SetSubProcess<&Module::Synced<false, kConstantRate>>();
        }
    }

    template <RateKind kRate>
    int32_t Free(int32_t offset, int32_t frames)
    {
        Run<kRate>(offset, frames);
        return 0;
    }

    // Restarts the cycle at each rising zero crossing of Sync: the phase at
    // the crossing sample is the part of one increment past the
    // interpolated zero.
    template <bool kOctave, RateKind kInner>
    int32_t Synced(int32_t offset, int32_t frames)
    {
        const int32_t end = offset + frames;
        int32_t start = offset;
        float prev = prev_sync_;
        for (int32_t j = offset; j < end; ++j) {
            const float s = sync_[j];
            if (s > 0.0f && IsLow(prev)) {
                if (j > start) Run<kInner>(start, j - start);
                float past = s / (s - prev);
                if (!(past <= 1.0f)) past = 1.0f;  // infinities
                const double inc = kOctave ? OctaveIncrement(pitch_[j], false) : LinearIncrement(pitch_[j]);
                phase_ = inc * past;
                start = j;
            }
            prev = s;
        }
        if (end > start) Run<kInner>(start, end - start);
        prev_sync_ = prev;
        return 0;
    }

    template <RateKind kRate>
    void Run(int32_t offset, int32_t frames)
    {
        const int64_t o1 = PointOffset(phase1_[offset]);
        const int64_t o2 = PointOffset(phase2_[offset]);
        const WaveTable& w1 = *wave1_;
        const WaveTable& w2 = *wave2_;
        const bool write1 = out1_connected_;
        const bool write2 = out2_connected_;
        double inc = increment_;
        if constexpr (kRate == kConstantRate)
            if (pitch_streaming_) inc = Increment(pitch_[offset], false);
        double phase = phase_;
        for (int32_t i = offset; i < offset + frames; ++i) {
            if constexpr (kRate == kOctavePerSample) inc = OctaveIncrement(pitch_[i], true);
            if constexpr (kRate == kLinearPerSample) inc = LinearIncrement(pitch_[i]);
            const double r = phase * kTablePoints;
            const double whole = std::floor(r);
            const int64_t n = static_cast<int64_t>(whole);
            const float f = static_cast<float>(r - whole);
            if (write1) {
                const Point& p = w1[(o1 + n) & kTableMask];
                out1_[i] = f * p.diff + p.value;
            }
            if (write2) {
                const Point& p = w2[(o2 + n) & kTableMask];
                out2_[i] = f * p.diff + p.value;
            }
            phase += inc;
        }
        phase_ = phase - std::floor(phase);
    }

    // "Active" OFF: silence for one block, then sleep.
    int32_t Inactive(int32_t offset, int32_t frames)
    {
        countdown_ -= frames;
        if (countdown_ <= 0) Sleep();
        for (float* out : {out1_, out2_})
            if (out)
                for (int32_t i = offset; i < offset + frames; ++i) out[i] = 0.0f;
        return 0;
    }

    // Pins.
    float* pitch_ = nullptr;
    float* sync_ = nullptr;
    int16_t waveform1_ = kSine;
    int16_t waveform2_ = kSine;
    float* phase1_ = nullptr;
    float* phase2_ = nullptr;
    float* out1_ = nullptr;
    float* out2_ = nullptr;
    int16_t accuracy_ = 1;
    int16_t volt_mode_ = kOct;
    int16_t active_ = 1;

    // State.
    double phase_ = 0.0;      // cycles, 0 to 1 between stretches
    double increment_ = 0.0;  // cycles per sample at the last pitch change
    float linear_scale_ = 0.0f;
    float prev_sync_ = -1.0f;
    bool pitch_streaming_ = false;
    bool sync_streaming_ = false;
    const WaveTable* wave1_ = nullptr;
    const WaveTable* wave2_ = nullptr;
    bool out1_connected_ = false;
    bool out2_connected_ = false;
    int32_t countdown_ = 0;
    int32_t block_size_ = 0;
    float rate_ = kDefaultRate;
    float khz_scale_ = 0.0f;
    float hz_scale_ = 0.0f;
    const FixedTables* fixed_ = nullptr;
    const OctaveTable* octave_ = nullptr;
};

const ModuleType kTypes[] = {{
    .name = "QJ_Chorus_Driver2",
    .unique_id = "Chorus_Driver2a_QJ2004",
    .about = "Chorus Driver: a modulation oscillator for chorus and flanger delays. One phase feeds two "
             "outputs, each with its own waveform (sine, triangle, peak, dip, hump or a repeating noise) "
             "and its own phase offset (+-10 V is one cycle). Pitch is read as 1 V per octave (5 V is "
             "440 Hz), 1 kHz per volt or 1 Hz per volt; a rising edge on Sync restarts the cycle. "
             "PitchMod Accuracy High follows a modulated pitch every sample, Low once per block. "
             "Active OFF silences both outputs and lets the module sleep.",
    .make_processing = &MakeProcessingPart<Module>,
    .make_gui = &MakeGuiPart<VNGUI_base>,
}};

}  // namespace

VN_SDK_MODULE_EXPORTS(kTypes)
