// Module libraries running in the headless engine, both entries: pins of
// every datatype, events in time order, stream states, sleep and wake, MIDI
// out and back into the module, shared tables, time information, voice
// copies and the panel data messages.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "document/CContainer.h"
#include "document/CPlugIO4.h"
#include "document/CPlugin.h"
#include "document/CUG.h"
#include "engine/PinTypes.h"
#include "engine/UPlug.h"
#include "engine/ug_base.h"
#include "engine/ug_vst_in.h"
#include "engine/ug_vst_out.h"
#include "registry/IPlug.h"
#include "registry/ModuleLibraryReport.h"
#include "registry/Module_Info_Plugin.h"
#include "registry/ug_plugin.h"
#include "shell/Startup.h"
#include "testkit/EngineHarness.h"
#include "testkit/MessageCapture.h"
#include "testkit/ProjectBuilder.h"
#include "tests/registry/ModuleLibraryFixtures.h"

using sdk_fixture::LibraryPath;

namespace {

// The fixture's observations, without the instance number in front of each
// line when `strip` (lines of one instance are then picked by `instance`).
class FixtureLog {
public:
    // dlopen gives back the image already in the process when the same file is open, so the
    // functions found here read the log that the engine's own instances write. If the file does
    // not open, both function pointers stay null and Ready() answers false.
    explicit FixtureLog(const std::string& file)
    {
        handle_ = ::dlopen(LibraryPath(file).c_str(), RTLD_NOW);
        if (!handle_) return;
        log_ = reinterpret_cast<const char* (*)()>(::dlsym(handle_, "fixture_log"));
        clear_ = reinterpret_cast<void (*)()>(::dlsym(handle_, "fixture_clear"));
    }
    // Drops only the reference taken by this object's own dlopen; the library stays mapped while
    // another holder has it open.
    ~FixtureLog()
    {
        if (handle_) ::dlclose(handle_);
    }
    bool Ready() const { return log_ && clear_; }
    // Calls through the pointer without a check, as Lines() does, so the library must have opened
    // and exported both functions.
    void Clear() { clear_(); }
    // With instance 0 the lines come back raw, number included. With a positive instance only that
    // instance's lines are kept and the number is cut off: for instance 2, "2 midi 643c90" becomes
    // "midi 643c90".
    std::vector<std::string> Lines(int instance = 0) const
    {
        std::vector<std::string> lines;
        std::istringstream in(log_());
        for (std::string line; std::getline(in, line);) {
            if (instance > 0) {
                // The space belongs to the prefix: without it instance 1 would also collect the
                // lines of instance 12.
                const std::string prefix = std::to_string(instance) + " ";
                // A backward search from position 0 can match only at the start of the line, so
                // this is a starts-with test.
                if (line.rfind(prefix, 0) != 0) continue;
                line = line.substr(prefix.size());
            }
            lines.push_back(line);
        }
        return lines;
    }
    // The whole line must match, not a part of it. Instance 0 compares raw lines, which suits the
    // panel's lines because they carry no number.
    bool Has(const std::string& line, int instance) const
    {
        const auto lines = Lines(instance);
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    // Reads the number in front of the newest line; stoi stops at the space after it. Call it
    // while the newest line still belongs to the module under test, before another instance or a
    // panel writes. An empty log gives 0, which Lines() takes as "no filter".
    int InstanceOfLast() const
    {
        const auto lines = Lines();
        return lines.empty() ? 0 : std::stoi(lines.back());
    }

private:
    void* handle_ = nullptr;
    const char* (*log_)() = nullptr;
    void (*clear_)() = nullptr;
};

// Registers the library only when the ID is still unknown, so several tests in one process can ask
// for the same type in any order. The globals must be up before the first look-up. The result is
// null when loading failed or when the ID belongs to another kind of record.
Module_Info_Plugin* RegisteredType(const char* file, const char16_t* id)
{
    StartUpGlobals();
    if (!LookupModuleInfo(id)) sdk_fixture::Register(LibraryPath(file), CString(u"Fixtures"));
    return dynamic_cast<Module_Info_Plugin*>(LookupModuleInfo(id));
}

// Processing pins of the probe (the library's order).
enum ProbePin { IN, GAIN, STEPS, MODE, FLAG, RATIO, NAME, DATA, MIDI_IN, OUT, MIDI_OUT, TEXT, EXTRA };
// The values are used as pin indexes, so they must follow the legacy library's own pin order:
// L_GAIN is the "pin 1" of its log and L_NAME the "pin 2".
enum LegacyPin { L_IN, L_GAIN, L_NAME, L_MIDI_IN, L_OUT, L_MIDI_OUT, L_EXTRA };

// Every sample differs from its neighbours, so a wrong gain or a shift by one frame shows in the
// comparison. 64 frames run from 0 to 0.63.
std::vector<float> Ramp(int n)
{
    std::vector<float> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) v[static_cast<size_t>(i)] = 0.01f * static_cast<float>(i);
    return v;
}

}  // namespace

