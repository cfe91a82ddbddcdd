// A VST 2 plug-in for the tests of hosting plug-ins inside a patch, written
// on the raw effect record so that every answer is under the test's
// control. VN_PROBE_VARIANT picks one of the variants listed in
// HostedProbe.h. The plug-in logs what it is asked and what it receives,
// for the tests to read through its extra exports.
//
// Processing: output k is input (k mod inputs) times 2 x "Gain" (0.5: unity);
// the synth variant writes an impulse of velocity / 127 at each note on.

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/vst2/AEffect.h"
#include "platform/vst2/Opcodes.h"
#include "platform/vst2/VstEvents.h"
#include "tests/plugins/HostedProbe.h"

namespace {

// The values index kConfigs, so both lists must keep the same order.
enum Variant {
    MAIN,
    VERSION1,
    CHUNKS,
    SYNTH,
    SIX_OUT,
    ONE_IN,
    THREADS,
    GAK,
    TANK,
    RNBW,
    THROWING,
};

// Rows of kConfigs fill these fields by position; a new field must be added at the same place in
// each row.
struct Config {
    const char* name;
    int32_t id;
    int32_t vstVersion;
    int32_t programs;
    int32_t params;
    int32_t inputs;
    int32_t outputs;
    int32_t flags;
    bool sendsMidi;
    bool ownThread;
    // Makes effOpen throw; construction itself still succeeds.
    bool throwOnOpen;
};

// Despite its name it also carries the editor flag, so all variants report an editor.
constexpr int32_t kReplacing = effFlagsCanReplacing | effFlagsHasEditor;

// One row per Variant value, in that order. Programs and params must not exceed 3, the size of the
// name and value arrays in Probe.
constexpr Config kConfigs[] = {
    {"VN Hosted Probe", VstFourCC('V', 'n', 'H', 'p'), 2400, 3, 3, 2, 2, kReplacing, false, false, false},
    {"", VstFourCC('V', 'n', 'H', '1'), 1, 3, 2, 2, 2, kReplacing, false, false, false},
    {"VN Chunk Probe", VstFourCC('V', 'n', 'H', 'c'), 2400, 3, 2, 2, 2, kReplacing | effFlagsProgramChunks, false,
     false, false},
    {"VN Synth Probe", VstFourCC('V', 'n', 'H', 's'), 2400, 2, 1, 0, 2, kReplacing | effFlagsIsSynth, true, false,
     false},
    {"VN Six Out Probe", VstFourCC('V', 'n', 'H', '6'), 2400, 1, 1, 2, 6, kReplacing, false, false, false},
    {"VN One In Probe", VstFourCC('V', 'n', 'H', '6'), 2400, 1, 1, 1, 6, kReplacing, false, false, false},
    {"VN Thread Probe", VstFourCC('V', 'n', 'H', 't'), 2400, 2, 2, 2, 2, kReplacing, false, true, false},
    {"GakStoar Delta", VstFourCC('V', 'n', 'H', 'g'), 2400, 1, 2, 2, 2, kReplacing, false, false, false},
    {"SampleTank", VstFourCC('V', 'n', 'H', 'k'), 2400, 1, 2, 2, 2, kReplacing, false, false, false},
    {"VN Rnbw Probe", VstFourCC('R', 'N', 'B', 'W'), 2400, 1, 1, 2, 2, kReplacing, false, false, false},
    {"VN Throwing Probe", VstFourCC('V', 'n', 'H', 'x'), 2400, 1, 1, 2, 2, kReplacing, false, false, true},
};

constexpr const Config& kConfig = kConfigs[VN_PROBE_VARIANT];
constexpr const char* kProgramNames[] = {"Init", "Bright", "Dark"};
constexpr const char* kVersion1Names[] = {"One", "Two", "Three"};
// The second name holds the two UTF-8 bytes of an accented e, which gives the host a name outside
// ASCII. The hex escape ends at the x, which is no hex digit.
constexpr const char* kParamNames[] = {"Gain", "Level\xC3\xA9xtra", "Pan"};
constexpr int32_t kMaxEvents = 4096;
constexpr int32_t kMaxLog = 1 << 16;
// Written low byte first by GetChunk, so a chunk begins with the bytes 50 48 63 56.
constexpr uint32_t kChunkMagic = 0x56634850;  // 'VcHP'

// The log the tests read: shared by every instance of the library.
struct Log {
    // Guards the three vectors. The two atomics below are read and written without it.
    std::mutex lock;
    std::vector<hosted_probe::Call> calls;
    std::vector<hosted_probe::Event> events;
    std::vector<int32_t> hostCalls;
    std::atomic<int32_t> instances{0};
    std::atomic<intptr_t> versionAnswer{0};  // what the host answered inside main

