// The built plug-in vn_vst.so with its default project, the synth: what a
// host sees, rendering independent of host blocks, programs and automation
// heard at their samples; loading and unloading the library.
#include <gtest/gtest.h>

#include <malloc.h>

#include <atomic>
#include <thread>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/Sanitizers.h"
#include "platform/vst2/AEffect.h"
#include "platform/vst2/Opcodes.h"
#include "testkit/ToolProcess.h"
#include "testkit/WavFile.h"

using namespace tooltest;

namespace {

// Runs the synth library in two ways. The SynthHost tests start the host program as a separate
// process, have it write a WAV file into a scratch directory and compare the samples read back,
// either exactly or by loudness. The VnVstLibrary tests load the library into the test process
// itself, call its entry points directly and check that threads and heap memory return to where
// they were. MidiFile builds small scores in memory so that an event falls on a known frame.
std::string Plugin()
{
    return BuildPath("vn_vst.so");
}

std::string DemoPhrase()
{
    return std::string(VN_SOURCE_DIR) + "/deliverables/demo/phrase.mid";
}

// A one-track Standard MIDI File at 120 bpm, 480 ticks a quarter note (one
// second is 960 ticks): each event is its tick and its bytes.
std::vector<uint8_t> MidiFile(const std::vector<std::pair<uint32_t, std::vector<uint8_t>>>& events)
{
    std::vector<uint8_t> track;
    // Writes a MIDI variable-length number: seven bits a byte, highest group first, bit 7 set on
    // all but the last. The groups are split off lowest first, so they are buffered and sent
    // backwards. 960 splits into 0x40 and 7 and goes out as 87 40. Five bytes hold any 32-bit
    // value.
    auto var_len = [&track](uint32_t v) {
        uint8_t bytes[5];
        int n = 0;
        // The body runs once even for zero, because a delta of 0 still takes one byte, 00.
        do {
            bytes[n++] = static_cast<uint8_t>(v & 0x7F);
            v >>= 7;
        } while (v);
        while (n-- > 0) track.push_back(static_cast<uint8_t>(bytes[n] | (n ? 0x80 : 0)));
    };
    uint32_t now = 0;
    for (const auto& [tick, bytes] : events) {
        // Events carry the distance from the one before, so the list must be in ascending tick
        // order; a smaller tick would wrap round to a huge unsigned delta.
        var_len(tick - now);
        track.insert(track.end(), bytes.begin(), bytes.end());
        now = tick;
    }
    var_len(0);
    track.insert(track.end(), {0xFF, 0x2F, 0x00});
    // Format 0, one track, and 0x01E0 = 480 ticks a quarter note. No tempo event is written, so
    // the standard's default of 120 bpm holds.
    std::vector<uint8_t> file{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0, 'M', 'T', 'r', 'k'};
    // Taken after the end-of-track event is appended, since the chunk length must cover it; the
    // loop below stores it big-endian.
    const auto size = static_cast<uint32_t>(track.size());
    for (int shift = 24; shift >= 0; shift -= 8) file.push_back(static_cast<uint8_t>(size >> shift));
    file.insert(file.end(), track.begin(), track.end());
    return file;
}

class SynthHost : public ::testing::Test {
protected:
    ProcessResult Host(std::vector<std::string> args) { return tooltest::Run(Vnhost(), args); }
    // Each call overwrites the same out.wav, but the samples are returned in memory, so a test can
    // hold several renders and compare them. A failed run is recorded without stopping the test,
    // and the host's result stays in `last`.
    Wav Render(std::vector<std::string> extra)
    {
        std::vector<std::string> args{"render", Plugin(), "--out", dir / "out.wav"};
        args.insert(args.end(), extra.begin(), extra.end());
        last = Host(args);
        EXPECT_EQ(last.exitCode, 0) << last.err;
        Wav out;
        EXPECT_TRUE(ReadWav(dir / "out.wav", out));
        return out;
    }
    ScratchDir dir;
    ProcessResult last;
};

// The first frame at which the two renders differ; their length when none.
size_t FirstDifference(const Wav& a, const Wav& b)
{
    // Only the frames both renders have are compared, so a render that is merely cut short counts
    // as equal. Callers that want full equality check the lengths first.
    const size_t frames = std::min(a.Frames(), b.Frames());
    for (size_t f = 0; f < frames; ++f)
        for (int c = 0; c < a.channels; ++c)
            if (a.At(f, c) != b.At(f, c)) return f;
    return frames;
}

// Root mean square of the first channel over frames [from, to), or of the difference from `minus`
// when one is given. The range must not be empty and must lie inside both renders.
double Rms(const Wav& a, const Wav* minus, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t f = from; f < to; ++f) {
        const double d = a.At(f, 0) - (minus ? minus->At(f, 0) : 0.0f);
        sum += d * d;
    }
    return std::sqrt(sum / static_cast<double>(to - from));
}

}  // namespace