TEST(ModuleLibraryEngine, CurrentEntryGetsEveryValueEventAndTableAndAnswersWithAudioMidiAndText)
{
    // Created before the library is registered, so the count of zero at the end also covers
    // messages raised while it loads.
    vn::testkit::MessageCapture boxes;
    Module_Info_Plugin* type = RegisteredType("vn_sdk_probe.vnm", u"SDK Probe");
    ASSERT_NE(type, nullptr);
    FixtureLog log("vn_sdk_probe.vnm");
    ASSERT_TRUE(log.Ready());
    // The log belongs to the library, not to this object, so lines from earlier tests in the same
    // process may still be in it.
    log.Clear();

    EngineHarness h;
    // Both values come back in the log line "tempo 123 rate 44100", which shows that the module
    // reads the host's time information.
    h.Host().time_info.tempo = 123.0;
    h.Host().time_info.sampleRate = 44100.0;
    ug_vst_in* in = h.AddVstIn(1);
    ug_vst_out* out = h.AddVstOut(1);
    ug_base* probe = h.Add(type->CreateDspObject(), 2, DR_IN);  // two copies of "Extra"
    // EXTRA is 12, the index of the first copy, so two copies make 14 pins with the last at index
    // 13. The log line "open pins=14" confirms the same count from inside the module.
    ASSERT_EQ(probe->GetPlugCount(), EXTRA + 2);
    h.Connect(in, ug_vst_in::PN_FIRST_AUDIO, probe, IN);
    // Only the second copy is wired; the first keeps its default and must add nothing to the sum.
    h.Connect(in, ug_vst_in::PN_FIRST_AUDIO, probe, EXTRA + 1);
    h.Connect(in, ug_vst_in::PN_MIDI_OUT, probe, MIDI_IN);
    h.Connect(probe, OUT, out, ug_vst_out::PN_FIRST_AUDIO);
    h.Connect(probe, MIDI_OUT, out, ug_vst_out::PN_MIDI_IN);
    // Comes after the wiring and before Start(). It also gives unwired inputs such as Data a
    // source of their own, which the next lines rely on.
    h.SetDefaults(probe);
    // A blob has no text form: its private source holds the bytes.
    ASSERT_FALSE(probe->GetPlug(DATA)->connectors.empty());
    // The bytes have to be in place before Start() so that the module's first report of pin 7
    // already shows them.
    probe->GetPlug(DATA)->connectors.front()->from->ValueAs<MpBlob>()->Assign(4, "blob");
    h.Start();
    // Taken straight after Start(), while the newest log line is still this probe's.
    const int instance = log.InstanceOfLast();

    constexpr int kFrames = 64;
    AudioChannels outputs(1, std::vector<float>(kFrames));
    std::vector<HostMidiMessage> midi_out;
    // Two events inside one block: a note-on at frame 5 and a note-off for another key at frame 9,
    // so order and offsets can both be checked.
    h.ProcessBlock({Ramp(kFrames)}, outputs, kFrames, {{5, {0x90, 60, 100}}, {9, {0x80, 64, 0}}}, &midi_out);

    // Gain 2 on In, plus the second copy of Extra: three times the input.
    const std::vector<float> ramp = Ramp(kFrames);
    // For example, sample 10 is 0.1 at the input: 2 * 0.1 from In plus 0.1 from Extra gives 0.3.
    for (int i = 0; i < kFrames; ++i) EXPECT_FLOAT_EQ(outputs[0][i], 3.0f * ramp[i]) << i;
    // Note 60 passes through and the module adds note 61 at the same frame. The note-off gets no
    // such answer, so three messages leave in all. The comparison includes their order.
    const std::vector<HostMidiMessage> expected_midi{{5, {0x90, 60, 100}}, {5, {0x90, 61, 100}}, {9, {0x80, 64, 0}}};
    EXPECT_EQ(midi_out, expected_midi);

    // Pins 1 to 6 must report the defaults they are described with, and pin 7 the bytes assigned
    // above. Each text is compared as a whole line, so a changed state or number fails too.
    for (const char* line :
         {"open pins=14 table=yes created=1 last=15.5", "pin 1 state 1 float 2", "pin 2 state 1 int 3",
          "pin 3 state 1 enum 1", "pin 4 state 1 bool 1", "pin 5 state 1 double 0.25", "pin 6 state 1 text hello",
          "pin 7 state 1 blob 4 blob", "tempo 123 rate 44100"})
        EXPECT_TRUE(log.Has(line, instance)) << line;
    // Events reach the module in time order, each at its clock; the note sent
    // back into the module's input arrives at the same clock, after it.
    std::vector<std::string> midi;
    // Keeps the log's own order, which is the order in which the module received the events.
    for (const std::string& line : log.Lines(instance))
        if (line.rfind("midi", 0) == 0) midi.push_back(line);
    ASSERT_EQ(midi.size(), 3u);
    // The log prints the message as one hex number with the status byte lowest: 0x90, 60 (3c) and
    // 100 (64) read as 643c90. The answering note 61 differs only in the middle byte, 3d.
    EXPECT_NE(midi[0].find("midi 643c90"), std::string::npos) << midi[0];
    EXPECT_NE(midi[1].find("midi 643d90"), std::string::npos) << midi[1];
    EXPECT_NE(midi[2].find("midi 004080"), std::string::npos) << midi[2];
    // Skips the six characters of "clock " and reads the number up to the first character that is
    // not a digit.
    const auto clock_of = [](const std::string& line) { return std::stoi(line.substr(line.find("clock ") + 6)); };
    EXPECT_EQ(clock_of(midi[1]) - clock_of(midi[0]), 0);
    // Differences are compared instead of absolute clocks, so it does not matter at which clock
    // the block began. Frames 5 and 9 are 4 apart.
    EXPECT_EQ(clock_of(midi[2]) - clock_of(midi[0]), 4);

    // The text output answers the text input.
    EXPECT_EQ(*probe->GetPlug(TEXT)->ValueAs<std::u16string>(), u"got hello");
    EXPECT_EQ(boxes.Count(), 0u);
}

