// The host side: loading plug-in libraries, their exports, host callbacks
// and processing with events and time information.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/vst2/Vst2.h"
#include "platform/vst2/VstBasicHost.h"
#include "platform/vst2/VstEventList.h"
#include "platform/vst2/VstPluginLibrary.h"
#include "testkit/ToolProcess.h"

namespace {

using tooltest::TestPlugin;

// This synth comes from a separately installed package; the test that uses it is skipped where the
// file is missing.
const std::string kKars = "/usr/lib/vst/Kars-vst.so";

TEST(VstPluginLibrary, LoadsOurPluginAndAnswersItsCalls)
{
    // Declared before the library so that it is destroyed after it, and the plug-in still has a
    // host while it is being unloaded.
    VstBasicHost host;
    VstPluginLibrary lib;
    ASSERT_EQ(lib.Load(TestPlugin("vn_test_gain"), host), VstLoadStatus::Loaded) << lib.ErrorText();
    EXPECT_EQ(lib.EntryName(), "VSTPluginMain");
    EXPECT_EQ(lib.Effect()->resvd1, reinterpret_cast<intptr_t>(&lib));
    lib.Dispatch(effOpen);
    EXPECT_EQ(lib.GetText(effGetEffectName), "Test Gain");
    EXPECT_EQ(lib.GetText(effGetParamName, 0), "Gain");
    EXPECT_EQ(lib.GetText(effGetParamLabel, 0), "dB");
    // The parameter maps to a gain of twice its value: 0.5 is a factor of 1 and so 0 dB, 0.25 a
    // factor of 0.5 or -6.02 dB, and 1.0 a factor of 2 or 6.02 dB.
    const struct {
        float value;
        const char* display;
    } displays[] = {{0.5f, "0.00"}, {0.25f, "-6.02"}, {1.0f, "6.02"}, {0.0f, "-oo"}};
    for (const auto& d : displays) {
        lib.SetParameter(0, d.value);
        EXPECT_EQ(lib.GetParameter(0), d.value);
        EXPECT_EQ(lib.GetText(effGetParamDisplay, 0), d.display);
    }
    // Reads the name of a program by index without making it the current one.
    EXPECT_EQ(lib.GetText(effGetProgramNameIndexed, 2, -1), "Mute");
    lib.Dispatch(effSetProgram, 0, 1);
    EXPECT_EQ(lib.GetText(effGetProgramName), "Quiet");
    // A writable array, because the text is passed through a non-const pointer.
    char name[] = "Renamed program with a long name";
    lib.Dispatch(effSetProgramName, 0, 0, name);
    EXPECT_EQ(lib.GetText(effGetProgramName), "Renamed program with a ");  // 23 bytes and the terminator
    EXPECT_EQ(lib.Dispatch(effCanDo, 0, 0, const_cast<char*>("plugAsChannelInsert")), 1);
    EXPECT_FALSE(host.WantsIdle());
    // Switching the plug-in on makes it ask the host for idle calls, which the host merely notes;
    // delivering effIdle is left to the caller.
    lib.Dispatch(effMainsChanged, 0, 1);
    EXPECT_TRUE(host.WantsIdle());
    EXPECT_EQ(lib.Dispatch(effIdle), 1);
    lib.Dispatch(effMainsChanged, 0, 0);

    // Out-of-range calls are harmless.
    EXPECT_EQ(lib.GetParameter(5), 0.0f);
    lib.SetParameter(-1, 0.5f);
    EXPECT_EQ(lib.GetText(effGetParamName, 9), "");

    // The bank chunk carries every program and the current one.
    const std::vector<uint8_t> bank = lib.GetChunk(false);
    ASSERT_FALSE(bank.empty());
    // Moves away from the saved program first, so that finding program 1 again proves the chunk
    // restored it.
    lib.Dispatch(effSetProgram, 0, 2);
    EXPECT_EQ(lib.SetChunk(bank, false), 1);
    EXPECT_EQ(lib.Dispatch(effGetProgram), 1);
    EXPECT_EQ(lib.GetText(effGetProgramName), "Renamed program with a ");
    // Data too short to be a bank is refused with 0, and so is an empty chunk.
    EXPECT_EQ(lib.SetChunk({1, 2, 3}, false), 0);
    EXPECT_EQ(lib.SetChunk({}, true), 0);
    // After unloading, calls return 0 instead of reaching into a record that no longer exists.
    lib.Unload();
    EXPECT_FALSE(lib.IsLoaded());
    EXPECT_EQ(lib.Dispatch(effGetProgram), 0);
}

TEST(VstPluginLibrary, BothEntriesAreExported)
{
    // Opens the file directly, not through VstPluginLibrary, so that each export is tested by
    // itself. RTLD_LOCAL keeps its symbols, "main" among them, from being used to resolve those of
    // other libraries.
    void* handle = dlopen(TestPlugin("vn_test_gain").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    auto host = [](AEffect*, int32_t opcode, intptr_t, intptr_t, void*, float) -> intptr_t {
        return opcode == audioMasterVersion ? 2400 : 0;
    };
    for (const char* name : {"VSTPluginMain", "main"}) {
        SCOPED_TRACE(name);
        using Entry = AEffect* (*)(audioMasterCallback);
        // Looking the name up through the handle finds the plug-in's "main", not the one of the
        // test program.
        auto entry = reinterpret_cast<Entry>(dlsym(handle, name));
        ASSERT_NE(entry, nullptr);
        AEffect* e = entry(host);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->magic, kEffectMagic);
        EXPECT_EQ(e->uniqueID, VstFourCC('V', 'n', 'T', 'g'));
        // Each entry call that succeeds makes a new plug-in, so each one is closed before the next
        // pass.
        EXPECT_EQ(e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f), 1);
        // No plug-in for a host that answers 0 to the version request.
        EXPECT_EQ(entry([](AEffect*, int32_t, intptr_t, intptr_t, void*, float) -> intptr_t { return 0; }), nullptr);
        EXPECT_EQ(entry(nullptr), nullptr);
    }
    // Only now may the library go, since the dispatcher and the entries are code inside it.
    dlclose(handle);
}

