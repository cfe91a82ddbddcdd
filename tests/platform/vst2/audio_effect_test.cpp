// The plug-in base classes driven through the effect record, as a host does.

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/vst2/Vst2.h"

namespace {

struct HostCall {
    int32_t opcode;
    intptr_t index;
    intptr_t value;
    float opt;
};

// These two records are shared by all tests here. SetUp empties the call list but not g_time, so a
// field written by one test keeps its value in the next.
std::vector<HostCall> g_calls;
VstTimeInfo g_time{};

// Logs each request before answering it, so a test can check the order and arguments of what the
// plug-in asked. The version answer has to be nonzero, because CreateVstEffect gives no plug-in
// for a host that answers 0.
intptr_t RecordingHost(AEffect*, int32_t opcode, intptr_t index, intptr_t value, void* ptr, float opt)
{
    g_calls.push_back({opcode, index, value, opt});
    switch (opcode) {
    case audioMasterVersion:
        return 2400;
    case audioMasterGetTime:
        // The record is static, so the pointer outlives the call and a test can compare its
        // address.
        return reinterpret_cast<intptr_t>(&g_time);
    case audioMasterProcessEvents:
        return ptr != nullptr ? 1 : 0;
    case audioMasterGetSampleRate:
        return 48000;
    default:
        return 0;
    }
}

class Editor : public AEffEditor {
public:
    using AEffEditor::AEffEditor;
    int32_t getRect(ERect** r) override
    {
        *r = &rect;
        return 1;
    }
    void update() override { ++updates; }
    ERect rect{0, 0, 120, 200};
    int updates = 0;
};

// Null except in CloseDeletesTheObject, so other probes are destroyed without writing anywhere.
bool* g_deleted = nullptr;

class Probe : public AudioEffectX {
public:
    explicit Probe(audioMasterCallback host) : AudioEffectX(host, 3, 2)
    {
        setNumInputs(2);
        setNumOutputs(2);
        setUniqueID(VstFourCC('T', 'e', 's', 't'));
        canProcessReplacing();
        programsAreChunks();
        isSynth();
        // Members are initialised before the constructor body runs, so the editor already exists
        // when its address is passed on.
        setEditor(&editor);
    }
    ~Probe() override
    {
        if (g_deleted != nullptr) *g_deleted = true;
    }
    void setParameter(int32_t index, float value) override
    {
        // Parameter 1 throws on purpose, both here and in getParameterName, to show that no
        // exception crosses the function pointers of the record.
        if (index == 1) throw std::runtime_error("bad parameter");
        if (index == 0) gain = value;
    }
    float getParameter(int32_t index) override { return index == 0 ? gain : 0.0f; }
    void getParameterName(int32_t index, char* text) override
    {
        if (index == 1) throw std::runtime_error("bad name");
        // The limit counts bytes without the terminator, hence the one subtracted to leave room
        // for it.
        CopyVstString(text, "Gain", kVstMaxParamStrLen - 1);
    }
    void processReplacing(float** in, float** out, int32_t frames) override
    {
        // A negative gain is the switch for a failing block. It throws before any sample is
        // written, so whatever the output then holds comes from the caller of this method.
        if (gain < 0.0f) throw std::runtime_error("bad block");
        for (int32_t c = 0; c < 2; ++c)
            for (int32_t i = 0; i < frames; ++i) out[c][i] = in[c][i] * gain;
    }
    // Building a std::string from null is undefined, so a null text has to be answered before it
    // gets here; the tests expect 0 for it, a value this method does not return.
    int32_t canDo(char* text) override { return std::string(text) == "receiveVstMidiEvent" ? 1 : -1; }
    int32_t getChunk(void** data, bool isPreset) override
    {
        // The text is kept in a member so that the pointer handed out stays valid after the
        // return, until the chunk is next changed. The size leaves out the terminator: "program"
        // gives 7.
        chunk = isPreset ? "program" : "bank";
        *data = chunk.data();
        return static_cast<int32_t>(chunk.size());
    }
    int32_t setChunk(void* data, int32_t size, bool) override
    {
        // Copies the bytes, so the host's buffer may go afterwards. A negative size would turn
        // into a huge one in this cast and must be refused by the caller.
        chunk.assign(static_cast<char*>(data), static_cast<size_t>(size));
        return 1;
    }
    bool setSpeakerArrangement(VstSpeakerArrangement* in, VstSpeakerArrangement* out) override
    {
        // The output is left as it was when the input cannot be matched.
        return matchArrangement(&input, in) && matchArrangement(&output, out);
    }
    // Lends the plug-in's own arrangements, which may still be null; the caller must not free
    // them.
    bool getSpeakerArrangement(VstSpeakerArrangement** in, VstSpeakerArrangement** out) override
    {
        *in = input;
        *out = output;
        return true;
    }
    using AudioEffectX::allocateArrangement;
    using AudioEffectX::deallocateArrangement;