    // The caller must hold the lock. Once a list has 65536 entries, new ones are dropped and the
    // oldest stay, which keeps the thread variant from growing it without limit.
    template <class T>
    static void Push(std::vector<T>& v, const T& x)
    {
        if (v.size() < static_cast<size_t>(kMaxLog)) v.push_back(x);
    }
};
Log g_log;

// One live effect. The host holds only the embedded AEffect, whose object field leads back here,
// so a Probe must stay at its address. Entry creates it with new and effClose deletes it; nothing
// else owns it.
class Probe {
public:
    explicit Probe(audioMasterCallback host) : host_(host)
    {
        effect_.magic = kEffectMagic;
        effect_.dispatcher = &Probe::Dispatcher;
        effect_.process = &Probe::ProcessAccumulating;
        effect_.processReplacing = &Probe::ProcessReplacing;
        effect_.setParameter = &Probe::SetParameter;
        effect_.getParameter = &Probe::GetParameter;
        effect_.numPrograms = kConfig.programs;
        effect_.numParams = kConfig.params;
        effect_.numInputs = kConfig.inputs;
        effect_.numOutputs = kConfig.outputs;
        effect_.flags = kConfig.flags;
        effect_.object = this;
        effect_.uniqueID = kConfig.id;
        effect_.version = 7;
        for (int32_t p = 0; p < kConfig.programs; ++p) {
            names_[p].fill('\0');
            const char* name = VN_PROBE_VARIANT == VERSION1 ? kVersion1Names[p % 3] : kProgramNames[p % 3];
            std::snprintf(names_[p].data(), names_[p].size(), "%s", name);
            // Parameter 0 is the gain, and 0.5 makes it unity. The others tell the programs apart:
            // 0.0 in program 0, 0.1 in program 1, 0.2 in program 2.
            for (int32_t i = 0; i < kConfig.params; ++i) values_[p][i] = i == 0 ? 0.5f : 0.1f * static_cast<float>(p);
        }
        // The version-1 variant starts on its second program.
        if (VN_PROBE_VARIANT == VERSION1) program_.store(1);
        g_log.instances.fetch_add(1);
    }
    ~Probe()
    {
        // The worker uses host_ and effect_, so it has to be finished before the members go.
        // Destroying a std::thread that is still joinable would also end the process.
        StopThread();
        g_log.instances.fetch_sub(1);
    }

    AEffect* Record() { return &effect_; }

private:
    static Probe* Of(AEffect* e) { return static_cast<Probe*>(e->object); }

    // Sends a call to the host after logging it. The kind sits above bit 15, so opcode and calling
    // thread share one number; calls that pass no kind are logged as the bare opcode.
    intptr_t Host(int32_t opcode, intptr_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f,
                  int32_t kind = 0)
    {
        {
            // Held for the log entry only. The host may call back into Dispatcher on this same
            // thread, which takes the lock again and would deadlock if it were still held.
            std::lock_guard<std::mutex> guard(g_log.lock);
            Log::Push(g_log.hostCalls, opcode | kind);
        }
        return host_(&effect_, opcode, index, value, ptr, opt);
    }

    // Entry point for the host's calls. Each is logged before it is carried out, so effClose and
    // an effOpen that throws still appear in the log.
    static intptr_t Dispatcher(AEffect* e, int32_t opcode, intptr_t index, intptr_t value, void* ptr, float opt)
    {
        Probe* self = Of(e);
        {
            std::lock_guard<std::mutex> guard(g_log.lock);
            Log::Push(g_log.calls,
                      hosted_probe::Call{opcode, static_cast<int32_t>(index), static_cast<int64_t>(value)});
        }
        // Handled here and not in Dispatch, so that no member code runs after the delete. The
        // record is part of the deleted object, so the host must not use it afterwards.
        if (opcode == effClose) {
            delete self;
            return 1;
        }
        return self->Dispatch(opcode, static_cast<int32_t>(index), value, ptr, opt);
    }