TEST(VstPluginLibrary, FailuresSayWhy)
{
    // A file that exists but is no shared library, to set this case apart from a missing file.
    const std::string notALibrary = tooltest::BuildPath("CMakeCache.txt");
    // The cases run from a file that cannot be opened to a record with wrong contents. In the
    // magic case only the last byte differs: 'VstP' is 0x56737450, and the plug-in gives 0x58
    // where 'P' is 0x50.
    const struct {
        std::string path;
        VstLoadStatus status;
        const char* text;
    } cases[] = {
        {TestPlugin("does_not_exist"), VstLoadStatus::CannotOpen, "cannot load the library"},
        {notALibrary, VstLoadStatus::CannotOpen, "cannot load the library"},
        {"vn_test_gain.so", VstLoadStatus::CannotOpen, "cannot load the library vn_test_gain.so"},
        {TestPlugin("vn_test_noentry"), VstLoadStatus::NoEntry,
         "has no VST 2 entry point (neither VSTPluginMain nor main is exported)"},
        {TestPlugin("vn_test_badmagic"), VstLoadStatus::BadMagic,
         "is not a VST 2 plug-in: its record starts with 0x56737458, not 'VstP'"},
        {TestPlugin("vn_test_badcounts"), VstLoadStatus::BadRecord, "implausible counts"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // A fresh host and library for each case, so no error text or state carries over.
        VstBasicHost host;
        VstPluginLibrary lib;
        EXPECT_EQ(lib.Load(c.path, host), c.status);
        EXPECT_NE(lib.ErrorText().find(c.text), std::string::npos) << lib.ErrorText();
        // The message has to name the file as well as the reason.
        EXPECT_NE(lib.ErrorText().find(c.path), std::string::npos) << lib.ErrorText();
        EXPECT_FALSE(lib.IsLoaded());
        EXPECT_EQ(lib.Effect(), nullptr);
    }
}

TEST(VstPluginLibrary, ImplausibleRecordIsClosedAndDropped)
{
    // Keep the library loaded across the test so that its counter survives.
    void* keep = dlopen(TestPlugin("vn_test_badcounts").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(keep, nullptr);
    auto closes = reinterpret_cast<int (*)()>(dlsym(keep, "vn_test_bad_counts_closes"));
    ASSERT_NE(closes, nullptr);
    // The counter belongs to the library and may not start at zero, so only the difference is
    // checked.
    const int before = closes();
    VstBasicHost host;
    VstPluginLibrary lib;
    EXPECT_EQ(lib.Load(TestPlugin("vn_test_badcounts"), host), VstLoadStatus::BadRecord);
    // The rejected plug-in had already been created, so it is closed exactly once before the load
    // reports failure.
    EXPECT_EQ(closes(), before + 1);
    EXPECT_FALSE(lib.IsLoaded());
    EXPECT_EQ(lib.Dispatch(effGetProgram), 0);
    dlclose(keep);
}

TEST(VstPluginLibrary, AFailedLoadKeepsNothingAndTheNextLoadWorks)
{
    VstBasicHost host;
    VstPluginLibrary lib;
    ASSERT_EQ(lib.Load(TestPlugin("vn_test_gain"), host), VstLoadStatus::Loaded);
    // Loading over a loaded plug-in gives up the old one even when the new one fails, so the
    // library ends up empty and not back at the first plug-in.
    EXPECT_EQ(lib.Load(TestPlugin("vn_test_badmagic"), host), VstLoadStatus::BadMagic);
    EXPECT_FALSE(lib.IsLoaded());
    EXPECT_TRUE(lib.Path().empty());
    EXPECT_EQ(lib.Load(TestPlugin("vn_test_gain"), host), VstLoadStatus::Loaded);
    EXPECT_EQ(lib.Path(), TestPlugin("vn_test_gain"));
}

TEST(VstEventList, HoldsMidiAndSysexUntilFull)
{
    // Room for three events: the fourth is refused and the three before it stay untouched.
    VstEventList list(3);
    const uint8_t on[] = {0x90, 60, 100};
    // A real-time message of a single byte; the data bytes it lacks must read as zero in the
    // event.
    const uint8_t clock[] = {0xF8};
    const uint8_t dump[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    EXPECT_TRUE(list.AddMidi(5, on, 3));
    EXPECT_TRUE(list.AddMidi(6, clock, 1));
    EXPECT_TRUE(list.AddSysex(7, dump, sizeof dump));
    EXPECT_FALSE(list.AddMidi(8, on, 3));
    VstEvents* e = list.Events();
    ASSERT_EQ(e->numEvents, 3);
    // The slots point to a common event header, and the type field tells which structure is really
    // there.
    const auto* m = reinterpret_cast<const VstMidiEvent*>(e->events[0]);
    EXPECT_EQ(m->type, kVstMidiType);
    EXPECT_EQ(m->deltaFrames, 5);
    EXPECT_EQ(static_cast<uint8_t>(m->midiData[0]), 0x90);
    EXPECT_EQ(m->midiData[2], 100);
    const auto* rt = reinterpret_cast<const VstMidiEvent*>(e->events[1]);
    EXPECT_EQ(static_cast<uint8_t>(rt->midiData[0]), 0xF8);
    EXPECT_EQ(rt->midiData[1], 0);
    // VstEvents declares only two slots although a list may carry more, so the third is read
    // through a plain pointer.
    VstEvent* const* slots = e->events;
    const auto* s = reinterpret_cast<const VstMidiSysexEvent*>(slots[2]);
    EXPECT_EQ(s->type, kVstSysExType);
    ASSERT_EQ(s->dumpBytes, 6);
    EXPECT_EQ(std::vector<uint8_t>(s->sysexDump, s->sysexDump + 6), std::vector<uint8_t>(dump, dump + 6));
    // Clearing makes the full list usable again at its original capacity.
    list.Clear();
    EXPECT_EQ(list.Events()->numEvents, 0);
    EXPECT_TRUE(list.AddMidi(0, on, 3));
}

TEST(VstBasicHost, AnswersTimeForTheWantedFields)
{
    VstBasicHost host;
    host.SetSampleRate(48000.0);
    host.SetTempo(90.0);
    host.SetPosition(96000);  // 2 s = 3 quarter notes at 90 bpm
    // The value is a mask of the wanted fields, and the answer is a pointer passed as an integer.
    auto* t = reinterpret_cast<VstTimeInfo*>(host.OnPluginCall(
        nullptr, audioMasterGetTime, 0, kVstPpqPosValid | kVstTempoValid | kVstBarsValid, nullptr, 0));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->samplePos, 96000.0);
    EXPECT_EQ(t->sampleRate, 48000.0);
    EXPECT_DOUBLE_EQ(t->ppqPos, 3.0);
    EXPECT_EQ(t->tempo, 90.0);
    // Three quarter notes into 4/4 time is still the first bar, which starts at 0.
    EXPECT_EQ(t->barStartPos, 0.0);
    EXPECT_EQ(t->timeSigNumerator, 4);
    EXPECT_NE(t->flags & kVstTransportPlaying, 0);
    EXPECT_NE(t->flags & kVstPpqPosValid, 0);
    // Nanoseconds were not asked for, so their flag must stay clear.
    EXPECT_EQ(t->flags & kVstNanosValid, 0);
    EXPECT_EQ(host.OnPluginCall(nullptr, audioMasterVersion, 0, 0, nullptr, 0), 2400);
    char text[64];
    host.OnPluginCall(nullptr, audioMasterGetProductString, 0, 0, text, 0);
    EXPECT_STREQ(text, "vnhost");
    EXPECT_EQ(host.OnPluginCall(nullptr, audioMasterCanDo, 0, 0, const_cast<char*>("sendVstTimeInfo"), 0), 1);
    EXPECT_EQ(host.OnPluginCall(nullptr, audioMasterCanDo, 0, 0, const_cast<char*>("openFileSelector"), 0), 0);
    EXPECT_EQ(host.OnPluginCall(nullptr, audioMasterCanDo, 0, 0, nullptr, 0), 0);
}

TEST(VstBasicHost, RecordsEveryEventOfALargeCallInOrder)
{
    // Twice the events a plug-in of ours sends in one block at most, with a
    // dump among them.
    constexpr int kEvents = 16384;
    // One slot more than the notes, for the dump at the end.
    VstEventList list(kEvents + 1);
    for (int i = 0; i < kEvents; ++i) {
        // The channel and note follow the index, and the velocity goes up by one every 128 events.
        // It runs from 1 to 127 and never reaches 0, which would mean a note off. The bytes repeat
        // only after 127 * 128 = 16256 events, so a lost or swapped event shows. Event 200 has
        // channel 8, note 72 and velocity 2.
        const uint8_t note[] = {static_cast<uint8_t>(0x90 | (i % 16)), static_cast<uint8_t>(i % 128),
                                static_cast<uint8_t>(1 + i / 128 % 127)};
        ASSERT_TRUE(list.AddMidi(i % 64, note, sizeof note));
    }
    const uint8_t dump[] = {0xF0, 0x7D, 0x01, 0xF7};
    ASSERT_TRUE(list.AddSysex(5, dump, sizeof dump));
    VstBasicHost host;
    // The log holds absolute frames: the block position plus the offset of the event, here 1000 to
    // 1063 for the notes.
    host.SetPosition(1000);
    EXPECT_EQ(host.OnPluginCall(nullptr, audioMasterProcessEvents, 0, 0, list.Events(), 0), 1);
    const auto& log = host.MidiLog();
    ASSERT_EQ(log.size(), static_cast<size_t>(kEvents + 1));
    for (int i = 0; i < kEvents; ++i) {
        const auto& e = log[static_cast<size_t>(i)];
        ASSERT_EQ(e.frame, 1000 + i % 64) << i;
        ASSERT_EQ(e.bytes, (std::vector<uint8_t>{static_cast<uint8_t>(0x90 | (i % 16)), static_cast<uint8_t>(i % 128),
                                                 static_cast<uint8_t>(1 + i / 128 % 127)}))
            << i;
    }
    EXPECT_EQ(log.back().frame, 1005);
    EXPECT_EQ(log.back().bytes, std::vector<uint8_t>(std::begin(dump), std::end(dump)));
    EXPECT_EQ(host.LostMidi(), 0);
}

// A plug-in that asks for time information and sends MIDI back, through
// our base classes, hosted by our own host side in-process.
class Echo : public AudioEffectX {
public:
    explicit Echo(audioMasterCallback host) : AudioEffectX(host, 1, 0)
    {
        // Without inputs, processReplacing may be given a null input array.
        setNumInputs(0);
        setNumOutputs(1);
        canProcessReplacing();
        isSynth();
    }
    int32_t processEvents(VstEvents* events) override
    {
        // Only the count is kept for the next block, and the first event is copied, so nothing
        // points into the host's list afterwards. The cast requires that event to be a MIDI event.
        pending = events->numEvents;
        if (pending > 0) first = *reinterpret_cast<VstMidiEvent*>(events->events[0]);
        return 1;
    }
    void processReplacing(float**, float** out, int32_t frames) override
    {
        VstTimeInfo* t = getTimeInfo(kVstTempoValid);
        // -1 marks a host that gave no time information.
        samplePos = t != nullptr ? t->samplePos : -1.0;
        // Each sample carries the number of waiting events, so the audio itself shows that they
        // arrived before the block.
        for (int32_t i = 0; i < frames; ++i) out[0][i] = static_cast<float>(pending);
        if (pending > 0) {
            sendVstEventsToHost(reinterpret_cast<VstEvents*>(&block));
            // Cleared after sending, so one delivery of events is answered once.
            pending = 0;
        }
    }
    int32_t pending = 0;
    double samplePos = 0.0;
    VstMidiEvent first{};
    // Has the same leading fields in the same order as VstEvents, so that it can be passed as one.
    // The slots start uninitialised; slot 0 must be set before the first block with events, and
    // slot 1 is not covered by the count of 1.
    struct {
        int32_t numEvents = 1;
        intptr_t reserved = 0;
        VstEvent* events[2];
    } block;
};

TEST(VstPluginLibrary, ProcessesWithEventsAndTimeInProcess)
{
    VstBasicHost host;
    host.SetPosition(1000);
    Echo* plugin = nullptr;
    // The plus sign turns the lambda into a plain function pointer, which works because it
    // captures nothing.
    AEffect* e = CreateVstEffect<Echo>(+[](AEffect* eff, int32_t op, intptr_t i, intptr_t v, void* p, float o) {
        // Route through a host object found by the effect's user pointer.
        auto* h = eff != nullptr ? static_cast<VstBasicHost*>(eff->user) : nullptr;
        // During creation the user pointer is not set yet. The version must still be answered
        // here, or no plug-in would be made.
        if (h == nullptr) return op == audioMasterVersion ? intptr_t{2400} : intptr_t{0};
        return h->OnPluginCall(eff, op, static_cast<int32_t>(i), v, p, o);
    });
    ASSERT_NE(e, nullptr);
    // From here on the plug-in's calls reach the host object.
    e->user = &host;
    plugin = static_cast<Echo*>(e->object);
    VstMidiEvent note{};
    note.type = kVstMidiType;
    note.deltaFrames = 3;
    note.midiData[0] = static_cast<char>(0x90);
    note.midiData[1] = 64;
    note.midiData[2] = 1;
    // Only the address is stored, so the note has to live until the block has been processed.
    plugin->block.events[0] = reinterpret_cast<VstEvent*>(&note);

    VstEventList list;
    const uint8_t on[] = {0x90, 64, 1};
    list.AddMidi(3, on, 3);
    // Events go in before the block they belong to, because the plug-in acts on them in its next
    // processReplacing.
    e->dispatcher(e, effProcessEvents, 0, 0, list.Events(), 0.0f);
    float out[16];
    float* outs[] = {out};
    e->processReplacing(e, nullptr, outs, 16);
    EXPECT_EQ(out[15], 1.0f);
    EXPECT_EQ(plugin->first.deltaFrames, 3);
    EXPECT_EQ(plugin->samplePos, 1000.0);
    ASSERT_EQ(host.MidiLog().size(), 1u);
    // The event lies 3 frames into a block that starts at 1000.
    EXPECT_EQ(host.MidiLog()[0].frame, 1003);
    EXPECT_EQ(host.MidiLog()[0].bytes, (std::vector<uint8_t>{0x90, 64, 1}));
    e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f);
}

TEST(VstPluginLibrary, HostsAThirdPartySynth)
{
    if (!std::filesystem::exists(kKars)) GTEST_SKIP() << "dpf-plugins-vst is not installed";
    VstBasicHost host;
    VstPluginLibrary lib;
    ASSERT_EQ(lib.Load(kKars, host), VstLoadStatus::Loaded) << lib.ErrorText();
    // The record belongs to the library and must not be used after Unload.
    AEffect* e = lib.Effect();
    ASSERT_GE(e->numOutputs, 1);
    EXPECT_NE(e->flags & effFlagsIsSynth, 0);
    lib.Dispatch(effOpen);
    // The sample rate and block size are set while the plug-in is still off, and only then is it
    // switched on.
    lib.Dispatch(effSetSampleRate, 0, 0, nullptr, 44100.0f);
    lib.Dispatch(effSetBlockSize, 0, 256);
    lib.Dispatch(effMainsChanged, 0, 1);
    std::vector<std::vector<float>> buffers(static_cast<size_t>(e->numOutputs), std::vector<float>(256));
    std::vector<float*> outs;
    // These pointers stay valid because the buffers are not resized afterwards.
    for (auto& b : buffers) outs.push_back(b.data());
    VstEventList events;
    double before = 0.0, after = 0.0;
    for (int block = 0; block < 40; ++block) {
        events.Clear();
        // The note starts 100 frames into block 10, at frame 10 * 256 + 100 = 2660, so the ten
        // blocks before it show whether the synth is silent on its own.
        if (block == 10) {
            const uint8_t on[] = {0x90, 57, 110};
            events.AddMidi(100, on, 3);
        }
        host.SetPosition(block * 256);
        // Sent for each block, even with an empty list, and ahead of the audio call.
        lib.ProcessEvents(events.Events());
        lib.Process(nullptr, outs.data(), 256);
        double sum = 0.0;
        // Absolute values are added up, since the positive and negative halves of a wave would
        // cancel out.
        for (float v : buffers[0]) sum += std::fabs(v);
        (block < 10 ? before : after) += sum;
    }
    EXPECT_EQ(before, 0.0);
    EXPECT_GT(after, 1.0);
    lib.Dispatch(effMainsChanged, 0, 0);
    lib.Unload();
}

}  // namespace
