// Every registered module type, built alone in the headless engine, must:
// give finite, bounded output after extreme inputs and for extreme values;
// give the same samples at any host block size; sleep once its inputs are
// static; and neither allocate nor lock on the audio thread in the steady
// state. A module is exempt from a check only through a line of kExemptions
// that says why. Modules added later are checked without new test code.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "engine/UPlug.h"
#include "engine/midi_output.h"
#include "engine/ug_base.h"
#include "testkit/AllocationCounter.h"
#include "testkit/ModuleLibraries.h"
#include "testkit/ModuleRig.h"

using vn::testkit::ModuleRig;

namespace {

// Each check is one bit, so a table row can join several with |. ALL_CHECKS is their sum, 1 + 2 +
// 4 + 8 + 16 = 31; a new check takes the next free bit and must be added to that sum.
enum Check : unsigned {
    EXTREME_INPUTS = 1,
    EXTREME_VALUES = 2,
    BLOCK_SIZES = 4,
    SLEEPS = 8,
    REAL_TIME = 16,
    ALL_CHECKS = 31,
};

// One row of the table. A module may have several rows, each with its own reason, and their bits
// add up.
struct Exemption {
    const char16_t* id;
    unsigned checks;
    const char* reason;
};

// The only way out of a check.
const Exemption kExemptions[] = {
    {u"Container", ALL_CHECKS, "a container runs the modules of a document; its graphs are tested from documents"},
    {u"VST Input", ALL_CHECKS, "the plug-in's own port: the host's calls drive it (shell and engine IO tests)"},
    {u"VST Output", ALL_CHECKS, "the plug-in's own port: the host's calls drive it (shell and engine IO tests)"},
    {u"VoiceMonitor", ALL_CHECKS, "the engine puts it into a voice it watches; tested with the voice list"},
    {u"VN Voice Mute", SLEEPS, "a voice mute sleeps with its voice, which a module alone does not have"},
    {u"Midi to CV", SLEEPS, "a note source never sleeps: it must see the next note"},
    {u"Slider", SLEEPS, "never suspended: it holds the panel's value for the patch"},
    {u"List Entry", SLEEPS, "never suspended: it holds the panel's value for the patch"},
    {u"VN Patch Automator", SLEEPS, "keeps the song position running for the automation"},
    {u"VN Voice Mute", EXTREME_VALUES, "its level is the engine's own (1), never a value from a project or a user"},
    {u"Midi to CV", BLOCK_SIZES,
     "idle voices are retired at the end of a host block: the sum over its voices' outputs changes there, "
     "while a patch's sound, silent by then, does not"},
    {u"Button", SLEEPS, "obsolete: kept so old projects load; it never processes and never leaves the run list"},
    {u"Switch_obs", SLEEPS, "obsolete: kept so old projects load; it never processes and never leaves the run list"},
    {u"Switch2_obs", SLEEPS, "obsolete: kept so old projects load; it never processes and never leaves the run list"},
    {u"Sound In", SLEEPS, "a sound-card port does no work in the plug-in and never leaves the run list"},
    {u"Sound Out", SLEEPS, "a sound-card port does no work in the plug-in and never leaves the run list"},
    {u"Freq Analyser", SLEEPS, "it analyses a static input as any other, then waits for its panel: it never sleeps"},
    {u"Monitor", SLEEPS, "it watches every sample of its input for stream-state errors: it never sleeps"},
    {u"Peak Follower", SLEEPS, "an envelope follower's output always streams: it never sleeps"},
    {u"Peak Meter", SLEEPS, "its peak routine keeps running after the ticks stop, so the next peak shows at once"},
    {u"Volt Meter", SLEEPS,
     "it sleeps one tick (half a second) after its reading settles, beyond this check's run; its own test shows it"},
    {u"Wave Recorder", SLEEPS, "a recorder takes every sample while it records: it never leaves the run list"},
    {u"Audio Out", SLEEPS,
     "made in File mode it records, taking every sample: it never leaves the run list (its other modes sleep)"},
    {u"Step Sequencer", SLEEPS, "its own MIDI clock ticks as long as the engine runs, 24 times a quarter note"},
    {u"Drum Sequencer", SLEEPS, "its own MIDI clock ticks as long as the engine runs, 24 times a quarter note"},
    {u"Control Plugs", SLEEPS,
     "its inputs come from its panel document; alone it has none whose stillness it waits for"},
    {u"Divide", EXTREME_INPUTS | EXTREME_VALUES,
     "a quotient grows as its divisor nears 0 V, so its size is the patch's own; a divisor of 0 V gives 0 V "
     "(the module's own tests)"},
    {u"Comparator", EXTREME_VALUES, "its output levels are its two value pins, written as the project sets them"},
    {u"Oscillator", SLEEPS, "a generator: its output streams from its first sample on and it never sleeps"},
    {u"Phase Dist Osc", SLEEPS, "a generator: its output streams from its first sample on and it never sleeps"},
    {u"1 KHz Tone", SLEEPS, "a generator: its output streams from its first sample on and it never sleeps"},
    {u"Delay", SLEEPS,
     "sleeps once its output has been silent for its buffer's length; a constant input goes on being delayed"},
    {u"Delay2", SLEEPS,
     "sleeps once its output has been silent for its buffer's length; a constant input goes on being delayed"},
    // The module libraries' types.
    {u"Bramwick Rescaler v2.0", EXTREME_VALUES,
     "its output range is its Out Low and Out High pins, written as the project sets them"},
    {u"XW-JQ Curvox", BLOCK_SIZES,
     "it reads its limit once per processing stretch, at its start: a streaming limit takes effect with the "
     "engine's stretches"},
    {u"YQ_Sleeper", SLEEPS, "a non-zero Wake keeps it copying: it sleeps while Wake is 0 V (its own tests)"},
    {u"Chorus_Driver2a_QJ2004", SLEEPS, "a modulation oscillator: its outputs stream while it is active"},
    {u"Chorus_Driver2a_QJ2004", BLOCK_SIZES,
     "it reads its phase offsets once per processing stretch, at its start: streaming offsets take effect "
     "with the engine's stretches"},
    {u"2V_Chorus_QJ2003_Pro", SLEEPS, "while active its delay line goes on sounding; it sleeps when switched off"},
    {u"2V_Chorus_QJ2003_Pro", BLOCK_SIZES,
     "it reads its pre-delays and a static depth once per processing stretch, at its start: streaming ones "
     "take effect with the engine's stretches"},
    {u"HOST_BPM_PLAY_QJ2003a", SLEEPS, "it polls the host's tempo and transport on every processing call"},
};

unsigned ExemptChecks(const CString& id)
{
    // Collects the bits of every matching row. "Midi to CV" has one row for SLEEPS (8) and one for
    // BLOCK_SIZES (4), which gives 12. An id without a row gives 0, so a new module faces all the
    // checks.
    unsigned checks = 0;
    for (const Exemption& e : kExemptions)
        if (id == e.id) checks |= e.checks;
    return checks;
}

bool Applies(const CString& id, Check check)
{
    return (ExemptChecks(id) & check) == 0;
}

// The same rate twice: as a float for the signal's phase and as an integer for counting samples.
// Change both together.
constexpr float kRate = 44100.0f;
constexpr int kSecond = 44100;
// 1.0 is 10 V: outputs beyond a million volts count as unbounded.
constexpr float kBound = 1.0e5f;

float CleanSignal(int input, uint32_t sample)
{
    // The phase depends only on the input's number and the absolute sample, so the signal does not
    // change with the block size. Input 0 gets 220 Hz, input 1 gets 330 Hz, and so on, which keeps
    // the inputs distinct. The peak of 0.4 is 4 V.
    const double phase = 2.0 * 3.14159265358979 * (220.0 + 110.0 * input) * sample / kRate;
    return static_cast<float>(0.4 * std::sin(phase));
}

// Besides the non-finite values, the list has finite ones that overflow as soon as a module
// squares them, and a subnormal.
const float kExtremes[] = {
    std::numeric_limits<float>::quiet_NaN(),
    std::numeric_limits<float>::infinity(),
    -std::numeric_limits<float>::infinity(),
    1.0e30f,
    -1.0e30f,
    1.0e-40f,  // subnormal
    std::numeric_limits<float>::max(),
};

// Settings to give as text, as value inputs take them here. The last two are the lowest 16-bit
// integer and a number beyond the 16-bit range.
const char16_t* const kExtremeTexts[] = {u"nan", u"inf", u"-inf", u"1e30", u"-1e30", u"1e-40", u"-32768", u"99999"};

// First sample at or after `from` of any output that is not finite or
// beyond the bound; -1 when all are fine.
long FirstBadSample(const ModuleRig& rig, size_t from)
{
    // Outputs are searched one after another, so the result belongs to the lowest-numbered output
    // with a bad sample and need not be the earliest in time. If `from` lies at or past the end of
    // the recording, nothing is examined and the answer is -1.
    for (int o = 0; o < rig.AudioOutputs(); ++o) {
        const std::vector<float>& x = rig.Output(o);
        for (size_t i = from; i < x.size(); ++i)
            if (!std::isfinite(x[i]) || std::fabs(x[i]) > kBound) return static_cast<long>(i);
    }
    return -1;
}

// Notes, controllers, pitch bend, a SysEx and stray bytes at fixed absolute
// times, so that any host block size sends the same MIDI.
void SendMidiScript(const midi_output& out, uint32_t start, int frames)
{
    // Each entry is an absolute time and a message packed with its status in the low byte:
    // 0x00643C90 is status 0x90, key 0x3C (60), velocity 0x64 (100). The message at 3000 is
    // controller 123, all notes off, sent while keys 60 and 64 are down, so their own note-offs
    // arrive later as extras.
    static const std::vector<std::pair<uint32_t, uint32_t>> kShort = {
        {100, 0x00643C90u},   {2000, 0x00404090u},  {3000, 0x00007BB0u + (0x40u << 16)},
        {5000, 0x00003C80u},  {7000, 0x00202DE0u},  {9000, 0x007F01B0u},
        {11000, 0x00004080u}, {13000, 0x00704590u}, {15000, 0x0000C0u},
        {20000, 0x00004580u},
    };
    // The window includes its start and excludes its end, so successive blocks send each message
    // exactly once. With blocks of 512, the message at 2000 goes out in the block that starts at
    // 1536. The time passed on stays absolute.
    for (const auto& [time, message] : kShort)
        if (time >= start && time < start + static_cast<uint32_t>(frames)) out.SendShortMsg(time, message);
    const uint32_t sysex_time = 17000;
    if (sysex_time >= start && sysex_time < start + static_cast<uint32_t>(frames)) {
        static const uint8_t kSysex[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
        out.Send(sysex_time, kSysex, static_cast<int>(sizeof kSysex));
    }
}

// Holds no state: the parameter is the module's id, and each test builds its own rig from it.
class ModuleConformance : public testing::TestWithParam<CString> {};

}  // namespace

// Test lists show the module's id, not the string's bytes.
void PrintTo(const CString& id, std::ostream* os)
{
    *os << id.ToUtf8();
}

namespace {

// Feeds clean input up to sample 4096, extremes up to 6144, then clean input again. The module may
// misbehave during the burst and for one second after it; what is tested is that no NaN or
// infinity stays caught in its state, as it could in a filter's feedback.
TEST_P(ModuleConformance, RecoversFromExtremeInputs)
{
    const CString id = GetParam();
    if (!Applies(id, EXTREME_INPUTS)) GTEST_SKIP() << "exempt";
    ModuleRig rig(id);
    ASSERT_NE(rig.Module(), nullptr);
    constexpr uint32_t kBurstStart = 4096;
    constexpr uint32_t kBurstEnd = kBurstStart + 2048;
    rig.SetSignal(
        [](int input, uint32_t sample) {
            // Each extreme lasts 7 samples, so the seven of them repeat every 49 samples and the
            // burst runs through the list about 41 times. Adding the input's number gives
            // neighbouring inputs different extremes at the same moment.
            if (sample >= kBurstStart && sample < kBurstEnd)
                return kExtremes[(sample / 7 + static_cast<uint32_t>(input)) % std::size(kExtremes)];
            return CleanSignal(input, sample);
        },
        true);
    // 6144 + 44100 + 4410 = 54654 samples. The check below starts at 50244, which leaves the last
    // tenth of a second to examine; without that tail it would have no samples to look at.
    const int total = static_cast<int>(kBurstEnd) + kSecond + kSecond / 10;
    rig.Start(static_cast<size_t>(total));
    rig.Run(total, {ModuleRig::kDeclaredBlock}, &SendMidiScript);
    // Within a second of clean input every output is finite and bounded.
    EXPECT_EQ(FirstBadSample(rig, kBurstEnd + kSecond), -1) << id.ToUtf8();
}

TEST_P(ModuleConformance, StaysFiniteForExtremeValues)
{
    const CString id = GetParam();
    if (!Applies(id, EXTREME_VALUES)) GTEST_SKIP() << "exempt";
    for (const char16_t* text : kExtremeTexts) {
        // A fresh rig for each text, so that state left by one extreme value cannot affect the
        // next.
        ModuleRig rig(id);
        ASSERT_NE(rig.Module(), nullptr);
        // The values are in place before Start, so the module also opens with them.
        rig.SetValueInputs(text);
        rig.SetSignal(&CleanSignal, true);
        const int total = kSecond / 4;
        rig.Start(static_cast<size_t>(total));
        rig.Run(total, {ModuleRig::kDeclaredBlock}, &SendMidiScript);
        const std::u16string_view t(text);
        // The inputs are clean here, so no recovery time is granted: the output must be good from
        // sample 0. EXPECT lets the remaining texts run after a failure. The narrow copy of the
        // text works because all the texts are ASCII.
        EXPECT_EQ(FirstBadSample(rig, 0), -1)
            << id.ToUtf8() << " with every value input at " << std::string(t.begin(), t.end());
    }
}

TEST_P(ModuleConformance, GivesTheSameSamplesAtAnyHostBlockSize)
{
    const CString id = GetParam();
    if (!Applies(id, BLOCK_SIZES)) GTEST_SKIP() << "exempt";
    const int total = kSecond / 2;
    // Renders half a second with a newly built module each time, so the list of block sizes is the
    // only thing that differs between two calls.
    auto render = [&](const std::vector<int>& blocks) {
        ModuleRig rig(id);
        rig.SetSignal(&CleanSignal, true);
        rig.Start(static_cast<size_t>(total));
        rig.Run(total, blocks, &SendMidiScript);
        std::vector<std::vector<float>> out;
        for (int o = 0; o < rig.AudioOutputs(); ++o) out.push_back(rig.Output(o));
        return out;
    };
    const auto reference = render({ModuleRig::kDeclaredBlock});
    // Single samples, an odd size, a power of two and an uneven mix, so block edges fall at many
    // different places relative to the engine's own blocks and the MIDI times.
    for (const std::vector<int>& blocks :
         {std::vector<int>{1}, std::vector<int>{7}, std::vector<int>{64}, std::vector<int>{333, 1, 512, 29, 100}}) {
        const auto other = render(blocks);
        ASSERT_EQ(other.size(), reference.size());
        for (size_t o = 0; o < reference.size(); ++o) {
            ASSERT_EQ(other[o].size(), reference[o].size());
            for (size_t i = 0; i < reference[o].size(); ++i) {
                // The match is exact, with no tolerance. NaN never equals itself, so two NaNs at
                // the same place are accepted explicitly; whether a module may give NaN at all is
                // for the other tests to judge.
                const bool same =
                    other[o][i] == reference[o][i] || (std::isnan(other[o][i]) && std::isnan(reference[o][i]));
                if (!same) {
                    ADD_FAILURE() << id.ToUtf8() << " output " << o << " differs at sample " << i
                                  << " with host blocks " << testing::PrintToString(blocks);
                    // Leaves only the sample loop: one report for each output is enough, and the
                    // other outputs and block sizes are still compared.
                    break;
                }
            }
        }
    }
}

TEST_P(ModuleConformance, SleepsOnceItsInputsAreStatic)
{
    const CString id = GetParam();
    if (!Applies(id, SLEEPS)) GTEST_SKIP() << "exempt";
    ModuleRig rig(id);
    // A constant 0.3 (3 V) on every input. No MIDI script is passed to Run, since a note or
    // controller could wake the module again.
    rig.SetSignal([](int, uint32_t) { return 0.3f; }, false);
    // Twenty blocks are all the time a module gets to settle. One that waits longer before it
    // sleeps needs a row in the table, as "Volt Meter" has.
    const int total = 20 * ModuleRig::kDeclaredBlock;
    rig.Start(static_cast<size_t>(total));
    rig.Run(total, {ModuleRig::kDeclaredBlock});
    EXPECT_TRUE(rig.Sleeping()) << id.ToUtf8();
}

// A value of the pin's type for an event in the real-time check.
void QueueValue(UPlug* plug, uint32_t time, int k)
{
    ug_base* m = plug->owner;
    switch (plug->datatype) {
    case DT_ENUM:
    case DT_BOOL: {
        const int16_t v = static_cast<int16_t>(k % 2);
        // An enum is sent as 2 bytes and a bool as 1. The value is 0 or 1, and on a little-endian
        // machine the first byte of v holds it, so one variable serves both.
        m->QueuePinEvent(time, plug->index, plug->datatype, &v, plug->datatype == DT_BOOL ? 1 : 2);
        break;
    }
    case DT_TEXT: {
        static const char16_t kText[] = u"a text longer than four bytes";
        // The size is in bytes and leaves out the terminator: 29 characters make 58 bytes.
        m->QueuePinEvent(time, plug->index, DT_TEXT, kText, static_cast<int>(sizeof kText - 2));
        break;
    }
    case DT_BLOB: {
        static const uint8_t kBlob[100] = {1, 2, 3};
        m->QueuePinEvent(time, plug->index, DT_BLOB, kBlob, static_cast<int>(sizeof kBlob));
        break;
    }
    case DT_DOUBLE: {
        // Keeps growing with k, while the float below wraps after 100 steps and stays between 0
        // and 0.99.
        const double v = 0.01 * k;
        m->QueuePinEvent(time, plug->index, DT_DOUBLE, &v, 8);
        break;
    }
    case DT_FLOAT: {
        const float v = 0.01f * static_cast<float>(k % 100);
        m->QueuePinEvent(time, plug->index, DT_FLOAT, &v, 4);
        break;
    }
    case DT_INT: {
        const int32_t v = k % 7;
        m->QueuePinEvent(time, plug->index, DT_INT, &v, 4);
        break;
    }
    // Pins of other types get no event.
    default:
        break;
    }
}

TEST_P(ModuleConformance, NeitherAllocatesNorLocksInTheSteadyState)
{
    const CString id = GetParam();
    if (!Applies(id, REAL_TIME)) GTEST_SKIP() << "exempt";
    // Without a working counter the totals would mean nothing, so the test is skipped instead of
    // passing.
    if (!vn::testkit::CanCountAllocations()) GTEST_SKIP() << "the sanitizers own the allocator";
    ModuleRig rig(id);
    rig.SetSignal(&CleanSignal, true);
    constexpr int kBlock = 256;
    // The first 100 blocks (25600 samples, about 0.6 s) may allocate, for instance when a buffer
    // first grows. Only the 400 blocks after them are counted.
    constexpr int kWarmUp = 100, kCounted = 400;
    // Start is given the length of both runs, 128000 samples, because the counted run continues
    // the warm-up on the same rig.
    rig.Start(static_cast<size_t>((kWarmUp + kCounted) * kBlock));
    // Captured by reference, so keys and values carry on from the warm-up into the counted run
    // instead of starting over.
    int k = 0;
    // Every block: MIDI, and a new value on every value input.
    const ModuleRig::MidiScript script = [&](const midi_output& out, uint32_t start, int frames) {
        const uint32_t key = 48 + static_cast<uint32_t>(k % 12);
        // The key goes into the second byte: key 48 (0x30) makes 0x00603090, a note-on with
        // velocity 0x60. The note-off follows half a block later, so no key stays down from one
        // block to the next.
        out.SendShortMsg(start, 0x00600090u | key << 8);
        out.SendShortMsg(start + static_cast<uint32_t>(frames / 2), 0x00000080u | key << 8);
        out.SendShortMsg(start + 1, 0x000001B0u | static_cast<uint32_t>(k % 128) << 16);
        // The event moves one sample later with each call and wraps at the block's length, so new
        // values arrive at varying offsets and split the processing in different places.
        for (UPlug* plug : rig.ValueInputs()) QueueValue(plug, start + static_cast<uint32_t>(k % frames), k);
        ++k;
    };
    const std::vector<int> blocks{kBlock};
    rig.Run(kWarmUp * kBlock, blocks, script);
    long allocations = 0, locks = 0;
    {
        // The script runs inside this scope as well, so it must not allocate or lock either; that
        // is why `blocks` and `script` are built beforehand. The totals are copied out before the
        // scope ends, which keeps the test framework's own allocations out of the count.
        vn::testkit::CountingScope counting;
        rig.Run(kCounted * kBlock, blocks, script);
        allocations = counting.Allocations();
        locks = counting.Locks();
    }
    EXPECT_EQ(allocations, 0) << id.ToUtf8();
    EXPECT_EQ(locks, 0) << id.ToUtf8();
}

std::string TypeName(const testing::TestParamInfo<CString>& info)
{
    std::string name;
    // Test names may hold only letters, digits and underscores, so "1 KHz Tone" becomes
    // "1_KHz_Tone". The cast is needed because isalnum is undefined for negative chars, which
    // UTF-8 bytes can be. Two ids that differ only in punctuation would get the same name, which
    // the framework rejects.
    for (char c : info.param.ToUtf8()) name.push_back(std::isalnum(static_cast<unsigned char>(c)) ? c : '_');
    return name;
}

// The built-in types and those of the module libraries the build makes.
std::vector<CString> EveryProcessingType()
{
    // Registration has to come before the listing, or the libraries' types would be left out. Both
    // the suite and the table test call this function, so it must stand being repeated.
    vn::testkit::RegisterBuiltModuleLibraries();
    return ModuleRig::ProcessingTypes();
}

// Runs each test of the suite once for each type, so a newly registered type is covered without an
// edit here.
INSTANTIATE_TEST_SUITE_P(EveryModule, ModuleConformance, testing::ValuesIn(EveryProcessingType()), TypeName);

TEST(ModuleConformanceTable, EveryExemptionNamesARegisteredModuleAndAReason)
{
    const std::vector<CString> types = EveryProcessingType();
    for (const Exemption& e : kExemptions) {
        // A row whose id matches no type would exempt nothing and go unnoticed, for example after
        // a module is renamed.
        EXPECT_NE(std::find(types.begin(), types.end(), CString(e.id)), types.end()) << CString(e.id).ToUtf8();
        // A reason needs more than 20 characters, so a bare word such as "exempt" does not pass.
        EXPECT_GT(std::string(e.reason).size(), 20u);
    }
}

}  // namespace