    intptr_t Dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float /*opt*/)
    {
        switch (opcode) {
        case effOpen:
            // The exception passes through Dispatcher to the host. The log lock has been released
            // by then.
            if (kConfig.throwOnOpen) throw std::runtime_error("the probe refuses to open");
            return 0;
        case effSetProgram:
            // A program number out of range is ignored and the current program stays.
            if (value >= 0 && value < kConfig.programs) program_.store(static_cast<int32_t>(value));
            return 0;
        case effGetProgram:
            return program_.load();
        case effSetProgramName:
            // Cuts the name to 63 characters plus the terminator.
            std::snprintf(names_[program_].data(), names_[program_].size(), "%s", static_cast<const char*>(ptr));
            return 0;
        case effGetProgramName:
            std::memcpy(ptr, names_[program_].data(), std::strlen(names_[program_].data()) + 1);
            return 0;
        case effGetProgramNameIndexed:
            // The version 1 variant gives no names by index, so its host has to select each
            // program and ask for the current name.
            if (kConfig.vstVersion <= 1 || index < 0 || index >= kConfig.programs) return 0;
            std::memcpy(ptr, names_[index].data(), std::strlen(names_[index].data()) + 1);
            return 1;
        case effGetParamName:
            std::strcpy(static_cast<char*>(ptr), index >= 0 && index < 3 ? kParamNames[index] : "Extra");
            return 0;
        case effGetParamDisplay:
            std::snprintf(static_cast<char*>(ptr), 16, "%.3f", static_cast<double>(Value(index)));
            return 0;
        case effGetParamLabel:
            std::strcpy(static_cast<char*>(ptr), "");
            return 0;
        case effCanBeAutomated:
            // Parameter 2 is the one reported as not automatable.
            return index != 2 ? 1 : 0;
        case effGetEffectName:
            std::strcpy(static_cast<char*>(ptr), kConfig.name);
            return 1;
        case effGetVstVersion:
            return kConfig.vstVersion;
        case effCanDo:
            // Only this question gets a definite yes (1) or no (-1); other questions get 0, which
            // in VST 2 means "don't know".
            if (ptr && std::strcmp(static_cast<const char*>(ptr), "sendVstMidiEvent") == 0)
                return kConfig.sendsMidi ? 1 : -1;
            return 0;
        case effMainsChanged:
            // Switching on starts the worker in the thread variant only. Switching off can call
            // StopThread for all variants, since it does nothing when no thread runs.
            if (value && kConfig.ownThread) StartThread();
            if (!value) StopThread();
            return 0;
        case effProcessEvents:
            Receive(static_cast<const VstEvents*>(ptr));
            return 1;
        case effGetChunk:
            // A non-zero index asks for the current program alone, zero for the whole bank.
            return GetChunk(index != 0, static_cast<void**>(ptr));
        case effSetChunk:
            return SetChunk(index != 0, static_cast<const uint8_t*>(ptr), static_cast<size_t>(value));
        case effEditOpen:
            editor_ = true;
            return 1;
        case effEditClose:
            editor_ = false;
            return 0;
        case effIdle:
            return 1;
        default:
            return 0;
        }
    }

    // Reads from the current program; an index out of range gives 0.
    float Value(int32_t index) const
    {
        return index >= 0 && index < kConfig.params ? values_[program_][index].load() : 0.0f;
    }

    static void SetParameter(AEffect* e, int32_t index, float value)
    {
        Probe* self = Of(e);
        // Writes into the current program only, so switching programs and back brings its values
        // back.
        if (index >= 0 && index < kConfig.params) self->values_[self->program_][index].store(value);
    }
    static float GetParameter(AEffect* e, int32_t index) { return Of(e)->Value(index); }