// Sleep is checked from both sides: by the module's own log lines and by the engine's idle state.
TEST(ModuleLibraryEngine, StaticInputsLetTheModuleSleepAndAnEventWakesIt)
{
    Module_Info_Plugin* type = RegisteredType("vn_sdk_probe.vnm", u"SDK Probe");
    ASSERT_NE(type, nullptr);
    FixtureLog log("vn_sdk_probe.vnm");
    log.Clear();
    EngineHarness h;
    ug_vst_in* in = h.AddVstIn(1);
    h.AddVstOut(1);
    ug_base* probe = h.Add(type->CreateDspObject());
    h.Connect(in, ug_vst_in::PN_MIDI_OUT, probe, MIDI_IN);
    h.SetDefaults(probe);
    h.Start();
    const int instance = log.InstanceOfLast();
    AudioChannels outputs(1, std::vector<float>(64));
    h.ProcessBlock({std::vector<float>(64)}, outputs, 64);
    // A second silent block shows that falling asleep is logged once and not again for each block.
    h.ProcessBlock({std::vector<float>(64)}, outputs, 64);
    // Counts the lines that begin with the given text, so "midi" counts every MIDI line whatever
    // its bytes and clock are.
    const auto count = [&](const std::string& what) {
        int n = 0;
        for (const std::string& line : log.Lines(instance)) n += line.rfind(what, 0) == 0 ? 1 : 0;
        return n;
    };
    EXPECT_EQ(count("sleep"), 1);
    EXPECT_TRUE(probe->IsIdle());
    EXPECT_EQ(count("resume"), 0);
    // Velocity 1 keeps this a real note-on, since a note-on with velocity 0 means note-off. The
    // one event must both wake the module and reach it, hence one "resume" and one "midi".
    h.ProcessBlock({std::vector<float>(64)}, outputs, 64, {{10, {0x90, 50, 1}}});
    EXPECT_EQ(count("resume"), 1);
    EXPECT_EQ(count("midi"), 1);
}

