// The conversion modules: "FloatToVolts" glides to each value, "VoltsToFloat"
// reads levels in decibels and volts at its update rate, "Voltage To List"
// chooses list entries with hysteresis (and sends nothing for an empty
// list); the two record-made modules bind their plugs to their fields.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/Refreshable.h"
#include "engine/UPlug.h"
#include "engine/ug_module.h"
#include "modules/utility/ug_float_to_volts.h"
#include "modules/utility/ug_voltage_to_enum.h"
#include "modules/utility/ug_volts_to_float.h"
#include "registry/ModuleRegistry.h"
#include "registry/Module_Info.h"
#include "tests/modules/utility/ModuleTables.h"
#include "tests/modules/utility/ModuleUnderTest.h"

namespace {

// Used only to build the 1 kHz test sine.
constexpr float kPi = 3.14159265358979f;
constexpr int kBlock = ModuleUnderTest::kBlock;

// A value input of one data type that logs each value sent to it.
template <class T, PinDataType kType>
class ug_value_listener : public ug_module<ug_value_listener<T, kType>> {
public:
    static constexpr const char* kClassName = "ug_value_listener";
    static constexpr auto Pins()
    {
        return std::array{ModulePin<ug_value_listener>{
            0, {.name = u"Value", .datatype = kType, .default_text = u"0"}, &ug_value_listener::value}};
    }
    // Room for the log is taken up front so that logging during processing does not allocate;
    // values past that room are dropped.
    ug_value_listener() { received.reserve(4096); }
    void OnPlugStateChange(uint32_t time, Connector* from, int /*state*/) noexcept override
    {
        // Only a change arriving through a connector with a source plug is logged, so the tests
        // count what the module under test sent and nothing else. The pin's variable already holds
        // the new value at this point.
        if (from && from->from && received.size() < received.capacity()) received.emplace_back(time, value);
    }

    T value{};
    std::vector<std::pair<uint32_t, T>> received;
};

using FloatListener = ug_value_listener<float, DT_FLOAT>;
using ListListener = ug_value_listener<int16_t, DT_ENUM>;

TEST(FloatToVolts, TakesTheFirstValueAtOnceAndGlidesToLaterOnes)
{
    ModuleUnderTest mut(CreateModule(u"FloatToVolts"));
    mut.Start(4096);
    // Events are queued after Start but before Run, at absolute times still ahead. The value 2.0
    // is in volts and appears as the sample 0.2.
    mut.Send(0, ug_float_to_volts::PN_FLOAT_IN, 2.0f);
    constexpr uint32_t kJump = 640;
    mut.Send(kJump, ug_float_to_volts::PN_FLOAT_IN, 5.0f);
    mut.Run(4096);
    const std::vector<float>& out = mut.Output(0);
    EXPECT_FLOAT_EQ(out[0], 0.2f);
    EXPECT_FLOAT_EQ(out[kJump - 1], 0.2f);
    // 44100 / 32 = 1378 samples, in a straight line.
    constexpr uint32_t kGlide = 1378;
    // Halfway, at sample 640 + 689, a straight line from 0.2 to 0.5 is near 0.35; the bounds of
    // 0.3 and 0.4 reject both a jump and a late start.
    EXPECT_GT(out[kJump + kGlide / 2], 0.3f);
    EXPECT_LT(out[kJump + kGlide / 2], 0.4f);
    // Two samples before the end the glide must still be under its target, and at 640 + 1378 it
    // must have reached it, which pins the length to within a sample or two.
    EXPECT_LT(out[kJump + kGlide - 2], 0.5f);
    EXPECT_FLOAT_EQ(out[kJump + kGlide], 0.5f);
    // Once the glide is over the output is constant, so the module has to be idle by the last
    // block.
    EXPECT_TRUE(mut.Asleep().back());
}

TEST(FloatToVolts, GlideLengthsAndValuesBeyondTheRange)
{
    EXPECT_EQ(ug_float_to_volts::GlideLength(ug_float_to_volts::kNone, 44100.0f), 0);
    EXPECT_EQ(ug_float_to_volts::GlideLength(ug_float_to_volts::kFast, 44100.0f), 4);
    // 44100 / 32 is 1378.125, and the fraction is dropped.
    EXPECT_EQ(ug_float_to_volts::GlideLength(ug_float_to_volts::kSmooth, 44100.0f), 1378);
    ModuleUnderTest mut(CreateModule(u"FloatToVolts"));
    mut.Set(ug_float_to_volts::PN_SMOOTHING, u"0");
    mut.Start(512);
    // The three events are 128 samples apart and each output is read well after its own event: NaN
    // must become 0 V, 1e30 must be limited to the sample value 1e5, and -7.5 V must pass
    // unchanged as -0.75.
    mut.Send(0, ug_float_to_volts::PN_FLOAT_IN, std::nanf(""));
    mut.Send(128, ug_float_to_volts::PN_FLOAT_IN, 1e30f);
    mut.Send(256, ug_float_to_volts::PN_FLOAT_IN, -7.5f);
    mut.Run(512);
    EXPECT_EQ(mut.Output(0)[10], 0.0f);
    EXPECT_FLOAT_EQ(mut.Output(0)[200], 1e5f);
    EXPECT_FLOAT_EQ(mut.Output(0)[300], -0.75f);
}

// "VoltsToFloat" with "Float Out" logged.
struct ReadingRig {
    explicit ReadingRig(const char16_t* response) : mut(CreateModule(u"VoltsToFloat"))
    {
        // The harness runs the listener beside the module, and the wire has to exist before Start
        // for the first reading to be logged.
        listener = mut.h.Add(new FloatListener());
        ug_base::ConnectPlugs(mut.module->GetPlug(ug_volts_to_float::PN_FLOAT_OUT), listener->GetPlug(0));
        // Both settings are pin texts, so a test may still override them, as the update rate test
        // does, until the engine starts.
        mut.Set(ug_volts_to_float::PN_RESPONSE, response);
        mut.Set(ug_volts_to_float::PN_UPDATE_RATE, u"10");
    }
    const std::vector<std::pair<uint32_t, float>>& Received() const { return listener->received; }