    float gain = 1.0f;
    std::string chunk;
    Editor editor{this};
    // Filled by setSpeakerArrangement and released by the fixture's TearDown, not by the
    // destructor.
    VstSpeakerArrangement* input = nullptr;
    VstSpeakerArrangement* output = nullptr;
};

class AudioEffectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Emptied before the plug-in is created, so that the version request made during creation
        // is the first entry.
        g_calls.clear();
        effect = CreateVstEffect<Probe>(&RecordingHost);
        ASSERT_NE(effect, nullptr);
    }
    void TearDown() override
    {
        // TearDown also runs when the assertion in SetUp failed, and then there is no effect to
        // close.
        if (effect != nullptr) {
            auto* p = probe();
            // Both must be released before effClose, which deletes the object that holds them.
            p->deallocateArrangement(&p->input);
            p->deallocateArrangement(&p->output);
            Dispatch(effClose);
        }
    }
    intptr_t Dispatch(int32_t opcode, intptr_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f)
    {
        return effect->dispatcher(effect, opcode, index, value, ptr, opt);
    }
    Probe* probe() { return static_cast<Probe*>(effect->object); }
    AEffect* effect = nullptr;
};

TEST_F(AudioEffectTest, RecordCarriesSetters)
{
    EXPECT_EQ(effect->magic, kEffectMagic);
    EXPECT_EQ(effect->numPrograms, 3);
    EXPECT_EQ(effect->numParams, 2);
    EXPECT_EQ(effect->numInputs, 2);
    EXPECT_EQ(effect->numOutputs, 2);
    // The first character lands in the highest byte: 'T' is 0x54, 'e' 0x65, 's' 0x73 and 't' 0x74.
    EXPECT_EQ(effect->uniqueID, 0x54657374);
    EXPECT_EQ(effect->flags, effFlagsHasEditor | effFlagsCanReplacing | effFlagsProgramChunks | effFlagsIsSynth);
    EXPECT_EQ(Dispatch(effGetPlugCategory), kPlugCategSynth);
    EXPECT_EQ(Dispatch(effGetVstVersion), 2300);
    ASSERT_FALSE(g_calls.empty());
    EXPECT_EQ(g_calls.front().opcode, audioMasterVersion);
}

TEST_F(AudioEffectTest, DispatcherReachesVirtualCalls)
{
    char text[64];
    // Filling the buffer first makes a missing terminator show up in the comparison.
    std::memset(text, 'x', sizeof text);
    Dispatch(effGetParamName, 0, 0, text);
    EXPECT_STREQ(text, "Gain");
    EXPECT_EQ(Dispatch(effCanDo, 0, 0, const_cast<char*>("receiveVstMidiEvent")), 1);
    EXPECT_EQ(Dispatch(effCanDo, 0, 0, const_cast<char*>("sendVstMidiEvent")), -1);
    EXPECT_EQ(Dispatch(effCanDo, 0, 0, nullptr), 0);

    // The program number travels in value, not in index. With three programs the valid range is 0
    // to 2.
    Dispatch(effSetProgram, 0, 2);
    EXPECT_EQ(Dispatch(effGetProgram), 2);
    Dispatch(effSetProgram, 0, 3);  // out of range: ignored
    EXPECT_EQ(Dispatch(effGetProgram), 2);

    // The sample rate travels in opt, while the block size goes in value like other whole numbers.
    Dispatch(effSetSampleRate, 0, 0, nullptr, 96000.0f);
    Dispatch(effSetBlockSize, 0, 256);
    EXPECT_EQ(probe()->getSampleRate(), 96000.0f);
    EXPECT_EQ(probe()->getBlockSize(), 256);

    void* data = nullptr;
    // Index 1 asks for the program chunk and index 0 for the bank.
    EXPECT_EQ(Dispatch(effGetChunk, 1, 0, &data), 7);
    EXPECT_EQ(std::string(static_cast<char*>(data), 7), "program");
    char saved[] = "restored";
    EXPECT_EQ(Dispatch(effSetChunk, 0, 8, saved), 1);
    EXPECT_EQ(probe()->chunk, "restored");
    EXPECT_EQ(Dispatch(effGetChunk, 0, 0, nullptr), 0);
    EXPECT_EQ(Dispatch(effSetChunk, 0, -1, saved), 0);

    effect->setParameter(effect, 0, 0.25f);
    EXPECT_EQ(effect->getParameter(effect, 0), 0.25f);
}

