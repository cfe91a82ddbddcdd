#include "modules/generators/ug_filter_sv.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/SignalLimits.h"
#include "engine/UPlug.h"
#include "platform/text/CString.h"

using namespace filter_family;

namespace {

// Constructed coefficients until the inputs report: never used for a sample.
constexpr float kPlaceholder = 1234567.875f;
// The settle check's tolerance on the state's distance from rest.
constexpr float kSettleTolerance = 1e-6f;

constexpr std::array<int, 4> kOutputPins = {ug_filter_sv::PN_LOW_PASS, ug_filter_sv::PN_HI_PASS,
                                            ug_filter_sv::PN_BAND_PASS, ug_filter_sv::PN_BAND_REJECT};

float HoldResonance(float r) noexcept
{
    return r > 0.0f ? (r < ug_filter_sv::kMaxResonance ? r : ug_filter_sv::kMaxResonance) : 0.0f;  // NaN: 0
}

}  // namespace

ug_filter_sv::ug_filter_sv() : limit_(kPlaceholder), cutoff_(kPlaceholder), damping_(kPlaceholder) {}

// ---------------------------------------------------------------- coefficients

float ug_filter_sv::ResonanceToDamping(float resonance) noexcept
{
    return 2.0f - 2.0f * HoldResonance(resonance);
}

float ug_filter_sv::ResonanceLimit(float resonance) const noexcept
{
    const auto index = static_cast<int>(static_cast<float>(kTableSteps) * HoldResonance(resonance));
    return limit_table_ ? limit_table_->GetValue(index) : 0.78f;
}

float ug_filter_sv::PitchToCoefficient(float pitch) const noexcept
{
    if (ReadsTable(pitch, freq_scale_))
        return cutoff_table_ ? cutoff_table_->GetValueInterpolated(TablePosition(pitch)) : kMinCutoff;
    const float hz = PitchToFrequency(pitch, freq_scale_);
    const float turn = kTwoPi * hz;
    const float c = turn / sample_rate_;
    return c < kMinCutoff ? kMinCutoff : c;
}

float ug_filter_sv::PitchToCutoff(float pitch) const noexcept
{
    const float c = PitchToCoefficient(pitch);
    return c < limit_ ? c : limit_;  // NaN: the limit
}

// ---------------------------------------------------------------- routines

template <ug_filter_sv::Outputs O, bool kCutoffStreams, bool kResonanceStreams, int kLanes>
void ug_filter_sv::RunSideBySide(ug_filter_sv* const* filters, int offset, int count) noexcept
{
    // One step is low += f band; high = x - q band - low; band += f high,
    // in that order and in single precision. (Regrouped so that low and band
    // update side by side, it rounds differently: near the highest resonance
    // the outputs drift more than a millionth from these steps.) Each step
    // waits on the one before it, so the filters of several voices share
    // the loop: their steps overlap, and each lane computes exactly what its
    // filter computes alone. The state stays in locals for the whole call.
    struct Lane {
        float low, band, f, q, limit;
        const float* signal;
        const float* pitch;
        const float* resonance;
        float* low_out;
        float* high_out;
        float* band_out;
        float* reject_out;
    };
    std::array<Lane, kLanes> lanes;
    for (int l = 0; l < kLanes; ++l) {
        const ug_filter_sv& m = *filters[l];
        lanes[static_cast<size_t>(l)] = {m.low_,   m.band_,      m.cutoff_,  m.damping_,  m.limit_,    m.signal_,
                                         m.pitch_, m.resonance_, m.low_out_, m.high_out_, m.band_out_, m.reject_out_};
    }
    for (int i = offset; i < offset + count; ++i) {
        for (int l = 0; l < kLanes; ++l) {
            Lane& a = lanes[static_cast<size_t>(l)];
            if constexpr (kResonanceStreams) {
                a.q = ResonanceToDamping(a.resonance[i]);
                a.limit = filters[l]->ResonanceLimit(a.resonance[i]);
            }
            if constexpr (kCutoffStreams) {
                const float c = filters[l]->PitchToCoefficient(a.pitch[i]);
                a.f = c < a.limit ? c : a.limit;
            }
            const float x = BoundedSignal(a.signal[i]);
            a.low = a.low + a.f * a.band;
            const float high = x - a.q * a.band - a.low;
            a.band = a.band + a.f * high;
            if constexpr (O != Outputs::kLowOnly) a.high_out[i] = high;
            if constexpr (O == Outputs::kAll) a.reject_out[i] = a.low + high;
            if constexpr (O != Outputs::kHighOnly) a.low_out[i] = a.low;
            if constexpr (O == Outputs::kAll) a.band_out[i] = a.band;
        }
    }
    // The denormal guard once a call, on the state kept between calls: within
    // a call the engine's flush-to-zero mode keeps denormals out, and the
    // guard after every step would lengthen the chain each sample waits on
    // (by two additions); the two differ only below 1e-25.
    for (int l = 0; l < kLanes; ++l) {
        filters[l]->low_ = lanes[static_cast<size_t>(l)].low;
        filters[l]->band_ = GuardDenormal(lanes[static_cast<size_t>(l)].band);
    }
}

