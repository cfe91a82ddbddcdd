#pragma once
// Test rig for the plug-in object: a recording host callback, a project of
// choice, and a small wrapper over the effect record the entry returns.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/vst2/AEffect.h"
#include "platform/vst2/Opcodes.h"
#include "platform/vst2/VstEvents.h"
#include "shell/CVarnolaAppVST.h"
#include "shell/PluginProject.h"
#include "shell/VnVst.h"
#include "testkit/LevelProject.h"

namespace shell_test {

struct HostCall {
    int32_t opcode;
    intptr_t index;
    intptr_t value;
    float opt;
};

struct HostMidi {
    int32_t delta;
    std::vector<uint8_t> bytes;
    bool operator==(const HostMidi&) const = default;
};

// The host every test plug-in talks to (one at a time per process).
class RecordingHost {
public:
    RecordingHost();
    ~RecordingHost();
    static intptr_t Callback(AEffect* effect, int32_t opcode, intptr_t index, intptr_t value, void* ptr, float opt);

    std::vector<HostCall> Calls() const;
    std::vector<HostCall> CallsOf(int32_t opcode) const;
    std::vector<HostMidi> Midi() const;
    void Clear();

    intptr_t version = 2400;  // answer to audioMasterVersion

private:
    intptr_t Answer(int32_t opcode, intptr_t index, intptr_t value, void* ptr, float opt);
    mutable std::mutex mutex_;
    std::vector<HostCall> calls_;
    std::vector<HostMidi> midi_;
};

// The level effect titled "Test Level": stereo, four programs, level 0.5
// in program 0.
LevelProject TestProject();

// Installs an opener that serves `project` (or nothing) while alive.
class ScopedProject {
public:
    explicit ScopedProject(const LevelProject& project);
    // A project stored before: every instance opened gets its handles.
    explicit ScopedProject(std::vector<uint8_t> stored);
    explicit ScopedProject(std::nullptr_t);
    explicit ScopedProject(ProjectOpener opener);
    ~ScopedProject();
};

// An instance made through the library entry; closed on destruction.
class Plugin {
public:
    explicit Plugin(AEffect* effect) : e(effect) {}
    ~Plugin();
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    intptr_t Dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f);
    void Start(float rate = 44100.0f, int32_t block = 512);
    // Runs one block; inputs and outputs one vector per channel.
    void Process(std::vector<std::vector<float>>& in, std::vector<std::vector<float>>& out, int32_t frames,
                 bool replacing = true) noexcept;
    std::string Text(int32_t opcode, int32_t index = 0);
    void SetParameter(int32_t index, float value) { e->setParameter(e, index, value); }
    float GetParameter(int32_t index) { return e->getParameter(e, index); }

    VnVst& Object() const { return *static_cast<VnVst*>(static_cast<AudioEffect*>(e->object)); }

    AEffect* e;
};

// A change made on the GUI thread reaches the audio side when the plug-in's
// output module next reads the GUI-to-audio queue, about every 10 ms (441
// samples at 44100 Hz, in whole blocks).
inline constexpr int32_t kQueueServiceFrames = 441 + 128;
// A level change glides over sample rate / 32 samples (1378 at 44100 Hz),
// once it has arrived.
inline constexpr int32_t kSettleFrames = 1500 + kQueueServiceFrames;

// Constant input blocks through the plug-in; the outputs of the last block.
std::vector<std::vector<float>> RunConstant(Plugin& p, float left, float right, int32_t frames, int blocks = 1);

std::unique_ptr<Plugin> MakePlugin();

}  // namespace shell_test