    // Logs the incoming events and keeps the note ons for the next Render. The lock covers the
    // whole loop because Push needs it; a null list is accepted and adds nothing.
    void Receive(const VstEvents* events)
    {
        std::lock_guard<std::mutex> guard(g_log.lock);
        for (int32_t i = 0; events && i < events->numEvents; ++i) {
            const VstEvent* e = events->events[i];
            hosted_probe::Event r{};
            r.type = e->type;
            r.delta = e->deltaFrames;
            if (e->type == kVstMidiType) {
                const auto* m = reinterpret_cast<const VstMidiEvent*>(e);
                r.size = 4;
                std::memcpy(r.bytes, m->midiData, 4);
                // Masking off the channel lets a note on of any channel through, such as 0x93.
                // Notes beyond kMaxEvents in a block are logged but neither played nor echoed.
                if (pending_ < kMaxEvents && (m->midiData[0] & 0xF0) == 0x90) notes_[pending_++] = *m;
            } else if (e->type == kVstSysExType) {
                const auto* s = reinterpret_cast<const VstMidiSysexEvent*>(e);
                r.size = s->dumpBytes;
                // size keeps the full length while at most 64 bytes are copied: a dump of 100
                // bytes is logged with size 100 and its first 64 bytes.
                std::memcpy(r.bytes, s->sysexDump, static_cast<size_t>(std::min<int32_t>(s->dumpBytes, 64)));
            }
            Log::Push(g_log.events, r);
        }
    }

    // The synth's answer: each note on back at its time, and a SysEx.
    void Echo()
    {
        if (!kConfig.sendsMidi || pending_ == 0) return;
        // Mirrors the head of an event list, with room for two events per note. Being static, it
        // stays off the audio thread's stack; the next Echo overwrites it, so the host has to copy
        // what it wants to keep.
        static struct {
            int32_t numEvents;
            intptr_t reserved;
            VstEvent* events[2 * kMaxEvents];
        } block;
        block.numEvents = 0;
        static std::array<VstMidiSysexEvent, kMaxEvents> sysex;
        static std::array<std::array<uint8_t, sizeof hosted_probe::kEchoSysex>, kMaxEvents> dumps;
        for (int32_t i = 0; i < pending_; ++i) {
            // Each note is followed directly by its SysEx at the same frame, so two notes make
            // four events. For key 60 the dump reads F0 7D 01 3C F7.
            block.events[block.numEvents++] = reinterpret_cast<VstEvent*>(&notes_[i]);
            std::memcpy(dumps[i].data(), hosted_probe::kEchoSysex, sizeof hosted_probe::kEchoSysex);
            dumps[i][3] = static_cast<uint8_t>(notes_[i].midiData[1]);
            sysex[i] = {};
            sysex[i].type = kVstSysExType;
            sysex[i].byteSize = 24;
            sysex[i].deltaFrames = notes_[i].deltaFrames;
            sysex[i].dumpBytes = static_cast<int32_t>(sizeof hosted_probe::kEchoSysex);
            sysex[i].sysexDump = reinterpret_cast<char*>(dumps[i].data());
            block.events[block.numEvents++] = reinterpret_cast<VstEvent*>(&sysex[i]);
        }
        Host(audioMasterProcessEvents, 0, 0, &block, 0.0f, hosted_probe::kFromProcess);
    }

    // Produces one block, then makes the host calls that belong to processing. The notes gathered
    // by Receive since the last block are used up here.
    void Render(float** in, float** out, int32_t frames, bool accumulate)
    {
        const float gain = 2.0f * Value(0);
        for (int32_t c = 0; c < kConfig.outputs; ++c) {
            for (int32_t s = 0; s < frames; ++s) {
                // Outputs beyond the inputs wrap around: with 2 inputs, output 5 carries input 1;
                // with 1 input, all outputs carry input 0. Without inputs, in is never read.
                const float x = kConfig.inputs > 0 ? in[c % kConfig.inputs][s] * gain : 0.0f;
                out[c][s] = accumulate ? out[c][s] + x : x;
            }
        }
        // Has to follow the loop above, which in replacing mode overwrites the output. Velocity
        // 127 adds 1.0 on output 0, and notes on the same frame add up. A note timed outside the
        // block makes no sound, though Echo still returns it.
        if (kConfig.inputs == 0) {
            for (int32_t i = 0; i < pending_; ++i) {
                const int32_t d = notes_[i].deltaFrames;
                if (d >= 0 && d < frames) out[0][d] += static_cast<float>(notes_[i].midiData[2]) / 127.0f;
            }
        }
        // Calls the host from inside processing. Automating parameter 1 here and parameter 0 in
        // the worker lets the two sources be told apart.
        if (kConfig.ownThread) {
            Host(audioMasterAutomate, 1, 0, nullptr, 0.25f, hosted_probe::kFromProcess);
            Host(audioMasterGetTime, 0, 0, nullptr, 0.0f, hosted_probe::kFromProcess);
            Host(audioMasterUpdateDisplay, 0, 0, nullptr, 0.0f, hosted_probe::kFromProcess);
            Host(audioMasterIdle, 0, 0, nullptr, 0.0f, hosted_probe::kFromProcess);
        }
        // Must run before pending_ is cleared, since it reads the same notes.
        Echo();
        pending_ = 0;
    }