template <ug_filter_sv::Outputs O, bool kCutoffStreams, bool kResonanceStreams>
void ug_filter_sv::Run(int offset, int count) noexcept
{
    ug_filter_sv* self = this;
    RunSideBySide<O, kCutoffStreams, kResonanceStreams, 1>(&self, offset, count);
}

template <ug_filter_sv::Outputs O, bool kCutoffStreams, bool kResonanceStreams>
void ug_filter_sv::RunGroup(EventProcessor* const* members, int n, int offset, int count) noexcept
{
    std::array<ug_filter_sv*, kGroupLanes> filters;
    for (int first = 0; first < n; first += kGroupLanes) {
        const int lanes = std::min(kGroupLanes, n - first);
        for (int l = 0; l < lanes; ++l)
            filters[static_cast<size_t>(l)] = static_cast<ug_filter_sv*>(members[first + l]);
        switch (lanes) {
        case 4:
            RunSideBySide<O, kCutoffStreams, kResonanceStreams, 4>(filters.data(), offset, count);
            break;
        case 3:
            RunSideBySide<O, kCutoffStreams, kResonanceStreams, 3>(filters.data(), offset, count);
            break;
        case 2:
            RunSideBySide<O, kCutoffStreams, kResonanceStreams, 2>(filters.data(), offset, count);
            break;
        default:
            RunSideBySide<O, kCutoffStreams, kResonanceStreams, 1>(filters.data(), offset, count);
            break;
        }
    }
}

void ug_filter_sv::ProcessAll(int offset, int count) noexcept
{
    Run<Outputs::kAll, true, true>(offset, count);
}

void ug_filter_sv::ProcessLowPass(int offset, int count) noexcept
{
    Run<Outputs::kLowOnly, false, false>(offset, count);
}

void ug_filter_sv::ProcessHighPass(int offset, int count) noexcept
{
    Run<Outputs::kHighOnly, false, false>(offset, count);
}

void ug_filter_sv::ProcessLowPassModulated(int offset, int count) noexcept
{
    Run<Outputs::kLowOnly, true, false>(offset, count);
}

void ug_filter_sv::ChooseRoutine() noexcept
{
    const bool pitch_streams = Streams(PN_PITCH) && pitch_;
    if (Streams(PN_RESONANCE) && resonance_ && pitch_) {
        SetProcessFunction(&ug_filter_sv::ProcessAll, &RunGroup<Outputs::kAll, true, true>);
    } else if (low_pass_only_) {
        if (pitch_streams)
            SetProcessFunction(&ug_filter_sv::ProcessLowPassModulated, &RunGroup<Outputs::kLowOnly, true, false>);
        else
            SetProcessFunction(&ug_filter_sv::ProcessLowPass, &RunGroup<Outputs::kLowOnly, false, false>);
    } else if (high_pass_only_) {
        if (pitch_streams)
            SetProcessFunction(&ug_filter_sv::ProcessAll, &RunGroup<Outputs::kAll, true, true>);
        else
            SetProcessFunction(&ug_filter_sv::ProcessHighPass, &RunGroup<Outputs::kHighOnly, false, false>);
    } else if (pitch_streams) {
        SetProcessFunction(&ug_filter_sv::ProcessAll, &RunGroup<Outputs::kAll, true, true>);
    } else {
        // Every output, coefficients of static controls: what ProcessAll
        // computes per sample, computed once.
        SetProcessFunction(&ug_filter_sv::Run<Outputs::kAll, false, false>, &RunGroup<Outputs::kAll, false, false>);
    }
}

// ---------------------------------------------------------------- set-up and inputs

