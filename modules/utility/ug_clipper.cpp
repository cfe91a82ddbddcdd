/*
 * Limits each sample between two limit signals, choosing between a per-sample loop and a held
 * value by the state of the inputs. Open starts with the loop, and OnPlugStateChange then switches
 * whenever a state arrives and passes the largest input state on to the output.
 */
#include "modules/utility/ug_clipper.h"

#include "modules/utility/SampleMap.h"

namespace {
// The argument order, signal, high, low, has to match the buffers given to MapSamples in
// ProcessRun.
constexpr auto kClip = [](float x, float hi, float lo) { return ug_clipper::Clip(x, hi, lo); };
}  // namespace

void ug_clipper::Open()
{
    ug_base::Open();
    if (AllBound(signal_, hi_, lo_, out_)) SetProcessFunction(&ug_clipper::ProcessRun);
}

void ug_clipper::OnPlugStateChange(uint32_t time, Connector* /*from*/, int /*state*/) noexcept
{
    if (!AllBound(signal_, hi_, lo_, out_)) return;
    // One running input is enough to need the per-sample loop, since a moving limit changes the
    // output even under a resting signal.
    const int s = LargestInputState(*this, PN_SIGNAL_IN, PN_LO_LIMIT, PN_HI_LIMIT);
    if (s == ST_RUN) {
        SetProcessFunction(&ug_clipper::ProcessRun);
    } else {
        ResetStaticCount();
        SetProcessFunction(&ug_clipper::ProcessStatic);
    }
    TransmitPinState(PN_SIGNAL_OUT, time, s);
}

void ug_clipper::ProcessRun(int offset, int count) noexcept
{
    MapSamples(out_ + offset, count, kClip, signal_ + offset, hi_ + offset, lo_ + offset);
}

void ug_clipper::ProcessStatic(int offset, int count) noexcept
{
    // With all three inputs at rest, the sample at offset stands for the whole block, so Clip runs
    // once per call.
    HoldForBlock(*this, out_ + offset, count, Clip(signal_[offset], hi_[offset], lo_[offset]));
}