    static void ProcessReplacing(AEffect* e, float** in, float** out, int32_t frames)
    {
        Of(e)->Render(in, out, frames, false);
    }
    static void ProcessAccumulating(AEffect* e, float** in, float** out, int32_t frames)
    {
        Of(e)->Render(in, out, frames, true);
    }

    // Chunks: magic, then the values of every program (bank) or of the
    // current one (program), little-endian floats.
    intptr_t GetChunk(bool program, void** data)
    {
        // The buffer belongs to the instance, so the pointer given out stays valid until the next
        // GetChunk or effClose.
        chunk_.clear();
        auto put = [this](uint32_t v) {
            for (int i = 0; i < 4; ++i) chunk_.push_back(static_cast<uint8_t>(v >> (8 * i)));
        };
        put(kChunkMagic);
        const int32_t first = program ? program_.load() : 0;
        const int32_t end = program ? first + 1 : kConfig.programs;
        for (int32_t p = first; p < end; ++p) {
            for (int32_t i = 0; i < kConfig.params; ++i) {
                uint32_t bits;
                const float v = values_[p][i].load();
                // Copies the float's bit pattern, not its number: 0.5 is 0x3F000000 and is stored
                // as 00 00 00 3F.
                std::memcpy(&bits, &v, 4);
                put(bits);
            }
        }
        *data = chunk_.data();
        return static_cast<intptr_t>(chunk_.size());
    }
    intptr_t SetChunk(bool program, const uint8_t* data, size_t size)
    {
        const int32_t first = program ? program_.load() : 0;
        const int32_t end = program ? first + 1 : kConfig.programs;
        // The exact size expected, with 4 bytes for the magic: 3 programs of 2 parameters make 4 +
        // 4 * 6 = 28 bytes, a single program 12. A program chunk sent as a bank is therefore
        // refused.
        const size_t need = 4 + 4 * static_cast<size_t>((end - first) * kConfig.params);
        uint32_t magic = 0;
        if (!data || size != need) return 0;
        std::memcpy(&magic, data, 4);
        // Size and magic are both checked before the first store, so a refused chunk leaves the
        // values as they were.
        if (magic != kChunkMagic) return 0;
        size_t at = 4;
        for (int32_t p = first; p < end; ++p) {
            for (int32_t i = 0; i < kConfig.params; ++i, at += 4) {
                float v;
                std::memcpy(&v, data + at, 4);
                values_[p][i].store(v);
            }
        }
        return 1;
    }