TEST(ModuleLibraryEngine, VoiceCopiesAreInstancesOfTheirOwnThatTheModuleCanWalk)
{
    Module_Info_Plugin* type = RegisteredType("vn_sdk_probe.vnm", u"SDK Probe");
    ASSERT_NE(type, nullptr);
    FixtureLog log("vn_sdk_probe.vnm");
    log.Clear();
    EngineHarness h;
    ug_base* probe = h.Add(type->CreateDspObject());
    // Clone() hands over ownership, so the test deletes the copies itself. The engine is not
    // started; the links between the copies exist without it.
    std::unique_ptr<ug_base> first(probe->Clone());
    std::unique_ptr<ug_base> second(probe->Clone());
    auto* a = dynamic_cast<ug_plugin*>(first.get());
    auto* b = dynamic_cast<ug_plugin*>(second.get());
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(a->HasInstance() && b->HasInstance());
    // Each copy must have an entry block of its own. If two shared one, their state in the library
    // would be shared as well.
    EXPECT_NE(a->Block(), b->Block());
    EXPECT_NE(a->Block(), static_cast<ug_plugin*>(probe)->Block());
    void* walk = nullptr;
    // Asked through a copy, the call still leads to the start of the chain. The block comes back
    // through the pointer argument and the result 1 says that there was one.
    EXPECT_EQ(a->HostDispatcher(vn::sdk::HOST_GET_FIRST_CLONE, 0, 0, &walk, 0), 1);
    EXPECT_EQ(walk, static_cast<ug_plugin*>(probe)->Block());
    int n = 0;
    // The limit of 10 ends the loop if the chain never reaches null, so such a fault fails the
    // count below instead of hanging the test.
    while (walk && n < 10) {
        ++n;
        // The "next" question must be put to the module whose block was reached last: step 1 asks
        // the original, step 2 copy a, step 3 copy b. The third answer sets walk to null and
        // leaves n at 3.
        ug_plugin* owner = n == 1 ? static_cast<ug_plugin*>(probe) : n == 2 ? a : b;
        owner->HostDispatcher(vn::sdk::HOST_GET_NEXT_CLONE, 0, 0, &walk, 0);
    }
    EXPECT_EQ(n, 3);  // the original, then its two copies
    // Removes the middle of the chain first, while the original and the second copy are still
    // alive.
    first.reset();
    second.reset();
}

