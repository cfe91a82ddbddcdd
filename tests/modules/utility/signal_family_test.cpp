// The control-voltage family through the headless engine, one table of
// modules: for every mix of static and streaming inputs each output sample
// equals a per-sample reference that follows the module's own order of
// operations (a static operand rounded as the module rounds it), and each
// output announces the stream states its module's rule gives. A second run
// per module lets every input stream, then rest, then changes one input:
// the module must sleep one engine block after its output settles and wake
// on the change.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/DenormalGuard.h"
#include "engine/UPlug.h"
#include "engine/ug_base.h"
#include "modules/utility/VcaCurveTables.h"
#include "modules/utility/ug_pan.h"
#include "modules/utility/ug_vca.h"
#include "tests/modules/utility/ModuleUnderTest.h"

namespace {

using Held = std::vector<bool>;
using Values = std::vector<float>;
constexpr float kPi = 3.14159265358979f;
constexpr int kBlock = ModuleUnderTest::kBlock;

// ---------------------------------------------------------------- references

// Levels as the logic convention reads them, written out here on its own.
bool ReadLevel(float x, bool& level)
{
    // Two thresholds give hysteresis: above 1/3 (about 3.3 V) the level turns on, below 1/6 (about
    // 1.7 V) it turns off, and between them it stays. The samples 0.5, 0.2, 0.1 read high, high,
    // low. NaN fails both comparisons and keeps the level. The result says whether the level
    // changed, not what it is.
    const bool before = level;
    if (!level && x > 1.0f / 3.0f) level = true;
    if (level && x < 1.0f / 6.0f) level = false;
    return level != before;
}

float Logic(bool level)
{
    // A high output is 5 V, well above the upper threshold, so it reads as high again at the next
    // logic input.
    return level ? 0.5f : 0.0f;
}

// One sample of a module: its inputs' values, which of them rest (so the
// module reads them once per call), and the outputs it should write.
class Reference {
public:
    // References are owned through pointers to this base, so the destructor has to be virtual.
    virtual ~Reference() = default;
    // Called once for each sample in rising order of t, since the derived classes carry state from
    // one sample to the next. `out` arrives already sized to the number of outputs.
    virtual void Step(uint32_t t, const Values& in, const Held& held, Values& out) = 0;
};

using Formula = std::function<float(const Values& in, const Held& held)>;

class Pointwise : public Reference {
public:
    explicit Pointwise(Formula f) : f_(std::move(f)) {}
    // Writes only output 0, so it suits formulas for modules with one output.
    void Step(uint32_t, const Values& in, const Held& held, Values& out) override { out[0] = f_(in, held); }

private:
    Formula f_;
};

// A two-input formula with the variants the math family computes: both
// streaming, only the first static, otherwise (second static, or both,
// whose static routine takes the second-static variant).
struct MathVariants {
    // The three may be the same in algebra and still round differently, as a * 10 * b and a * (b *
    // 10) do. Samples are compared exactly, so each variant must keep its own order.
    std::function<float(float, float)> both, first_static, second_static;
};

Formula Math(MathVariants v, bool zero_rule = false)
{
    return [v, zero_rule](const Values& in, const Held& held) {
        // Only a resting zero counts: a streaming input that passes through 0 still goes through
        // the formula. The test comes first because a zero at rest silences the output whatever
        // the other input holds.
        if (zero_rule && ((held[0] && in[0] == 0.0f) || (held[1] && in[1] == 0.0f))) return 0.0f;
        if (!held[0] && !held[1]) return v.both(in[0], in[1]);
        if (held[0] && !held[1]) return v.first_static(in[0], in[1]);
        return v.second_static(in[0], in[1]);
    };
}

// For operations that have one order of evaluation whichever input is static.
MathVariants Plain(std::function<float(float, float)> f)
{
    return {f, f, f};
}

class GateReference : public Reference {
public:
    // The gate function gets the number of high inputs and the number of inputs.
    explicit GateReference(std::function<bool(int, int)> gate) : gate_(std::move(gate)) {}
    void Step(uint32_t, const Values& in, const Held&, Values& out) override
    {
        // The first step adds one low level for each input; later calls change nothing.
        levels_.resize(in.size());
        int trues = 0;
        for (size_t k = 0; k < in.size(); ++k) {
            // vector<bool> can't hand out a bool&, so the level goes through a local copy and
            // back.
            bool level = levels_[k];
            ReadLevel(in[k], level);
            levels_[k] = level;
            trues += level ? 1 : 0;
        }
        // Counting the high levels is enough for each gate in the table: an AND of three inputs
        // with two high compares 2 with 3 and gives 0.
        out[0] = Logic(gate_(trues, static_cast<int>(in.size())));
    }

private:
    std::function<bool(int, int)> gate_;
    std::vector<bool> levels_;
};

class NotReference : public Reference {
public:
    void Step(uint32_t, const Values& in, const Held&, Values& out) override
    {
        // The change flag isn't needed. The output follows the level, so a low input gives 0.5
        // from the first sample on.
        ReadLevel(in[0], level_);
        out[0] = Logic(!level_);
    }

private:
    bool level_ = false;
};

// Rising edges of named inputs, as the clocked modules' steps read them.
struct Edge {
    bool level = false;
    // True only on the sample where the level goes from low to high. Each call also updates
    // `level`, so it must run once for each sample, even where the answer isn't used, or a later
    // edge would be misread.
    bool Rose(float x) { return ReadLevel(x, level) && level; }
};

class BinaryCounterReference : public Reference {
public:
    void Step(uint32_t t, const Values& in, const Held&, Values& out) override
    {
        // Reset is read before the clock. On a sample where both rise, the count is cleared and
        // the clock edge is then dropped because the reset level is already high.
        if (reset_.Rose(in[1])) count_ = 0;
        // clock_.Rose stands first in the condition so that short-circuiting can't skip its level
        // tracking while reset is high. A clock that is already high at sample 0 is not counted as
        // an edge.
        if (clock_.Rose(in[0]) && !reset_.level && t > 0) ++count_;
        // Output b shows bit b of the count: a count of 5 sets outputs 0 and 2. Bits beyond the
        // last output are not shown, so the visible count wraps.
        for (size_t b = 0; b < out.size(); ++b) out[b] = Logic((count_ >> b) & 1u);
    }

private:
    uint32_t count_ = 0;
    Edge clock_, reset_;
};

class StepCounterReference : public Reference {
public:
    // The flag separates "Step Counter2", which ignores a clock edge on sample 0, from the
    // counters that step on it.
    explicit StepCounterReference(bool skips_first_sample) : skips_first_(skips_first_sample) {}
    void Step(uint32_t t, const Values& in, const Held&, Values& out) override
    {
        const int n = static_cast<int>(out.size());
        if (reset_.Rose(in[1])) index_ = 0;
        // The index wraps after the last output: with three outputs it runs 0, 1, 2, 0. As in the
        // binary counter, the clock is read first in the condition so its level is tracked on each
        // sample.
        if (clock_.Rose(in[0]) && !reset_.level && !(skips_first_ && t == 0)) index_ = (index_ + 1) % n;
        // Exactly one output is high at a time, and output 0 is high before the first clock edge.
        for (int k = 0; k < n; ++k) out[static_cast<size_t>(k)] = Logic(k == index_);
    }

private:
    bool skips_first_;
    int index_ = 0;
    Edge clock_, reset_;
};

class ShiftRegisterReference : public Reference {
public:
    void Step(uint32_t, const Values& in, const Held&, Values& out) override
    {
        // A reset edge clears the register but doesn't block the clock, unlike in the counters: a
        // clock edge on the same sample shifts a bit into the cleared value.
        if (reset_.Rose(in[2])) value_ = 0;
        // Called for its side effect on the level. It must come before the clock so that an input
        // change on the clock's own sample is the bit shifted in.
        input_.Rose(in[1]);
        // The newest bit enters at output 0 and older ones move up: value 1 with a high input
        // becomes 3, so outputs 0 and 1 are high.
        if (clock_.Rose(in[0])) value_ = value_ * 2u + (input_.level ? 1u : 0u);
        for (size_t b = 0; b < out.size(); ++b) out[b] = Logic((value_ >> b) & 1u);
    }

private:
    uint32_t value_ = 0;
    Edge clock_, input_, reset_;
};

class MonostableReference : public Reference {
public:
    void Step(uint32_t t, const Values& in, const Held&, Values& out) override
    {
        // The end of the pulse is handled before the trigger, so an edge on the very sample where
        // a pulse ends can start the next one.
        if (pulse_ && t == end_) {
            pulse_ = false;
            value_ = 0.0f;
        }
        // An edge during a pulse neither restarts nor lengthens it, but the level is still
        // tracked, so the trigger must fall and rise again to fire later.
        if (ReadLevel(in[0], level_) && level_ && value_ == 0.0f) {
            value_ = 0.5f;
            float p = ModuleUnderTest::kRate * in[1];
            // Written as a negated comparison so that NaN, zero and negative lengths all give one
            // sample. The pulse covers samples t up to but not including end_, with the fraction
            // of the length cut off.
            if (!(p > 1.0f)) p = 1.0f;
            pulse_ = true;
            end_ = t + static_cast<uint32_t>(p);
        }
        out[0] = value_;
    }

private:
    bool level_ = false;
    bool pulse_ = false;
    uint32_t end_ = 0;
    float value_ = 0.0f;
};

class SampleHoldReference : public Reference {
public:
    void Step(uint32_t, const Values& in, const Held&, Values& out) override
    {
        // One sample is taken when the gate goes above 0, then nothing more until it is back at 0
        // or below. The threshold is plain zero, without the hysteresis of the logic inputs.
        // Starting armed means a gate that is already open at sample 0 captures at once.
        if (armed_ && in[1] > 0.0f) {
            held_ = in[0];
            armed_ = false;
        } else if (!armed_ && !(in[1] > 0.0f)) {
            armed_ = true;
        }
        out[0] = held_;
    }

private:
    bool armed_ = true;
    float held_ = 0.0f;
};

// The input `from` on output `to` of n; zeros elsewhere.
class RouteReference : public Reference {
public:
    RouteReference(int from, int to) : from_(from), to_(to) {}
    void Step(uint32_t, const Values& in, const Held&, Values& out) override
    {
        // The unselected outputs are written as zeros on each step, not left at what they held.
        for (size_t k = 0; k < out.size(); ++k) out[k] = static_cast<int>(k) == to_ ? in[from_] : 0.0f;
    }

private:
    int from_, to_;
};

// The magnitude's bits: subnormals lie strictly between 0 and the smallest
// normal. Read from the bits, since the engine's mode (and so the reference's)
// counts subnormals as zero in comparisons.
uint32_t Magnitude(float x)
{
    return std::bit_cast<uint32_t>(x) & 0x7FFFFFFFu;
}

bool Subnormal(float x)
{
    // For non-negative bit patterns, integer order is the order of magnitude, so two integer
    // comparisons are enough. Zero of either sign has magnitude 0 and is excluded.
    return Magnitude(x) > 0 && Magnitude(x) < std::bit_cast<uint32_t>(std::numeric_limits<float>::min());
}

// A 514-entry curve read as the shared tables are: position x * 512,
// linear interpolation, negative x and NaN at entry 0.
class CurveTable {
public:
    explicit CurveTable(const std::function<float(double)>& entry)
    {
        // Entry 0 is skipped and stays 0 from the initialiser, whatever the formula gives there.
        // Entry 512 is x = 1, and the one after it serves as the upper neighbour for
        // interpolation. Values below 1e-20 are stored as 0.
        for (int i = 1; i < 514; ++i) {
            const float v = entry(i / 512.0);
            t_[static_cast<size_t>(i)] = std::fabs(v) < 1e-20f ? 0.0f : v;
        }
    }
    float At(float x) const
    {
        const float v = x > 0.0f ? x * 512.0f : 0.0f;
        // Returns the last entry for large or infinite positions; without it, i + 1 would run past
        // the array. At x = 0.25 the position is 128 and the entry is returned exactly, while a
        // position of 0.5 gives the mean of entries 0 and 1.
        if (!(v < 513.0f)) return t_[513];
        const int i = static_cast<int>(std::floor(v));
        return t_[static_cast<size_t>(i)] +
               (t_[static_cast<size_t>(i) + 1] - t_[static_cast<size_t>(i)]) * (v - static_cast<float>(i));
    }

private:
    std::array<float, 514> t_{};
};

const CurveTable& SquareRootCurve()
{
    // Built on the first call and shared after that. The argument is narrowed to float before the
    // root is taken, since the order of rounding decides the last bit.
    static const CurveTable t([](double x) { return std::sqrt(static_cast<float>(x)); });
    return t;
}

const CurveTable& SineCurve()
{
    static const CurveTable t([](double x) {
        // The angle is rounded to float, the sine is taken in double and the result is rounded
        // again. Dropping one of these casts could change the last bit and fail the exact
        // comparison.
        return static_cast<float>(std::sin(static_cast<double>(static_cast<float>(x * 1.5707963705062866))));
    });
    return t;
}

const CurveTable& DecibelCurve()
{
    static const CurveTable t([](double x) { return VcaDecibelCurve(static_cast<float>(x)); });
    return t;
}

float FadePosition(float x)
{
    // -5 V and below gives 1, +5 V and above gives 0, and 0 V gives 0.5. The negated test sends
    // NaN to 0 as well.
    const float t = 0.5f - x;
    return !(t > 0.0f) ? 0.0f : (t < 1.0f ? t : 1.0f);
}

// Fade law 0 reads no curve, 1 the square-root curve, 2 the sine curve.
float LawGain(int law, float t)
{
    return law == 0 ? t : (law == 1 ? SquareRootCurve() : SineCurve()).At(t);
}

class PanReference : public Reference {
public:
    explicit PanReference(int law) : law_(law) {}
    void Step(uint32_t, const Values& in, const Held&, Values& out) override
    {
        // A volume above 10 V lies past the table's useful range, so its gain is computed directly
        // and capped. At 10 V or below, and for NaN, the table is read, and entry 0 makes zero or
        // negative volume silent. The 1e-18 pair belongs to the reference's rounding and must not
        // be folded away.
        const float v = in[2] > 1.0f ? std::min((VcaDecibelCurve(in[2]) + 1e-18f) - 1e-18f, ug_vca::kMaxGain)
                                     : DecibelCurve().At(in[2]);
        const float t = FadePosition(in[1]);
        // Fade gain and volume are multiplied first and the input last. Float multiplication is
        // not associative, so regrouping could change the last bit.
        out[0] = in[0] * (LawGain(law_, t) * v);
        out[1] = in[0] * (LawGain(law_, 1.0f - t) * v);
    }

private:
    int law_;
};

class CrossFadeReference : public Reference {
public:
    explicit CrossFadeReference(int law) : law_(law) {}
    void Step(uint32_t, const Values& in, const Held&, Values& out) override
    {
        // Mix at +5 V gives t = 0, so input 0 passes alone; at -5 V t is 1 and input 1 passes.
        const float t = FadePosition(in[2]);
        if (law_ == 0)
            out[0] = (1.0f - t) * in[0] + t * in[1];
        else
            out[0] = LawGain(law_, 1.0f - t) * in[0] + in[1] * LawGain(law_, t);
    }

private:
    int law_;
};

// ---------------------------------------------------------------- signals

float Wave(int input, uint32_t t)
{
    // Input 0 repeats every 97 samples and input 1 about every 71, with a small offset that grows
    // with the input number. The inputs therefore don't move in step, and taking one for another
    // shows up in the output.
    return 0.45f * std::sin(2.0f * kPi * static_cast<float>(t) * (1.0f + 0.37f * input) / 97.0f) + 0.05f * input;
}

// A triangle between -0.1 and 0.6 (-1 V to 6 V): it crosses both logic
// thresholds and lingers between them; each input has its own period.
float LogicWave(int input, uint32_t t)
{
    // The periods are 40, 66 and 92 samples for inputs 0, 1 and 2, so gates meet many combinations
    // of high and low levels.
    const uint32_t period = 40 + 26 * static_cast<uint32_t>(input);
    const float phase = static_cast<float>(t % period) / static_cast<float>(period);
    return -0.1f + 0.7f * (phase < 0.5f ? 2.0f * phase : 2.0f - 2.0f * phase);
}

// Subnormals of both kinds, zeros, normals, infinity and NaN in turn.
float TinyValues(int, uint32_t t)
{
    // The list includes the smallest subnormal, 0x1p-149, and the largest, one step below
    // 0x1p-126. An odd length of eleven keeps the values from repeating with an even period.
    static const float kValues[] = {0x1p-140f,
                                    0.0f,
                                    -0.0f,
                                    0.3f,
                                    0x1p-127f,
                                    -0x1p-149f,
                                    1.0e-30f,
                                    -0x1p-130f,
                                    NAN,
                                    INFINITY,
                                    std::nextafter(0x1p-126f, 0.0f)};
    return kValues[t % std::size(kValues)];
}

// ---------------------------------------------------------------- the table

enum class Rule {
    kLargest,      // every output: RUN while any input streams, else STATIC
    kTransitions,  // ST_STATIC at the start and at each change of the output, nothing else
    kCustom,       // per output: `initial`
};

struct Model {
    // Also the test's name in gtest, so it may hold only letters and digits and must be unique in
    // the table.
    std::string name;
    const char16_t* id;
    std::function<std::unique_ptr<Reference>()> reference;
    std::function<float(int input, uint32_t t)> stream = &Wave;
    // The length of this list is also the number of inputs that both tests expect the module to
    // have.
    Values rest;  // the static value of each input
    // The input chosen here must reach an output from the resting state, or the second test stops
    // with a failure.
    int wake_input = 0;
    float wake_value = 0.0f;  // what wake_input rests at later, to wake the module
    // Engine blocks from the output's last change until the module sleeps:
    // one of held output, and one more where outputs are kept by the
    // engine's gliding-output helper, which reports itself settled on the
    // call after its block of held samples.
    int settle_blocks = 1;
    Rule rule = Rule::kLargest;
    // kCustom: the state of output k when the inputs marked held rest.
    std::function<int(int output, const Held& held)> initial = nullptr;
    // How many extra pins to ask for and in which direction, handed to ModuleUnderTest: inputs for
    // the gates, outputs for the step counters.
    int extra = 0;
    int extra_direction = DR_IN;
    // Pin numbers with the texts they are set to before the engine starts, for settings that are
    // not signal inputs.
    std::vector<std::pair<int, const char16_t*>> values = {};
};

std::unique_ptr<Reference> PointwiseOf(Formula f)
{
    return std::make_unique<Pointwise>(std::move(f));
}

template <class R, class... Args>
std::function<std::unique_ptr<Reference>()> Make(Args... args)
{
    // Returns a factory rather than an object, so each run starts from a fresh reference with no
    // levels or counts left over. The arguments are captured by value and outlive the call that
    // built the table.
    return [=] { return std::unique_ptr<Reference>(std::make_unique<R>(args...)); };
}

std::function<std::unique_ptr<Reference>()> Of(Formula f)
{
    return [f] { return PointwiseOf(f); };
}

std::vector<Model> Models()
{
    // The product of a double and the float 0.1f is rounded once at the end. The comparison is
    // exact, so this is not interchangeable with writing 0.5f.
    const float comparator_hi = static_cast<float>(5.0 * 0.1f);
    const float comparator_lo = static_cast<float>(-5.0 * 0.1f);
    // True for zero, subnormal and NaN divisors, for which Divide must give 0 instead of infinity
    // or NaN. The negated >= is what catches NaN.
    auto divisor_zero = [](float d) { return !(std::fabs(d) >= 1.17549435e-38f); };
    // Fields in a row must follow their order of declaration in Model, as designated initialisers
    // require. The counters' reset inputs play the triangle on divided time, such as t / 23 + 7,
    // so that many clock edges fall between two resets.
    std::vector<Model> m = {
        {.name = "Clipper",
         .id = u"Clipper",
         .reference =
             Of([](const Values& in, const Held&) { return in[0] > in[1] ? in[1] : (in[0] < in[2] ? in[2] : in[0]); }),
         .stream = [](int k,
                      uint32_t t) { return k == 0 ? 2.0f * Wave(0, t) : (k == 1 ? 0.3f : -0.25f) + 0.1f * Wave(k, t); },
         .rest = {0.7f, 0.5f, -0.2f},
         .wake_value = 0.1f},
        {.name = "Comparator",
         .id = u"Comparator",
         .reference = Of([=](const Values& in, const Held&) { return in[0] > in[1] ? comparator_hi : comparator_lo; }),
         .rest = {0.3f, 0.2f},
         .wake_value = 0.1f},
        {.name = "Rectifier",
         .id = u"Rectifier",
         .reference = Of([](const Values& in, const Held&) { return std::fabs(in[0]); }),
         .rest = {-0.3f},
         .wake_value = 0.2f},
        {.name = "Inverter",
         .id = u"Inverter",
         .reference = Of([](const Values& in, const Held&) { return -in[0]; }),
         .rest = {0.3f},
         .wake_value = -0.2f},
        {.name = "DenormalDetector",
         .id = u"Denormal Detector",
         .reference = Of([](const Values& in, const Held&) { return Subnormal(in[0]) ? 5.0f : 0.0f; }),
         .stream = &TinyValues,
         .rest = {0x1p-140f},
         .wake_value = 0.3f},
        {.name = "DenormalCleaner",
         .id = u"Denormal Cleaner",
         .reference =
             Of([](const Values& in, const Held&) { return Subnormal(in[0]) || Magnitude(in[0]) == 0 ? 0.0f : in[0]; }),
         .stream = &TinyValues,
         .rest = {0x1p-127f},
         .wake_value = 0.3f},
        {.name = "Ceil",
         .id = u"Ceil",
         .reference = Of([](const Values& in, const Held&) {
             // The small offset keeps rounding error from pushing a whole volt up to the next.
             // 0.3f is slightly more than 0.3 and scales to about 3.0000001; less 6e-7 it stays
             // under 3, and the result is 3 V, not 4 V.
             return static_cast<float>(std::ceil(static_cast<double>(in[0]) * 10.0 - 6.0e-7) * 0.1f);
         }),
         .stream = [](int, uint32_t t) { return 0.35f * std::sin(static_cast<float>(t) * 0.05f); },
         .rest = {0.21f},
         .wake_value = -0.25f},
        {.name = "Floor",
         .id = u"Floor",
         .reference = Of([](const Values& in, const Held&) {
             // The mirror of Ceil: 0.7f is slightly less than 0.7 and scales to about 6.9999999,
             // so without the added 6e-7 the result would be 6 V instead of 7 V.
             return static_cast<float>(std::floor(static_cast<double>(in[0]) * 10.0 + 6.0e-7) * 0.1f);
         }),
         .stream = [](int, uint32_t t) { return 0.35f * std::sin(static_cast<float>(t) * 0.05f); },
         .rest = {0.29f},
         .wake_value = -0.25f},
        {.name = "Divide",
         .id = u"Divide",
         .reference = Of(Math({
             .both = [=](float a, float b) { return divisor_zero(b) ? 0.0f : static_cast<float>(a * 0.1 / b); },
             .first_static = [=](float a, float b) { return divisor_zero(b) ? 0.0f : static_cast<float>(a * 0.1) / b; },
             .second_static = [=](float a,
                                  float b) { return divisor_zero(b) ? 0.0f : static_cast<float>(0.1 / b) * a; },
         })),
         .stream = [](int k, uint32_t t) { return k == 0 ? Wave(0, t) : 0.2f + 0.1f * Wave(1, t); },
         .rest = {0.8f, 0.3f},
         .wake_value = -0.7f},
        {.name = "Multiply",
         .id = u"Multiply",
         .reference = Of(Math({.both = [](float a, float b) { return a * 10.0f * b; },
                               .first_static = [](float a, float b) { return a * (b * 10.0f); },
                               .second_static = [](float a, float b) { return b * (a * 10.0f); }},
                              true)),
         .rest = {0.5f, 0.2f},
         .wake_value = -0.3f},
        {.name = "Subtract",
         .id = u"Subtract",
         .reference = Of(Math(Plain([](float a, float b) { return a - b; }))),
         .rest = {0.5f, 0.2f},
         .wake_value = -0.3f},
        {.name = "RingModulator",
         .id = u"Ring Modulator",
         .reference = Of(Math(Plain([](float a, float b) { return a * b; }), true)),
         .rest = {0.5f, 0.2f},
         .wake_value = -0.3f},
        {.name = "LevelAdj",
         .id = u"Level Adj",
         .reference = Of(Math(Plain([](float a, float b) { return a * b; }), true)),
         .rest = {0.5f, 0.2f},
         .wake_value = -0.3f},
        {.name = "Quantiser",
         .id = u"Quantiser",
         .reference = Of(Math(Plain([](float x, float step) {
             // The lower limit on the step avoids a division by zero and also replaces NaN. Adding
             // half a step before floor rounds to the nearest multiple: 0.24 with step 0.1 gives
             // floor(2.9) = 2, so 0.2.
             const float s = step > 1e-9f ? step : 1e-9f;
             return s * std::floor((x + 0.5f * s) / s);
         }))),
         .stream = [](int k, uint32_t t) { return k == 0 ? Wave(0, t) : 0.05f + 0.04f * Wave(1, t); },
         .rest = {0.24f, 0.1f},
         .wake_value = -0.25f},
        {.name = "NotGate",
         .id = u"NOT Gate",
         .reference = Make<NotReference>(),
         .stream = &LogicWave,
         .rest = {0.0f},
         .wake_value = 0.5f,
         .rule = Rule::kTransitions},
        {.name = "Monostable",
         .id = u"Monostable",
         .reference = Make<MonostableReference>(),
         .stream = [](int k, uint32_t t) { return k == 0 ? LogicWave(0, t) : 0.0002f + 0.0001f * (t % 7); },
         .rest = {0.0f, 0.01f},
         .wake_value = 0.5f,
         .rule = Rule::kTransitions},
        {.name = "SampleAndHold",
         .id = u"Sample and Hold",
         .reference = Make<SampleHoldReference>(),
         .stream = [](int k, uint32_t t) { return k == 0 ? Wave(0, t) : Wave(1, t) - 0.1f; },
         .rest = {0.4f, 0.0f},
         .wake_input = 1,
         .wake_value = 0.5f,
         .rule = Rule::kCustom,
         .initial = [](int, const Held& held) { return held[1] ? ST_STATIC : ST_RUN; }},
        {.name = "BinaryCounter",
         .id = u"Binary Counter",
         .reference = Make<BinaryCounterReference>(),
         .stream = [](int k, uint32_t t) { return k == 0 ? LogicWave(0, t) : LogicWave(0, t / 23 + 7); },
         .rest = {0.0f, 0.0f},
         .wake_value = 0.5f,
         .settle_blocks = 2,
         .rule = Rule::kTransitions},
        {.name = "StepCounter",
         .id = u"Step Counter",
         .reference = Make<StepCounterReference>(false),
         .stream = [](int k, uint32_t t) { return k == 0 ? LogicWave(0, t) : LogicWave(0, t / 17 + 3); },
         .rest = {0.0f, 0.0f},
         .wake_value = 0.5f,
         .settle_blocks = 2,
         .rule = Rule::kTransitions,
         .extra = 3,
         .extra_direction = DR_OUT},
        {.name = "StepCounter2",
         .id = u"Step Counter2",
         .reference = Make<StepCounterReference>(true),
         .stream = [](int k, uint32_t t) { return k == 0 ? LogicWave(0, t) : LogicWave(0, t / 17 + 3); },
         .rest = {0.0f, 0.0f},
         .wake_value = 0.5f,
         .settle_blocks = 2,
         .rule = Rule::kTransitions,
         .extra = 3,
         .extra_direction = DR_OUT},
        {.name = "DecadeCounter",
         .id = u"Decade Counter",
         .reference = Make<StepCounterReference>(false),
         .stream = [](int k, uint32_t t) { return k == 0 ? LogicWave(0, t) : LogicWave(0, t / 29 + 5); },
         .rest = {0.0f, 0.0f},
         .wake_value = 0.5f,
         .settle_blocks = 2,
         .rule = Rule::kTransitions},
        {.name = "ShiftRegister",
         .id = u"Shift Register",
         .reference = Make<ShiftRegisterReference>(),
         .stream = [](int k, uint32_t t) { return LogicWave(k, k == 2 ? t / 31 + 9 : t); },
         .rest = {0.0f, 0.5f, 0.0f},
         .wake_value = 0.5f,
         .settle_blocks = 2,
         .rule = Rule::kTransitions},
        {.name = "SwitchOneToMany",
         .id = u"Switch (1->Many)",
         .reference = Make<RouteReference>(0, 1),
         .rest = {0.4f},
         .wake_value = -0.2f,
         .rule = Rule::kCustom,
         .initial = [](int output, const Held& held) { return output == 1 && !held[0] ? ST_RUN : ST_STATIC; },
         .extra = 3,
         .extra_direction = DR_OUT,
         .values = {{0, u"1"}}},
        {.name = "SwitchManyToOne",
         .id = u"Switch (Many->1)",
         .reference = Make<RouteReference>(1, 0),
         .rest = {0.4f, -0.3f, 0.2f},
         .wake_input = 1,
         .wake_value = 0.6f,
         .rule = Rule::kCustom,
         .initial = [](int, const Held& held) { return held[1] ? ST_STATIC : ST_RUN; },
         .extra = 3,
         .values = {{0, u"1"}}},
    };
    for (int law : {0, 1, 2}) {
        const char16_t* law_text = law == 0 ? u"0" : (law == 1 ? u"1" : u"2");
        // The factor 1.3 takes the pan input past both ends of its range: Wave for input 1 runs
        // from -0.4 to 0.5, which becomes -0.52 to 0.65, so the clamping of the position is
        // covered too.
        m.push_back({.name = "PanLaw" + std::to_string(law),
                     .id = u"Pan",
                     .reference = Make<PanReference>(law),
                     .stream = [](int k, uint32_t t) { return k == 2 ? 0.6f + 0.5f * Wave(2, t) : 1.3f * Wave(k, t); },
                     .rest = {0.3f, 0.1f, 0.8f},
                     .wake_value = -0.2f,
                     .values = {{ug_pan::PN_FADE_LAW, law_text}}});
        m.push_back({.name = "XMixLaw" + std::to_string(law),
                     .id = u"X-Mix",
                     .reference = Make<CrossFadeReference>(law),
                     .stream = [](int k, uint32_t t) { return k == 2 ? 1.3f * Wave(2, t) : Wave(k, t); },
                     .rest = {0.3f, -0.2f, 0.1f},
                     .wake_value = 0.5f,
                     .values = {{ug_cross_fade::PN_FADE_LAW, law_text}}});
    }
    // Each gate rests where one input's change flips its output.
    struct GateRow {
        const char* name;
        const char16_t* id;
        bool (*gate)(int trues, int inputs);
        // `rest` is given to all inputs and `wake` to the first only. AND rests with all inputs
        // high and one falling input turns it off; XOR rests at zero and one rising input makes
        // the count odd.
        float rest, wake;
    };
    const GateRow gates[] = {
        {"AndGate", u"AND Gate", [](int t, int n) { return t == n; }, 0.5f, 0.0f},
        {"NandGate", u"NAND Gate", [](int t, int n) { return t < n; }, 0.5f, 0.0f},
        {"NorGate", u"NOR Gate", [](int t, int) { return t == 0; }, 0.0f, 0.5f},
        {"OrGate", u"OR Gate", [](int t, int) { return t > 0; }, 0.0f, 0.5f},
        {"XorGate", u"XOR Gate", [](int t, int) { return t % 2 == 1; }, 0.0f, 0.5f},
    };
    for (const GateRow& g : gates) {
        for (int inputs : {2, 3}) {
            // The length of `rest` and the value of `extra` must agree, since the first is the
            // number of inputs expected and the second the number asked for.
            m.push_back({.name = g.name + std::to_string(inputs),
                         .id = g.id,
                         .reference = Make<GateReference>(std::function<bool(int, int)>(g.gate)),
                         .stream = &LogicWave,
                         .rest = Values(static_cast<size_t>(inputs), g.rest),
                         .wake_value = g.wake,
                         .rule = Rule::kTransitions,
                         .extra = inputs});
        }
    }
    return m;
}

// ---------------------------------------------------------------- running

bool SameSample(float a, float b)
{
    // Exact on purpose, without a tolerance. NaN matches NaN, which plain comparison would refuse,
    // and 0 matches -0.
    return a == b || (std::isnan(a) && std::isnan(b));
}

// What the reference gives for every sample, with `value` and `held` the
// inputs as the sources play them.
std::vector<Values> Expected(const Model& model, int inputs, int outputs, int frames,
                             const std::function<float(int, uint32_t)>& value,
                             const std::function<bool(int, uint32_t)>& held)
{
    // The engine's arithmetic: subnormal results flush to zero.
    const DenormalGuard engine_mode;
    // A new object for each run, since references keep levels, counts and pulse ends.
    std::unique_ptr<Reference> ref = model.reference();
    std::vector<Values> out(static_cast<size_t>(outputs), Values(static_cast<size_t>(frames)));
    Values in(static_cast<size_t>(inputs)), o(static_cast<size_t>(outputs));
    Held h(static_cast<size_t>(inputs));
    // Time has to be the outer loop: a stateful reference needs the inputs of one sample together,
    // and the samples in order.
    for (int t = 0; t < frames; ++t) {
        for (int k = 0; k < inputs; ++k) {
            in[static_cast<size_t>(k)] = value(k, static_cast<uint32_t>(t));
            h[static_cast<size_t>(k)] = held(k, static_cast<uint32_t>(t));
        }
        ref->Step(static_cast<uint32_t>(t), in, h, o);
        for (int j = 0; j < outputs; ++j)
            out[static_cast<size_t>(j)][static_cast<size_t>(t)] = o[static_cast<size_t>(j)];
    }
    return out;
}

// ST_STATIC at the start and wherever the samples change.
std::vector<Announcement> Transitions(const Values& samples)
{
    std::vector<Announcement> a{{0, ST_STATIC}};
    // Samples 0, 0, 0.5, 0.5, 0 give announcements at 0, 2 and 4. The callers pass the reference's
    // samples, so the module's own output can't excuse a wrong announcement.
    for (size_t t = 1; t < samples.size(); ++t)
        if (!SameSample(samples[t], samples[t - 1])) a.push_back({static_cast<uint32_t>(t), ST_STATIC});
    return a;
}

void ExpectSamples(const ModuleUnderTest& mut, const std::vector<Values>& expected, const std::string& what)
{
    for (int j = 0; j < mut.Outputs(); ++j) {
        const Values& got = mut.Output(j);
        // The size is asserted first because the loop indexes both lists. The assertion leaves
        // only this function, so the calling test goes on.
        ASSERT_EQ(got.size(), expected[static_cast<size_t>(j)].size()) << what;
        for (size_t t = 0; t < got.size(); ++t) {
            if (!SameSample(got[t], expected[static_cast<size_t>(j)][t])) {
                ADD_FAILURE() << what << ", output " << j << " at sample " << t << ": " << got[t] << " instead of "
                              << expected[static_cast<size_t>(j)][t];
                // Reports the first wrong sample of an output and moves on to the next output,
                // which keeps a shifted signal from flooding the log.
                break;
            }
        }
    }
}

// Gives the list as "(time,state)" pairs for the failure messages.
std::string Describe(const std::vector<Announcement>& a)
{
    std::string s;
    for (const Announcement& x : a) {
        s += '(';
        s += std::to_string(x.time);
        s += ',';
        s += std::to_string(x.state);
        s += ')';
    }
    return s;
}

class SignalFamily : public testing::TestWithParam<Model> {};

// gtest finds this overload through the argument's type and prints the row's name instead of the
// bytes of the object.
void PrintTo(const Model& model, std::ostream* os)
{
    *os << model.name;
}

TEST_P(SignalFamily, EveryMixOfStaticAndStreamingInputsMatchesTheReference)
{
    const Model& model = GetParam();
    const int frames = 20 * kBlock;
    const int inputs = static_cast<int>(model.rest.size());
    // Bit k of the mask makes input k static. With three inputs the loop runs from 0, all
    // streaming, to 7, all static; mask 5 holds inputs 0 and 2.
    for (unsigned mask = 0; mask < (1u << inputs); ++mask) {
        auto held = [mask](int k, uint32_t) { return ((mask >> k) & 1u) != 0; };
        // The reference gets its inputs from this function, which must give the same values as the
        // Hold and Stream calls below.
        auto value = [&](int k, uint32_t t) {
            return held(k, t) ? model.rest[static_cast<size_t>(k)] : model.stream(k, t);
        };
        // Each mask gets its own module and engine, so nothing carries over from the mix before.
        ModuleUnderTest mut(CreateModule(model.id), model.extra, model.extra_direction);
        // Catches a row whose `rest` list doesn't fit the module before the loops use it as the
        // input count.
        ASSERT_EQ(mut.Inputs(), inputs) << model.name;
        for (const auto& [pin, text] : model.values) mut.Set(pin, text);
        for (int k = 0; k < inputs; ++k) {
            if (held(k, 0))
                mut.Hold(k, model.rest[static_cast<size_t>(k)]);
            else
                mut.Stream(k, [&model, k](uint32_t t) { return model.stream(k, t); });
        }
        mut.Start(frames);
        mut.Run(frames);
        const std::string what = model.name + " with static inputs " + std::to_string(mask);
        const auto expected = Expected(model, inputs, mut.Outputs(), frames, value, held);
        ExpectSamples(mut, expected, what);

        Held h(static_cast<size_t>(inputs));
        for (int k = 0; k < inputs; ++k) h[static_cast<size_t>(k)] = held(k, 0);
        for (int j = 0; j < mut.Outputs(); ++j) {
            std::vector<Announcement> want;
            switch (model.rule) {
            case Rule::kLargest:
                // Adding 1 to a mask with all bits set gives the next power of two: 7 + 1 equals 1
                // << 3. Only then is every input static.
                want = {{0, mask + 1 == (1u << inputs) ? ST_STATIC : ST_RUN}};
                break;
            case Rule::kTransitions:
                want = Transitions(expected[static_cast<size_t>(j)]);
                break;
            case Rule::kCustom:
                want = {{0, model.initial(j, h)}};
                break;
            }
            // The whole list is compared, so a repeated or surplus announcement fails as well as a
            // missing one.
            EXPECT_EQ(mut.States(j), want) << what << ", output " << j << ": " << Describe(mut.States(j));
        }
        // All inputs at rest: the module sleeps.
        if (mask + 1 == (1u << inputs)) {
            EXPECT_TRUE(mut.Asleep().back()) << what;
        }
    }
}

TEST_P(SignalFamily, SleepsOneBlockAfterItsInputsRestAndWakesOnTheNextChange)
{
    const Model& model = GetParam();
    // The 17 samples put the change inside a block, not on its edge, so the module has to split
    // the block at the right sample. The 5 below does the same for the wake-up.
    constexpr uint32_t kRest = 5 * kBlock + 17;  // every input rests from here
    constexpr uint32_t kWake = 20 * kBlock + 5;  // one input takes a new value here
    const int frames = 40 * kBlock;
    const int inputs = static_cast<int>(model.rest.size());
    // The reference sees the inputs become static on this very sample, so a formula with variants
    // switches from the streaming one to the static one there.
    auto held = [](int, uint32_t t) { return t >= kRest; };
    auto value = [&model](int k, uint32_t t) {
        if (t < kRest) return model.stream(k, t);
        if (t >= kWake && k == model.wake_input) return model.wake_value;
        return model.rest[static_cast<size_t>(k)];
    };
    ModuleUnderTest mut(CreateModule(model.id), model.extra, model.extra_direction);
    for (const auto& [pin, text] : model.values) mut.Set(pin, text);
    for (int k = 0; k < inputs; ++k) {
        // The inputs stream until kRest and are static from there. The second ST_STATIC on one
        // input stands for a static value that changes while everything rests.
        std::vector<Announcement> script{{0, ST_RUN}, {kRest, ST_STATIC}};
        if (k == model.wake_input) script.push_back({kWake, ST_STATIC});
        mut.Play(
            k, [value, k](uint32_t t) { return value(k, t); }, script);
    }
    mut.Start(frames);
    mut.Run(frames);
    const auto expected = Expected(model, inputs, mut.Outputs(), frames, value, held);
    ExpectSamples(mut, expected, model.name);

    // The last change of any output before the wake-up; the wake-up must
    // change an output, or the table row tests nothing.
    uint32_t settled = kRest;
    // Starts false and is set only by a change at kWake or later.
    bool woken = false;
    for (const Values& e : expected) {
        for (uint32_t t = 1; t < static_cast<uint32_t>(frames); ++t) {
            // The scan covers all outputs, because the module can sleep only when the last of them
            // has settled.
            if (SameSample(e[t], e[t - 1])) continue;
            if (t < kWake)
                settled = std::max(settled, t);
            else
                woken = true;
        }
    }
    ASSERT_TRUE(woken) << model.name << ": the table's wake value changes no output";
    // One engine block of the settled output, then asleep until the change.
    const std::vector<bool>& asleep = mut.Asleep();
    // Rounds up to the first block that starts at or after the last change, then adds the held
    // blocks. If nothing changes after kRest, 5 * kBlock + 17 rounds up to block 6, and with one
    // settle block the module must be asleep from block 7 to block 19.
    for (uint32_t b = (settled + kBlock - 1) / kBlock + model.settle_blocks; b < kWake / kBlock; ++b)
        EXPECT_TRUE(asleep[b]) << model.name << " at block " << b;
    // The wake-up falls in block 20, which must be recorded as awake.
    EXPECT_FALSE(asleep[kWake / kBlock]) << model.name << " did not stay awake for the change";
    EXPECT_TRUE(asleep.back()) << model.name << " did not sleep again";

    for (int j = 0; j < mut.Outputs(); ++j) {
        std::vector<Announcement> want;
        // For custom rules the initial state is asked with all inputs streaming, as this run
        // begins. An output that streams then announces rest at kRest and the new value at kWake;
        // one that doesn't, such as an unselected switch output, announces itself once at 0.
        const bool streams =
            model.rule == Rule::kLargest ||
            (model.rule == Rule::kCustom && model.initial(j, Held(static_cast<size_t>(inputs))) == ST_RUN);
        if (model.rule == Rule::kTransitions)
            want = Transitions(expected[static_cast<size_t>(j)]);
        else if (streams)
            want = {{0, ST_RUN}, {kRest, ST_STATIC}, {kWake, ST_STATIC}};
        else
            want = {{0, ST_STATIC}};
        EXPECT_EQ(mut.States(j), want) << model.name << ", output " << j << ": " << Describe(mut.States(j));
    }
}

// Names such as PanLaw0 and AndGate2 are used as they stand, so a failing test names its table row
// directly.
INSTANTIATE_TEST_SUITE_P(Modules, SignalFamily, testing::ValuesIn(Models()),
                         [](const testing::TestParamInfo<Model>& info) { return info.param.name; });

}  // namespace