    ModuleUnderTest mut;
    FloatListener* listener;
};

TEST(VoltsToFloat, DecibelReadingsOfASineAndOfSilence)
{
    struct Case {
        const char16_t* response;
        float amplitude;
        float expected;
        float tolerance;
    };
    // Levels in decibels are 20 * log10(sample) + 10. An amplitude of 0.5 is -6.02 + 10 = 3.98 at
    // its peak, and its RMS of 0.354 is -9.03 + 10 = 0.97, or 3.54 V. Response "3" expects the
    // peak reading with its sign turned. Silence must read exactly -150 instead of minus infinity.
    const Case kCases[] = {
        // dB Peak: 3.98, less the fall between two peaks (30 ms decay, 1 ms
        // period: at most 0.3 dB).
        {u"2", 0.5f, 20.0f * std::log10(0.5f) + 10.0f, 0.3f},
        {u"3", 0.5f, -(20.0f * std::log10(0.5f) + 10.0f), 0.3f},
        // dB VU and Volts RMS: the sine's RMS level.
        {u"0", 0.5f, 20.0f * std::log10(0.5f / std::sqrt(2.0f)) + 10.0f, 0.05f},
        {u"6", 0.5f, 10.0f * 0.5f / std::sqrt(2.0f), 0.02f},
        {u"2", 0.0f, -150.0f, 0.0f},
        {u"0", 0.0f, -150.0f, 0.0f},
    };
    for (const Case& c : kCases) {
        ReadingRig r(c.response);
        const float a = c.amplitude;
        r.mut.Stream(0,
                     [a](uint32_t t) { return a * std::sin(2.0f * kPi * 1000.0f * static_cast<float>(t) / 44100.0f); });
        r.mut.Start(2 * 44100);
        // Run rounds up to whole blocks: 88136 samples become 1378 blocks, or 88192, which stays
        // within the 88200 given to Start.
        r.mut.Run(2 * 44100 - kBlock);
        ASSERT_FALSE(r.Received().empty());
        // Only the last reading is compared, after nearly two seconds in which the level detector
        // can settle.
        EXPECT_NEAR(r.Received().back().second, c.expected, c.tolerance)
            << std::u16string_view(c.response).size() << " " << c.expected;
    }
}

TEST(VoltsToFloat, FastDcReadsAStaticInputAtTheNextTickThenSleeps)
{
    ReadingRig r(u"4");
    r.mut.Hold(0, 0.25f);
    r.mut.Start(4 * 4396);
    // Three full periods pass, enough for further ticks to send something if the module were still
    // awake.
    r.mut.Run(3 * 4396);
    // 44100 / (10 + 0.03) = 4396 samples between ticks.
    EXPECT_EQ(static_cast<ug_volts_to_float*>(r.mut.module)->Period(), 4396);
    ASSERT_FALSE(r.Received().empty());
    // The last message is also the one from sample 0: 0.25 reads as 2.5 V, and an unchanged input
    // adds nothing after it.
    EXPECT_EQ(r.Received().back(), (std::pair<uint32_t, float>{0, 2.5f}));
    EXPECT_TRUE(r.mut.Asleep().back());
}

TEST(VoltsToFloat, PublishesAtTheUpdateRate)
{
    ReadingRig r(u"5");
    r.mut.Set(ug_volts_to_float::PN_UPDATE_RATE, u"40");
    // The ramp gives every tick a different value, so no reading can be missing merely because it
    // equals the one before.
    r.mut.Stream(0, [](uint32_t t) { return static_cast<float>(t) * 1e-5f; });
    r.mut.Start(44100);
    r.mut.Run(44100 - kBlock);
    // 44100 / 40.03 is 1101.67, cut to 1101, so the readings are due at 0, 1101, 2202 and so on.
    // Multiplying the index by the whole period shows any drift that builds up.
    const uint32_t period = static_cast<uint32_t>(44100.0 / 40.03);
    ASSERT_GE(r.Received().size(), 30u);
    for (size_t i = 0; i < r.Received().size(); ++i) EXPECT_EQ(r.Received()[i].first, i * period) << i;
}

// A document module that gives "List Out" the list it would be wired to.
class ListDocument : public Refreshable {
public:
    explicit ListDocument(std::vector<int> values) : values_(std::move(values)) {}
    CString GetTitle() override { return CString(u"list"); }
    std::vector<int> GetPinEnumValues(int pin_id, size_t limit) override
    {
        // Only "List Out" has a list; a request for another pin gets an empty one.
        if (pin_id != ug_voltage_to_enum::PN_LIST_OUT) return {};
        // The caller's limit caps the copy, and a list shorter than the limit is returned whole.
        return {values_.begin(), values_.begin() + static_cast<long>(std::min(limit, values_.size()))};
    }

private:
    std::vector<int> values_;
};

// Plays `volts` (one value per block) into "Voltage To List" and gives the
// choices sent, with the input in volts at the time of each.
std::vector<std::pair<float, int>> Choices(std::vector<int> list, const std::vector<float>& volts)
{
    // The document is declared before the rig and so destroyed after it; the module holds only a
    // plain pointer to it.
    ListDocument document(std::move(list));
    ModuleUnderTest mut(CreateModule(u"Voltage To List"));
    // The pointer is set before Start so that the list can be found from the first sample on.
    mut.module->document_object = &document;
    auto* listener = mut.h.Add(new ListListener());
    ug_base::ConnectPlugs(mut.module->GetPlug(ug_voltage_to_enum::PN_LIST_OUT), listener->GetPlug(0));
    // Each voltage lasts one block, and the last one repeats beyond the end, so the index stays in
    // range. The input must not be empty, as size() - 1 would wrap.
    auto value = [&volts](uint32_t t) { return volts[std::min<size_t>(t / kBlock, volts.size() - 1)] * 0.1f; };
    mut.Stream(0, value);
    const int frames = static_cast<int>(volts.size()) * kBlock;
    mut.Start(static_cast<size_t>(frames));
    mut.Run(frames);
    std::vector<std::pair<float, int>> out;
    // Applying the same function to the time of each message recovers the input voltage that
    // caused it.
    for (const auto& [t, v] : listener->received) out.emplace_back(value(t) * 10.0f, v);
    mut.module->document_object = nullptr;
    return out;
}

TEST(VoltageToList, ChoosesWithHysteresisBetweenNeighbours)
{
    std::vector<float> ramp;
    for (int i = 0; i <= 1000; ++i) ramp.push_back(static_cast<float>(i) * 0.01f);
    // The way down starts again at 10 V, so the peak is held for two blocks.
    for (int i = 1000; i >= 0; --i) ramp.push_back(static_cast<float>(i) * 0.01f);
    const auto choices = Choices({0, 1, 2}, ramp);
    // A missing hysteresis or a repeated message would change the count, and the check also keeps
    // the index below within the five expected entries.
    ASSERT_EQ(choices.size(), 5u);
    // Rising: 0 at 0 V, 1 from 4.45 V, 2 from 7.78 V; falling: 1 below
    // 5.55 V, 0 below 2.22 V.
    const std::pair<float, int> expected[] = {{0.0f, 0}, {4.45f, 1}, {7.78f, 2}, {5.55f, 1}, {2.22f, 0}};
    // Three entries split 10 V at 3.33 and 6.67 V, and a change needs a further 1.11 V, a third of
    // an entry's width. Rising, that gives 4.45 and 7.78 V; falling, 5.55 and 2.22 V. The
    // tolerance is just over one 0.01 V step of the ramp.
    for (size_t i = 0; i < choices.size(); ++i) {
        EXPECT_EQ(choices[i].second, expected[i].second) << i;
        EXPECT_NEAR(choices[i].first, expected[i].first, 0.011f) << i;
    }
}

TEST(VoltageToList, TwoEntriesAndAnEmptyList)
{
    // The entries 5 and 9 show that the list's own values are sent, not their positions 0 and 1.
    const auto two = Choices({5, 9}, {0.0f, 10.0f, 0.0f});
    EXPECT_EQ(two, (std::vector<std::pair<float, int>>{{0.0f, 5}, {10.0f, 9}, {0.0f, 5}}));
    // Nothing to choose from: nothing is sent, and nothing is read before
    // the list.
    EXPECT_TRUE(Choices({}, {0.0f, 5.0f, 10.0f, -3.0f}).empty());
    // One entry: sent once, whatever the voltage (also NaN).
    const auto one = Choices({7}, {std::nanf(""), 10.0f, -10.0f});
    EXPECT_EQ(one.size(), 1u);
    EXPECT_EQ(one.front().second, 7);
}

TEST(Conversions, RegisteredWithRecordsWhoseFieldsAreBound)
{
    utility_test::ExpectRegistration({u"Voltage To List", 0x100, 499, 299, "ug_voltage_to_enum"});
    // These two are checked by hand because ExpectRegistration would demand MI_PINS_FROM_DSP,
    // while their flags must be MI_STRUCTURE_VIEW alone.
    for (const auto& [id, cls] :
         {std::pair{u"FloatToVolts", "ug_float_to_volts"}, {u"VoltsToFloat", "ug_volts_to_float"}}) {
        Module_Info* type = LookupModuleInfo(CString(id));
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(type->GetFlags(), MI_STRUCTURE_VIEW);
        EXPECT_EQ(type->GetNameResourceId(), std::u16string_view(id) == u"FloatToVolts" ? 141 : 142);
        EXPECT_EQ(type->GetGroupResourceId(), 299);
        std::unique_ptr<ug_base> dsp(type->CreateDspObject());
        EXPECT_STREQ(dsp->GetClassName(), cls);
    }
    // The record's plugs point at the fields the module reads.
    ug_float_to_volts f;
    PinList pins;
    f.ListPins(pins);
    for (int pin : {ug_float_to_volts::PN_SMOOTHING, ug_float_to_volts::PN_FLOAT_IN}) {
        UPlug plug(&f, pins[static_cast<size_t>(pin)]);
        // The pointer is cleared first so that the comparison can succeed only if BindPlugVariable
        // sets it again.
        plug.value_ptr = nullptr;
        f.BindPlugVariable(pin, &plug);
        EXPECT_EQ(plug.value_ptr, pins[static_cast<size_t>(pin)].variable) << pin;
    }
    ug_volts_to_float v;
    PinList vpins;
    v.ListPins(vpins);
    UPlug in(&v, vpins[0]);
    // An audio pin is bound through its buffer slot, while the value pins use value_ptr, so each
    // kind is cleared and compared through its own field.
    in.buffer_slot = nullptr;
    v.BindPlugVariable(ug_volts_to_float::PN_VOLTS_IN, &in);
    EXPECT_EQ(in.buffer_slot, vpins[0].buffer_slot);
    UPlug out(&v, vpins[3]);
    out.value_ptr = nullptr;
    v.BindPlugVariable(ug_volts_to_float::PN_FLOAT_OUT, &out);
    EXPECT_EQ(out.value_ptr, vpins[3].variable);
}

}  // namespace