void ug_filter_sv::Open()
{
    ScheduleCall(sample_clock, &ug_filter_sv::InitFromInput);
    sample_rate_ = GetSampleRate();
    if (!(sample_rate_ > 0.0f)) sample_rate_ = 44100.0f;
    const float rate = sample_rate_;
    GetSharedLookup(CString(kCutoffTableName), cutoff_table_, static_cast<int>(rate), kTableEntries);
    if (!cutoff_table_->initialised) {
        FillTable(*cutoff_table_, [rate](int i) {
            const float hz = 440.0f * std::exp2(TableOctaves(i));
            const float half_rate = 0.5f * rate;
            const float held = half_rate > hz ? hz : half_rate;
            const float turn = kTwoPi * held;
            return turn / rate;
        });
    }
    GetSharedLookup(CString(kLimitTableName), limit_table_, -1, kTableEntries);
    if (!limit_table_->initialised) {
        FillTable(*limit_table_, [](int i) {
            const auto n = static_cast<float>(i);
            return (0.000025f * (n * n) + 0.009f * n + 7.8f) * 0.1f;
        });
    }
    ug_base::Open();
    low_pass_only_ = high_pass_only_ = false;
    const UPlug* lp = PlugAt(PN_LOW_PASS);
    const UPlug* hp = PlugAt(PN_HI_PASS);
    const UPlug* bp = PlugAt(PN_BAND_PASS);
    const UPlug* br = PlugAt(PN_BAND_REJECT);
    if (!(bp && bp->HasConnectors()) && !(br && br->HasConnectors())) {
        low_pass_only_ = !(hp && hp->HasConnectors());
        high_pass_only_ = !(lp && lp->HasConnectors());
    }
    damping_ = ResonanceToDamping(ValueOf(PN_RESONANCE));
    limit_ = ResonanceLimit(ValueOf(PN_RESONANCE));
    cutoff_ = PitchToCutoff(ValueOf(PN_PITCH));
    ChooseRoutine();
}

void ug_filter_sv::InitFromInput(ug_base* module)
{
    auto* self = static_cast<ug_filter_sv*>(module);
    if (self->Streams(PN_SIGNAL)) return;
    // A static input starts without a transient: the state is at its rest.
    self->low_ = BoundedSignal(self->ValueOf(PN_SIGNAL));
    self->band_ = 0.0f;
    if (!self->IsSettled()) self->RunSettleCheck();
}

void ug_filter_sv::OnPlugStateChange(uint32_t /*time*/, Connector* from, int state) noexcept
{
    const int pin = from && from->to ? from->to->index : -1;
    if ((pin == PN_RESONANCE || pin == PN_PITCH || pin == PN_FREQ_SCALE) && state < ST_RUN) {
        const float resonance = ValueOf(PN_RESONANCE);
        damping_ = ResonanceToDamping(resonance);
        limit_ = ResonanceLimit(resonance);
        cutoff_ = PitchToCutoff(ValueOf(PN_PITCH));
    }
    // A filter rings on after its input stops.
    if (pin == PN_SIGNAL) TransmitOutputs(sample_clock, ST_RUN);
    ChooseRoutine();
    RestartSettling();
}

// ---------------------------------------------------------------- settling

void ug_filter_sv::ClearNonFiniteState() noexcept
{
    if (!std::isfinite(low_)) low_ = 0.0f;
    if (!std::isfinite(band_)) band_ = 0.0f;
}

bool ug_filter_sv::StandsStill(float x) const noexcept
{
    // One step of the fixed-coefficient routine, as Run forms it.
    const float f = cutoff_;
    const float k = f * damping_ + f * f;
    const float drive = f * (x - low_);
    const float damp = k * band_;
    return low_ + f * band_ == low_ && band_ + (drive - damp) == band_;
}

bool ug_filter_sv::HasConverged(float x) const noexcept
{
    const float distance = std::fabs(band_) + std::fabs(low_ - x);
    if (distance < kSettleTolerance) return true;
    // At a low cutoff rounding can stop the recursion a little off its rest,
    // farther than the tolerance: where it stands still it has arrived.
    if (StandsStill(x)) return true;
    // Large inputs: the output no longer moving (the newest sample against
    // the one a block before it, in the buffer the routine writes), with the
    // state at rest within float resolution of the input. An unmoving output
    // alone is not enough: at very low cutoffs it stands still for a block
    // while the state still moves.
    const float* written = high_pass_only_ && !low_pass_only_ ? high_out_ : low_out_;
    const int block = GetBlockSize();
    if (!written || block <= 0) return false;
    const int position = std::clamp(GetBlockPosition(), 0, block - 1);
    const int newest = position > 0 ? position - 1 : block - 1;
    return written[position] == written[newest] && distance <= kSettleTolerance * std::fabs(x);
}

void ug_filter_sv::SettleTo(float x) noexcept
{
    low_ = x;
    band_ = 0.0f;
}

void ug_filter_sv::WriteSteadyOutput(int offset, int count) noexcept
{
    std::fill_n(low_out_ + offset, count, low_);
    std::fill_n(high_out_ + offset, count, 0.0f);
    std::fill_n(band_out_ + offset, count, 0.0f);
    std::fill_n(reject_out_ + offset, count, low_);
}

std::span<const int> ug_filter_sv::OutputPins() const noexcept
{
    return kOutputPins;
}