TEST_F(AudioEffectTest, EditorOpcodes)
{
    ERect* rect = nullptr;
    EXPECT_EQ(Dispatch(effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->right, 200);
    int window = 0;
    Dispatch(effEditOpen, 0, 0, &window);
    EXPECT_EQ(probe()->editor.getSystemWindow(), &window);
    // Posting only marks the editor; the update itself runs on the next idle call. The second idle
    // finds nothing posted, so the count stays at 1.
    probe()->editor.postUpdate();
    Dispatch(effEditIdle);
    Dispatch(effEditIdle);
    EXPECT_EQ(probe()->editor.updates, 1);
    Dispatch(effEditClose);
    EXPECT_EQ(probe()->editor.getSystemWindow(), nullptr);
    EXPECT_EQ(Dispatch(effEditKeyDown, 'a'), -1);
}

TEST_F(AudioEffectTest, ExceptionsStayInsideThePlugin)
{
    char text[64] = "old";
    EXPECT_EQ(Dispatch(effGetParamName, 1, 0, text), 0);
    effect->setParameter(effect, 1, 0.5f);  // throws inside
    // The outputs start at 9, so the zeros expected below must have been written after the block
    // failed.
    float a[4] = {1, 1, 1, 1}, b[4] = {1, 1, 1, 1}, oa[4] = {9, 9, 9, 9}, ob[4] = {9, 9, 9, 9};
    float* in[2] = {a, b};
    float* out[2] = {oa, ob};
    probe()->gain = -1.0f;
    effect->processReplacing(effect, in, out, 4);
    for (float v : oa) EXPECT_EQ(v, 0.0f);
    for (float v : ob) EXPECT_EQ(v, 0.0f);
}

TEST_F(AudioEffectTest, HostCalls)
{
    // Drops the version request made during creation, so that the indexes below start at the first
    // call of this test.
    g_calls.clear();
    probe()->wantEvents();
    g_time.tempo = 133.0;
    VstTimeInfo* t = probe()->getTimeInfo(kVstTempoValid);
    ASSERT_EQ(t, &g_time);
    EXPECT_EQ(t->tempo, 133.0);
    VstEvents events{};
    EXPECT_TRUE(probe()->sendVstEventsToHost(&events));
    EXPECT_FALSE(probe()->sendVstEventsToHost(nullptr));
    // Sets the parameter in the plug-in as well as reporting it to the host; the gain is checked
    // at the end.
    probe()->setParameterAutomated(0, 0.5f);
    EXPECT_EQ(probe()->updateSampleRate(), 48000.0);
    // Six calls were made on the plug-in but five arrived: the null event list is turned down
    // before it reaches the host.
    ASSERT_EQ(g_calls.size(), 5u);
    EXPECT_EQ(g_calls[0].opcode, audioMasterWantMidi);
    EXPECT_EQ(g_calls[0].value, 1);
    EXPECT_EQ(g_calls[1].opcode, audioMasterGetTime);
    EXPECT_EQ(g_calls[1].value, kVstTempoValid);
    EXPECT_EQ(g_calls[2].opcode, audioMasterProcessEvents);
    EXPECT_EQ(g_calls[3].opcode, audioMasterAutomate);
    EXPECT_EQ(g_calls[3].opt, 0.5f);
    EXPECT_EQ(probe()->gain, 0.5f);
}

TEST_F(AudioEffectTest, SpeakerArrangements)
{
    VstSpeakerArrangement* mono = nullptr;
    VstSpeakerArrangement* wide = nullptr;
    ASSERT_TRUE(probe()->allocateArrangement(&mono, 1));
    ASSERT_TRUE(probe()->allocateArrangement(&wide, 12));
    EXPECT_EQ(mono->type, kSpeakerArrMono);
    EXPECT_EQ(wide->type, kSpeakerArrUserDefined);
    EXPECT_EQ(wide->numChannels, 12);
    // A negative count fails and sets the pointer to null, which is why mono is allocated again
    // below.
    EXPECT_FALSE(probe()->allocateArrangement(&mono, -1));
    EXPECT_EQ(mono, nullptr);
    ASSERT_TRUE(probe()->allocateArrangement(&mono, 1));
    // The input arrangement travels as an integer in value, the output one in ptr.
    EXPECT_EQ(Dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(mono), wide), 1);
    VstSpeakerArrangement* in = nullptr;
    VstSpeakerArrangement* out = nullptr;
    EXPECT_EQ(Dispatch(effGetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&in), &out), 1);
    ASSERT_NE(in, nullptr);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(in->numChannels, 1);
    EXPECT_EQ(out->numChannels, 12);
    EXPECT_EQ(out->type, kSpeakerArrUserDefined);
    EXPECT_EQ(Dispatch(effSetSpeakerArrangement, 0, 0, nullptr), 0);
    probe()->deallocateArrangement(&mono);
    probe()->deallocateArrangement(&wide);
}