    // The thread variant: its own thread calls the host as a plug-in with a
    // worker or an animated display does.
    void StartThread()
    {
        // A repeated switch-on keeps the running worker; assigning to a joinable std::thread would
        // end the process.
        if (thread_.joinable()) return;
        // Set before the thread starts, or its loop could see false and end at once.
        running_.store(true);
        thread_ = std::thread([this] {
            float v = 0.0f;
            while (running_.load()) {
                using hosted_probe::kFromOwnThread;
                // Climbs in steps of 0.125 up to 1.0 and then restarts at 0.0, so each automation
                // call differs from the one before.
                v = v >= 1.0f ? 0.0f : v + 0.125f;
                Host(audioMasterAutomate, 0, 0, nullptr, v, kFromOwnThread);
                Host(audioMasterUpdateDisplay, 0, 0, nullptr, 0.0f, kFromOwnThread);
                Host(audioMasterNeedIdle, 0, 0, nullptr, 0.0f, kFromOwnThread);
                Host(audioMasterIdle, 0, 0, nullptr, 0.0f, kFromOwnThread);
                Host(audioMasterGetTime, 0, 0, nullptr, 0.0f, kFromOwnThread);
                Host(audioMasterGetSampleRate, 0, 0, nullptr, 0.0f, kFromOwnThread);
                Host(audioMasterGetBlockSize, 0, 0, nullptr, 0.0f, kFromOwnThread);
                Host(audioMasterGetDirectory, 0, 0, nullptr, 0.0f, kFromOwnThread);
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });
    }
    void StopThread()
    {
        // Clears the flag first, then waits for the worker to finish its current round of host
        // calls. A host that makes those calls wait for the thread now in effMainsChanged or
        // effClose would deadlock here.
        running_.store(false);
        if (thread_.joinable()) thread_.join();
    }

    AEffect effect_{};
    audioMasterCallback host_;
    // Atomic, like the values below, so the host may change programs or parameters on one thread
    // while another is processing.
    std::atomic<int32_t> program_{0};
    std::array<std::array<char, 64>, 3> names_{};
    // Indexed by program, then by parameter.
    std::array<std::array<std::atomic<float>, 3>, 3> values_{};
    // Only the first pending_ entries count. Neither field is atomic or locked in Render, so
    // events and processing for one instance must not overlap.
    std::array<VstMidiEvent, kMaxEvents> notes_{};
    int32_t pending_ = 0;
    std::vector<uint8_t> chunk_;
    bool editor_ = false;
    std::atomic<bool> running_{false};
    std::thread thread_;
};

AEffect* Entry(audioMasterCallback host)
{
    if (!host) return nullptr;
    // No record exists yet, so the effect argument is null and the call bypasses Probe::Host; it
    // does not show up in the host call log. The answer is stored before it is tested, which lets
    // a test see a 0 too.
    const intptr_t version = host(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f);
    g_log.versionAnswer.store(version);
    if (version == 0) return nullptr;
    // Ownership passes to the host, which releases the instance through effClose.
    return (new Probe(host))->Record();
}

// Returns the full count even if fewer entries were copied, so a caller can ask with a null
// pointer and 0 first, then size its buffer. The log may grow between the two calls.
template <class T>
int32_t Copy(const std::vector<T>& from, T* out, int32_t capacity)
{
    std::lock_guard<std::mutex> guard(g_log.lock);
    const auto n = static_cast<int32_t>(from.size());
    for (int32_t i = 0; i < n && i < capacity && out; ++i) out[i] = from[static_cast<size_t>(i)];
    return n;
}

}  // namespace

// The assembler label exports the function as main, a name C++ reserves for a program's own entry
// function. It has to stand on a declaration ahead of the definition.
extern "C" __attribute__((visibility("default"), used)) AEffect* vn_probe_main(audioMasterCallback host) __asm__(
    "main");
extern "C" AEffect* vn_probe_main(audioMasterCallback host)
{
    return Entry(host);
}

extern "C" __attribute__((visibility("default"))) int32_t vn_probe_calls(hosted_probe::Call* out, int32_t capacity)
{
    return Copy(g_log.calls, out, capacity);
}

extern "C" __attribute__((visibility("default"))) int32_t vn_probe_events(hosted_probe::Event* out, int32_t capacity)
{
    return Copy(g_log.events, out, capacity);
}

extern "C" __attribute__((visibility("default"))) int32_t vn_probe_host_calls(int32_t* out, int32_t capacity)
{
    return Copy(g_log.hostCalls, out, capacity);
}

// Empties the three lists only; the instance count and the version answer are kept.
extern "C" __attribute__((visibility("default"))) void vn_probe_clear()
{
    std::lock_guard<std::mutex> guard(g_log.lock);
    g_log.calls.clear();
    g_log.events.clear();
    g_log.hostCalls.clear();
}

extern "C" __attribute__((visibility("default"))) int32_t vn_probe_instances()
{
    return g_log.instances.load();
}

extern "C" __attribute__((visibility("default"))) intptr_t vn_probe_version_answer()
{
    return g_log.versionAnswer.load();
}