TEST_F(SynthHost, InfoShowsTheSynthItsParametersAndPrograms)
{
    const ProcessResult r = Host({"info", Plugin()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Each text is looked for anywhere in the output, so neither order nor further lines matter,
    // and every missing one is reported.
    for (const char* line : {"uniqueID: 1450070905 'VnSy'",
                             "numInputs: 0",
                             "numOutputs: 2",
                             "numParams: 7",
                             "numPrograms: 8",
                             "IsSynth",
                             "effectName: \"VN Synth\"",
                             "canDo receiveVstMidiEvent: 1",
                             "parameter 0: name=\"Attack\"",
                             "parameter 1: name=\"Cutoff\" value=0.7 display=\"7.00\"",
                             "parameter 2: name=\"Decay\"",
                             "parameter 3: name=\"Level\"",
                             "parameter 4: name=\"Release\"",
                             "parameter 5: name=\"Resonance\"",
                             "parameter 6: name=\"Sustain\"",
                             "program 0: \"Saw Lead\"",
                             "program 1: \"Pluck\"",
                             "program 2: \"Warm Pad\"",
                             "program 3: \"Deep Bass\"",
                             "program 7: \"Organ\""})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
}

// The engine's result does not depend on how the host cuts its blocks: voices
// start at their notes' samples and program changes at theirs.
TEST_F(SynthHost, TheDemoPhraseSoundsTheSameAtEveryHostBlockSize)
{
    const Wav reference = Render({"--midi", DemoPhrase(), "--block", "512"});
    ASSERT_EQ(reference.channels, 2);
    ASSERT_GT(reference.Frames(), 19u * 44100u);
    float peak = 0.0f;
    for (float x : reference.samples) {
        // Checked before the peak is taken: std::max(peak, NaN) keeps the old peak, so a NaN would
        // otherwise go unnoticed.
        ASSERT_TRUE(std::isfinite(x));
        peak = std::max(peak, std::fabs(x));
    }
    EXPECT_GT(peak, 0.1f);
    EXPECT_LT(peak, 1.0f);
    for (const std::vector<std::string> blocks :
         {std::vector<std::string>{"--block", "1"}, {"--block", "64"}, {"--block", "random:700", "--seed", "3"}}) {
        std::vector<std::string> options{"--midi", DemoPhrase()};
        options.insert(options.end(), blocks.begin(), blocks.end());
        const Wav other = Render(options);
        // Needed before the comparison below, which looks no further than the shorter render.
        ASSERT_EQ(other.Frames(), reference.Frames()) << blocks[1];
        EXPECT_EQ(FirstDifference(reference, other), reference.Frames()) << blocks[1];
    }
}

TEST_F(SynthHost, AProgramChangeInTheMiddleOfANoteIsHeardFromItsSample)
{
    const std::vector<uint8_t> note_on{0x90, 45, 100}, note_off{0x80, 45, 0};
    WriteBytes(dir / "plain.mid", MidiFile({{0, note_on}, {1920, note_off}}));
    // "Organ" from one second on.
    WriteBytes(dir / "change.mid", MidiFile({{0, note_on}, {960, {0xC0, 7}}, {1920, note_off}}));
    const Wav plain = Render({"--midi", dir / "plain.mid", "--block", "300", "--length", "2.5"});
    const Wav changed = Render({"--midi", dir / "change.mid", "--block", "300", "--length", "2.5"});
    // Tick 960 is one second, frame 44100. The loudness window further down runs from 50 ms to 500
    // ms after it, well before the note ends at two seconds.
    const size_t at = 44100;
    // Equality proves both halves: nothing differs before the change, and the very first frame
    // after it does.
    EXPECT_EQ(FirstDifference(plain, changed), at);
    // The new program's values glide in over a few milliseconds, then it
    // sounds plainly different.
    EXPECT_GT(Rms(changed, &plain, at + 2205, at + 22050), 0.5 * Rms(plain, nullptr, at + 2205, at + 22050));
}

TEST_F(SynthHost, CutoffAutomationIsHeardAtItsSample)
{
    // Key 45 from 0 s for 2 s. The automation at 1 s is frame 44100 = 147 * 300, the start of a
    // host block.
    const std::vector<std::string> note{"--note", "45,0,2", "--length", "2.5", "--block", "300"};
    const Wav plain = Render(note);
    std::vector<std::string> automated = note;
    automated.insert(automated.end(), {"--param", "Cutoff=0.2@1"});
    const Wav darker = Render(automated);
    const size_t first = FirstDifference(plain, darker);
    EXPECT_GE(first, 44100u);
    // Two frames of leeway for the new cutoff to show in the output. Were the automation ignored,
    // FirstDifference would return the whole length and fail here.
    EXPECT_LE(first, 44100u + 2u);
    // A low-passed saw at a far lower cutoff is far quieter.
    EXPECT_LT(Rms(darker, nullptr, 44100 + 4410, 88200), 0.5 * Rms(plain, nullptr, 44100 + 4410, 88200));
}

TEST(VnVstLibrary, LoadsMakesAnInstanceAndUnloadsCleanly)
{
    // Linux keeps one directory entry per thread of the process here, so counting entries counts
    // threads.
    const auto threads = [] {
        return std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                             std::filesystem::directory_iterator{});
    };
    const auto before = threads();
    void* lib = dlopen(Plugin().c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    using Entry = AEffect* (*)(audioMasterCallback);
    auto entry = reinterpret_cast<Entry>(dlsym(lib, "VSTPluginMain"));
    auto main_entry = reinterpret_cast<Entry>(dlsym(lib, "main"));
    ASSERT_TRUE(entry && main_entry);
    // Only the entries are exported.
    EXPECT_EQ(dlsym(lib, "_ZN5VnVstC1EPFlP7AEffectillPvfERb"), nullptr);
    audioMasterCallback host = [](AEffect*, int32_t opcode, intptr_t, intptr_t, void*, float) -> intptr_t {
        return opcode == audioMasterVersion ? 2400 : 0;
    };
    // Both exported names must give a working instance. The calls follow a host's order: open,
    // switch on, process, switch off, close; the effect is not touched after effClose.
    for (Entry e : {entry, main_entry}) {
        AEffect* effect = e(host);
        ASSERT_NE(effect, nullptr);
        effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0.0f);
        effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
        float a[64] = {}, b[64] = {};
        float* io[2] = {a, b};
        effect->processReplacing(effect, io, io, 64);
        effect->dispatcher(effect, effMainsChanged, 0, 0, nullptr, 0.0f);
        effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
    }
    // Counted before dlclose as well, because a thread still running the library's code would
    // crash once that code is unmapped.
    EXPECT_EQ(threads(), before);
    EXPECT_EQ(dlclose(lib), 0);
    EXPECT_EQ(threads(), before);
}

// Hosts load and unload plug-ins over and over, often from threads that end:
// each cycle must give back what it took.
TEST(VnVstLibrary, LoadingAndUnloadingFromThreadsThatEndLeavesNoMemoryBehind)
{
#if VN_ADDRESS_SANITIZER || VN_THREAD_SANITIZER
    GTEST_SKIP() << "the sanitizers keep their own books on freed memory";
#endif
    const std::string path = Plugin();
    // Counts the instances really made. A cycle that fails to load returns early and keeps no
    // memory, so the memory check alone would pass without testing anything.
    std::atomic<int> instances{0};
    auto cycle = [&path, &instances] {
        // Loading, use and unloading all happen on a fresh thread, joined before the next cycle
        // starts, so cycles never overlap and the thread's own storage is gone when memory is
        // measured.
        std::thread t([&path, &instances] {
            void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (!lib) return;
            using Entry = AEffect* (*)(audioMasterCallback);
            auto entry = reinterpret_cast<Entry>(dlsym(lib, "VSTPluginMain"));
            audioMasterCallback host = [](AEffect*, int32_t opcode, intptr_t, intptr_t, void*, float) -> intptr_t {
                return opcode == audioMasterVersion ? 2400 : 0;
            };
            if (AEffect* effect = entry ? entry(host) : nullptr) {
                ++instances;
                effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0.0f);
                effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
                float a[64] = {}, b[64] = {};
                float* io[2] = {a, b};
                effect->processReplacing(effect, io, io, 64);
                effect->dispatcher(effect, effMainsChanged, 0, 0, nullptr, 0.0f);
                effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
            }
            dlclose(lib);
        });
        t.join();
    };
    // Every thread allocates from the one arena that mallinfo2 counts.
    mallopt(M_ARENA_MAX, 1);
    for (int i = 0; i < 10; ++i) cycle();  // the process's own first-use allocations
    const size_t before = mallinfo2().uordblks;
    constexpr int kCycles = 50;
    for (int i = 0; i < kCycles; ++i) cycle();
    const size_t after = mallinfo2().uordblks;
    // Signed, because the heap may also have shrunk and an unsigned difference would wrap. The
    // division drops the remainder: 3199 bytes over 50 cycles gives 63 and passes, 3200 gives 64
    // and fails.
    const long per_cycle = (static_cast<long>(after) - static_cast<long>(before)) / kCycles;
    EXPECT_EQ(instances.load(), 10 + kCycles);
    EXPECT_LT(per_cycle, 64) << "bytes kept per load and unload";
}