TEST(ModuleLibraryEngine, HostCallsWithBadArgumentsAnswerZero)
{
    vn::testkit::MessageCapture boxes;
    Module_Info_Plugin* type = RegisteredType("vn_sdk_probe.vnm", u"SDK Probe");
    ASSERT_NE(type, nullptr);
    EngineHarness h;
    // Tests in this group call HostDispatcher directly, in the place of the module, which allows
    // arguments that the fixture itself would not send.
    auto* probe = static_cast<ug_plugin*>(h.Add(type->CreateDspObject()));
    h.SetDefaults(probe);
    // The engine must be running here, because the shared table rows expect the refusal that
    // applies after building.
    h.Start();
    namespace sdk = vn::sdk;
    // The fields stand in the order of HostDispatcher's arguments; the last argument, a float, is
    // 0 in each call.
    struct Case {
        int32_t opcode;
        intptr_t index;
        intptr_t value;
        void* pointer;
    };
    // Its address travels in the index argument as an integer. Still being null after the loop
    // shows that the refused request wrote nothing.
    float* table = nullptr;
    // The rows mix pin indexes before and far past the list, a valid pin with a null pointer, null
    // output pointers and an unknown opcode. The case with TEXT isolates the pointer check, since
    // its index is good.
    const Case cases[] = {
        {sdk::HOST_IS_PIN_CONNECTED, 999, 0, nullptr},
        {sdk::HOST_IS_PIN_CONNECTED, -1, 0, nullptr},
        {sdk::HOST_GET_PIN_BUFFER, 1 << 30, 0, nullptr},
        {sdk::HOST_PIN_UPDATE, 999, 1, nullptr},
        {sdk::HOST_SEND_MIDI, 999, 0x90, nullptr},
        {sdk::HOST_SET_OUTPUT_TEXT, 999, 0, nullptr},
        {sdk::HOST_SET_OUTPUT_TEXT, TEXT, 0, nullptr},
        {sdk::HOST_GET_FIRST_CLONE, 0, 0, nullptr},
        {sdk::HOST_ADD_EVENT, 0, 0, nullptr},
        {sdk::HOST_SEND_GUI_DATA, -5, 0, nullptr},
        {sdk::HOST_SEND_GUI_DATA, 10, 0, nullptr},
        {sdk::HOST_RESOLVE_FILENAME, NAME, 10, nullptr},
        {sdk::HOST_RESOLVE_FILENAME_W, 0, 10, nullptr},
        {sdk::HOST_CALL_VST_HOST, 0, 0, nullptr},
        // Tables are made while the engine is built, not from the audio thread.
        {sdk::HOST_GET_SHARED_TABLE, reinterpret_cast<intptr_t>(&table), 16, const_cast<char*>("late")},
        {sdk::HOST_GET_SHARED_TABLE, 0, 16, const_cast<char*>("no out")},
        {9999, 0, 0, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(probe->HostDispatcher(c.opcode, c.index, c.value, c.pointer, 0.0f), 0) << c.opcode;
    EXPECT_EQ(table, nullptr);
    // A proper question after all the bad ones shows that the module still answers.
    EXPECT_EQ(probe->HostDispatcher(sdk::HOST_GET_VERSION, 0, 0, nullptr, 0), sdk::kHostVersion);
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST(ModuleLibraryEngine, LegacyEntryRunsItsEventsInOrderAndCopiesKeepTheirOwnState)
{
    vn::testkit::MessageCapture boxes;
    Module_Info_Plugin* type = RegisteredType("vn_sdk_legacy_probe.vnp", u"SDK Legacy Probe");
    ASSERT_NE(type, nullptr);
    FixtureLog log("vn_sdk_legacy_probe.vnp");
    ASSERT_TRUE(log.Ready());
    log.Clear();

    EngineHarness h;
    ug_vst_in* in = h.AddVstIn(1);
    ug_vst_out* out = h.AddVstOut(1);
    // One copy of Extra lands on L_EXTRA, index 6, and makes the seven pins that the log reports.
    ug_base* probe = h.Add(type->CreateDspObject(), 1, DR_IN);
    h.Connect(in, ug_vst_in::PN_FIRST_AUDIO, probe, L_IN);
    h.Connect(in, ug_vst_in::PN_FIRST_AUDIO, probe, L_EXTRA);
    h.Connect(in, ug_vst_in::PN_MIDI_OUT, probe, L_MIDI_IN);
    h.Connect(probe, L_OUT, out, ug_vst_out::PN_FIRST_AUDIO);
    h.Connect(probe, L_MIDI_OUT, out, ug_vst_out::PN_MIDI_IN);
    h.SetDefaults(probe);
    h.Start();
    const int instance = log.InstanceOfLast();

    constexpr int kFrames = 64;
    AudioChannels outputs(1, std::vector<float>(kFrames));
    std::vector<HostMidiMessage> midi_out;
    // A single note at frame 20. It must come out unchanged and also start the delayed event
    // checked further down.
    h.ProcessBlock({Ramp(kFrames)}, outputs, kFrames, {{20, {0x90, 70, 90}}}, &midi_out);
    const std::vector<float> ramp = Ramp(kFrames);
    // Gain 3 on In plus the copy of Extra.
    for (int i = 0; i < kFrames; ++i) EXPECT_FLOAT_EQ(outputs[0][i], 4.0f * ramp[i]) << i;
    EXPECT_EQ(midi_out, (std::vector<HostMidiMessage>{{20, {0x90, 70, 90}}}));
    EXPECT_TRUE(log.Has("open pins=7", instance));
    EXPECT_TRUE(log.Has("pin 2 state 1 text old", instance));

    std::vector<std::string> order;
    // Keeps the first word of each line that matters here. Exact equality with three words proves
    // both the order and that each happened once: the Gain update, the note, then the delayed
    // event.
    for (const std::string& line : log.Lines(instance))
        if (line.rfind("midi", 0) == 0 || line.rfind("later", 0) == 0 || line.rfind("pin 1", 0) == 0)
            order.push_back(line.substr(0, line.find(' ')));
    EXPECT_EQ(order, (std::vector<std::string>{"pin", "midi", "later"}));
    // Finds the first line with the given start and reads the number after the key; -1 stands for
    // no such line.
    const auto clock_after = [&](const std::string& start, const std::string& key) {
        for (const std::string& line : log.Lines(instance))
            if (line.rfind(start, 0) == 0) return std::stoi(line.substr(line.find(key) + key.size()));
        return -1;
    };
    // The delayed event fires 10 clocks after the note: the note at frame 20 puts it at frame 30
    // of the block.
    EXPECT_EQ(clock_after("later", "at ") - clock_after("midi", "clock "), 10);

    // Every copy is a module of its own: no library-wide variable is shared.
    std::unique_ptr<ug_base> copy(probe->Clone());
    // The copy is taken from a module that has already run a block.
    auto* c = dynamic_cast<ug_plugin*>(copy.get());
    ASSERT_TRUE(c && c->HasInstance());
    EXPECT_NE(c->Block(), static_cast<ug_plugin*>(probe)->Block());
    // The block's host field tells which module the library's calls go back to, so it must name
    // the copy itself. The next check makes sure that cloning left the original's field alone.
    EXPECT_EQ(static_cast<vn::sdk::LegacyEntryBlock*>(c->Block())->host, c);
    EXPECT_EQ(static_cast<vn::sdk::LegacyEntryBlock*>(static_cast<ug_plugin*>(probe)->Block())->host, probe);
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST(ModuleLibraryEngine, PanelDataCrossesToTheProcessingPartAndBackThroughTheQueues)
{
    vn::testkit::MessageCapture boxes;
    ASSERT_NE(RegisteredType("vn_sdk_probe.vnm", u"SDK Probe"), nullptr);
    FixtureLog log("vn_sdk_probe.vnm");
    log.Clear();
    vn::testkit::ProjectBuilder b;
    // Adding the module to the document creates its panel part at once, before there is an engine,
    // so the log already shows the panel opening.
    auto* module = dynamic_cast<CPlugin2*>(b.AddModule(b.Root(), CString(u"SDK Probe")));
    ASSERT_NE(module, nullptr);
    ASSERT_TRUE(module->HasGuiPart());
    EXPECT_TRUE(log.Has("panel open loaded=0", 0));
    EXPECT_EQ(module->DefaultWidth(), 40);
    EXPECT_EQ(module->DefaultHeight(), 20);

    EngineHarness h;
    // Builds the engine from the document, which links the document's module to its processing
    // part. Panel data needs that link, so GetDspModule() is checked after Start().
    h.BuildFromDocument(b.Root());
    h.AddVstIn(1);
    h.AddVstOut(1);
    h.Start();
    ASSERT_NE(module->GetDspModule(), nullptr);
    // The output module serves the queues every few milliseconds.
    constexpr int kFrames = 512;
    // 20 blocks of 512 frames are 10240 frames, about 232 ms at 44.1 kHz, which leaves the queues
    // many chances to be served.
    constexpr int kBlocks = 20;
    AudioChannels outputs(1, std::vector<float>(kFrames));
    const auto run = [&] {
        for (int i = 0; i < kBlocks; ++i) h.ProcessBlock({std::vector<float>(kFrames)}, outputs, kFrames);
    };
    // The first run lets start-up traffic pass and the call after it throws those messages away,
    // so later messages come after the panel's idle call.
    run();
    h.TakeGuiMessages();

    // The panel sends "abc" as block 7 on its first idle call; the module
    // answers with the same bytes as block 8.
    EXPECT_FALSE(module->OnIdle());
    // Needed for the round trip: the data crosses to the processing part, and its answer crosses
    // back, only while blocks are processed.
    run();
    // Lines without an instance filter keep their number in front, so the search below looks for a
    // part of the line.
    const auto lines = log.Lines();
    EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                           [](const std::string& l) { return l.find("gui data 7 size 3 abc") != std::string::npos; }),
              lines.end());
    int delivered = 0;
    // The test plays the user interface's part: it takes the queued messages and delivers those
    // that carry this module's handle.
    for (const GuiMessage& m : h.TakeGuiMessages()) {
        if (m.handle != module->GetHandle()) continue;
        DeliverGuiMessage(m, *module);
        ++delivered;
    }
    // Other messages for the module may arrive too, so only a minimum is required; the log line
    // after it proves that the right data came.
    EXPECT_GE(delivered, 1);
    EXPECT_TRUE(log.Has("panel dsp data 8 size 3 abc", 0));
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST(ModuleLibraryEngine, PanelHostCallsAnswerWhatTheDocumentKnowsAndZeroForBadArguments)
{
    ASSERT_NE(RegisteredType("vn_sdk_probe.vnm", u"SDK Probe"), nullptr);
    vn::testkit::ProjectBuilder b;
    auto* module = dynamic_cast<CPlugin2*>(b.AddModule(b.Root(), CString(u"SDK Probe")));
    ASSERT_NE(module, nullptr);
    ASSERT_NE(module->GuiBlock(), nullptr);
    namespace sdk = vn::sdk;
    void* own = module->GuiBlock();
    // The block is a parameter of its own so that one check can pass a block the module does not
    // know.
    const auto call = [&](void* block, int32_t opcode, intptr_t index = 0, intptr_t value = 0,
                          void* pointer = nullptr) {
        return module->GuiHostCallback(block, opcode, index, value, pointer, 0.0f);
    };
    EXPECT_EQ(call(own, sdk::GUIHOST_GET_VERSION), sdk::kGuiHostVersion);
    int foreign = 0;
    EXPECT_EQ(call(&foreign, sdk::GUIHOST_GET_VERSION), 0);  // a block this module did not make
    EXPECT_EQ(call(own, sdk::GUIHOST_GET_HANDLE), module->GetHandle());
    EXPECT_EQ(call(own, sdk::GUIHOST_GET_PIN_COUNT), module->GetPlugCount());

    // All bits are offered but only the two known flags are kept; the others are masked away.
    call(own, sdk::GUIHOST_SET_GUI_FLAGS, 0xFF);
    EXPECT_EQ(module->GetGuiFlags(), CPlugin2::kResizable | CPlugin2::kPanelOnly);
    // Index 0 with value 0 clears the resizable flag and must leave the other one as it was.
    call(own, sdk::GUIHOST_SET_GUI_FLAG, 0);
    EXPECT_EQ(module->GetGuiFlags(), CPlugin2::kPanelOnly);

    char16_t file[512] = {};
    call(own, sdk::GUIHOST_GET_MODULE_FILE, 0, 512, file);
    EXPECT_EQ(std::u16string(file), sdk_fixture::PathText(LibraryPath("vn_sdk_probe.vnm")).str());
    // Filled with letters so that the zero found at the end must have been written by the call. A
    // size of 4 leaves room for three characters and the terminator.
    char16_t tiny[4] = {u'x', u'x', u'x', u'x'};
    call(own, sdk::GUIHOST_GET_MODULE_FILE, 0, 4, tiny);
    EXPECT_EQ(tiny[3], u'\0');  // cut, and terminated

    // The "Gain" pin's text, narrow and wide.
    int gain = -1;
    // The pin calls take a position in the document module's pin list, so it is looked up by name
    // and not assumed.
    for (int i = 0; i < module->GetPlugCount(); ++i)
        if (module->GetPlug(i)->GetName() == u"Gain") gain = i;
    ASSERT_GE(gain, 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(call(own, sdk::GUIHOST_GET_PIN_TEXT, gain)), "2");
    // Without a buffer the call only tells the space needed: "2" is one character, plus one for
    // the terminator.
    EXPECT_EQ(call(own, sdk::GUIHOST_GET_PIN_TEXT_W, gain, 0), 2);  // its length + 1
    char16_t wide[8] = {};
    call(own, sdk::GUIHOST_GET_PIN_TEXT_W, gain, 8, wide);
    EXPECT_EQ(std::u16string(wide), u"2");

    // The last value matters most: cut to 32 bits, 1 << 40 becomes 0, which is a valid pin. The
    // range check therefore has to use the full width.
    for (intptr_t bad : {intptr_t{-1}, intptr_t{9999}, intptr_t{1} << 40}) {
        EXPECT_EQ(call(own, sdk::GUIHOST_GET_PIN_TEXT, bad), 0);
        EXPECT_EQ(call(own, sdk::GUIHOST_GET_PIN_TEXT_W, bad, 8, wide), 0);
        EXPECT_EQ(call(own, sdk::GUIHOST_IS_PIN_CONNECTED, bad), 0);
    }
    EXPECT_EQ(call(own, sdk::GUIHOST_GET_MODULE_FILE, 0, 512, nullptr), 0);
    EXPECT_EQ(call(own, sdk::GUIHOST_SEND_DSP_DATA, -1, 0, nullptr), 0);
    EXPECT_EQ(call(own, sdk::GUIHOST_SEND_DSP_DATA, 10, 0, nullptr), 0);
    EXPECT_EQ(call(own, 9999), 0);
}

// A panel asks whether a pin is wired to something that plays: a wire to a
// disabled module (or to a container that is disabled) does not count.
TEST(ModuleLibraryEngine, APinIsConnectedOnlyThroughAWireToAModuleThatIsNotDisabled)
{
    ASSERT_NE(RegisteredType("vn_sdk_probe.vnm", u"SDK Probe"), nullptr);
    struct Case {
        const char* what;
        bool to_module, module_disabled;
        bool to_container, container_disabled;
        intptr_t connected;
    };
    // The answer is 1 as soon as one wire leads to something enabled, which the last row shows
    // with a dead wire beside a live one.
    const Case cases[] = {
        {"no wire", false, false, false, false, 0},
        {"a module", true, false, false, false, 1},
        {"a disabled module", true, true, false, false, 0},
        {"a container", false, false, true, false, 1},
        {"a disabled container", false, false, true, true, 0},
        {"a disabled module and a container", true, true, true, false, 1},
    };
    for (const Case& c : cases) {
        // A new project for each row, so that no wire or disabled state carries over.
        vn::testkit::ProjectBuilder b;
        auto* probe = dynamic_cast<CPlugin2*>(b.AddModule(b.Root(), CString(u"SDK Probe")));
        ASSERT_NE(probe, nullptr);
        ASSERT_NE(probe->GuiBlock(), nullptr);
        IPlug* out = vn::testkit::PinNamed(probe, CString(u"Out"));
        ASSERT_NE(out, nullptr);
        if (c.to_module) {
            CUG* level = b.AddModule(b.Root(), CString(u"Level Adj"));
            b.Connect(b.Root(), out, vn::testkit::PinNamed(level, CString(u"Input 1")));
            // Disabled after wiring: the wire itself stays, and the answer must come from the
            // state of the module at its end.
            level->SetDisabled(c.module_disabled);
        }
        if (c.to_container) {
            CContainer* inner = b.AddContainer(b.Root(), CString(u"Inner"));
            // A container takes a new wire on its spare pin.
            b.Connect(b.Root(), out, inner->FindLastSparePlug());
            inner->SetDisabled(c.container_disabled);
        }
        // The host call wants a position, while the wiring above needs the pin object, so the
        // position is found by comparing pointers.
        int index = -1;
        for (int i = 0; i < probe->GetPlugCount(); ++i)
            if (probe->GetPlug(i) == out) index = i;
        ASSERT_GE(index, 0);
        EXPECT_EQ(probe->GuiHostCallback(probe->GuiBlock(), vn::sdk::GUIHOST_IS_PIN_CONNECTED, index, 0, nullptr, 0.0f),
                  c.connected)
            << c.what;
    }
}