TEST(AudioEffectLifetime, CloseDeletesTheObject)
{
    bool deleted = false;
    g_deleted = &deleted;
    AEffect* e = CreateVstEffect<Probe>(&RecordingHost);
    ASSERT_NE(e, nullptr);
    // The object is gone after this call, so e must not be used again.
    EXPECT_EQ(e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f), 1);
    EXPECT_TRUE(deleted);
    // Reset because the flag is a local variable and a later probe would write through a dangling
    // pointer.
    g_deleted = nullptr;
}

TEST(AudioEffectLifetime, NoPluginWithoutAHost)
{
    EXPECT_EQ(CreateVstEffect<Probe>(nullptr), nullptr);
    auto silent = [](AEffect*, int32_t, intptr_t, intptr_t, void*, float) -> intptr_t { return 0; };
    EXPECT_EQ(CreateVstEffect<Probe>(silent), nullptr);
}

TEST(VstStrings, CopyCutsWholeCharacters)
{
    struct Case {
        const char* src;
        size_t max;
        const char* expected;
    };
    // The limit is in bytes, and a character that does not fit whole is dropped. A limit of 3
    // would keep "ab" and half of the two-byte é, so only "ab" stays; 5 holds one three-byte euro
    // sign, not two.
    const Case cases[] = {
        {"Gain", 31, "Gain"},
        {"Frequency", 7, "Frequen"},
        {"ab\xC3\xA9", 3, "ab"},  // é would be split
        {"ab\xC3\xA9", 4, "ab\xC3\xA9"},
        {"\xE2\x82\xAC\xE2\x82\xAC", 5, "\xE2\x82\xAC"},  // two euro signs
        {nullptr, 5, ""},
        {"x", 0, ""},
    };
    for (const Case& c : cases) {
        char buf[64];
        std::memset(buf, 'z', sizeof buf);
        CopyVstString(buf, c.src, c.max);
        EXPECT_STREQ(buf, c.expected) << (c.src != nullptr ? c.src : "(null)");
    }
}

TEST(VstStrings, DisplayHelpersIgnoreTheLocale)
{
    char text[16];
    AudioEffect::float2string(0.5f, text);
    EXPECT_STREQ(text, "0.500");
    AudioEffect::dB2string(1.0f, text);
    EXPECT_STREQ(text, "0.00");
    // Zero has no finite level in decibels, so it gets a text of its own.
    AudioEffect::dB2string(0.0f, text);
    EXPECT_STREQ(text, "-oo");
    AudioEffect::int2string(-42, text);
    EXPECT_STREQ(text, "-42");
    // With three decimals this would be "123456.000"; the text is cut to seven characters, which
    // leaves the bare point.
    AudioEffect::float2string(123456.0f, text);
    EXPECT_STREQ(text, "123456.");
}

}  // namespace
