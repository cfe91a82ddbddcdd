/*
 * Drives a plug-in the way a host would, in one process and without a real host. The entry gets a
 * static callback that forwards each call to the one live RecordingHost, which logs it under a
 * mutex and hands out copies. A ScopedProject sets the process-wide opener that supplies the
 * project, so it has to be in place before the plug-in opens one. Plugin then wraps the effect
 * record: Start, Process and Text all go through its function pointers, and destruction sends
 * effClose.
 */
#include "tests/shell/PluginRig.h"

#include <cstring>

#include "shell/EmbeddedProject.h"
#include "shell/VnVstEntry.h"

namespace shell_test {

namespace {
// The callback is a plain function pointer with no room for state, so the live host is found
// through this pointer.
RecordingHost* g_host = nullptr;
}

RecordingHost::RecordingHost()
{
    g_host = this;
}
RecordingHost::~RecordingHost()
{
    g_host = nullptr;
}

intptr_t RecordingHost::Callback(AEffect*, int32_t opcode, intptr_t index, intptr_t value, void* ptr, float opt)
{
    return g_host ? g_host->Answer(opcode, index, value, ptr, opt) : 0;
}

intptr_t RecordingHost::Answer(int32_t opcode, intptr_t index, intptr_t value, void* ptr, float opt)
{
    std::lock_guard lock(mutex_);
    // Logged before the switch, so opcodes answered with 0 are recorded too.
    calls_.push_back({opcode, index, value, opt});
    switch (opcode) {
    case audioMasterVersion:
        return version;
    case audioMasterProcessEvents: {
        const auto* events = static_cast<const VstEvents*>(ptr);
        // A null event list adds no messages but is still answered with 1.
        for (int32_t i = 0; events && i < events->numEvents; ++i) {
            const VstEvent* ev = events->events[i];
            HostMidi m{ev->deltaFrames, {}};
            if (ev->type == kVstMidiType) {
                const auto* me = reinterpret_cast<const VstMidiEvent*>(ev);
                for (char c : me->midiData) m.bytes.push_back(static_cast<uint8_t>(c));
            } else if (ev->type == kVstSysExType) {
                const auto* se = reinterpret_cast<const VstMidiSysexEvent*>(ev);
                m.bytes.assign(se->sysexDump, se->sysexDump + se->dumpBytes);
            }
            // An event of another type is kept as well, with its delta and no bytes.
            midi_.push_back(std::move(m));
        }
        return 1;
    }
    default:
        return 0;
    }
}

std::vector<HostCall> RecordingHost::Calls() const
{
    std::lock_guard lock(mutex_);
    return calls_;
}

std::vector<HostCall> RecordingHost::CallsOf(int32_t opcode) const
{
    std::vector<HostCall> out;
    // Calls() takes the lock itself and returns a copy; locking here too would lock the
    // non-recursive mutex twice.
    for (const HostCall& c : Calls())
        if (c.opcode == opcode) out.push_back(c);
    return out;
}

std::vector<HostMidi> RecordingHost::Midi() const
{
    std::lock_guard lock(mutex_);
    return midi_;
}

void RecordingHost::Clear()
{
    std::lock_guard lock(mutex_);
    calls_.clear();
    midi_.clear();
}

LevelProject TestProject()
{
    LevelProject project;
    project.title = CString(u"Test Level");
    project.uniqueId = CString(u"TsLv");
    project.product = CString(u"test product");
    return project;
}

ScopedProject::ScopedProject(const LevelProject& project) : ScopedProject(project.Store()) {}

ScopedProject::ScopedProject(std::vector<uint8_t> stored)
{
    // The lambda owns the bytes, so they outlive the constructor and each opening reads the same
    // stored project.
    CVarnolaAppVST::SetProjectOpener(
        [bytes = std::move(stored)](CVarnolaAppBase*, std::u16string& error) -> std::unique_ptr<PluginProject> {
            return OpenProjectBytes(bytes, nullptr, error);
        });
}

ScopedProject::ScopedProject(std::nullptr_t)
{
    CVarnolaAppVST::SetProjectOpener([](CVarnolaAppBase*, std::u16string& error) -> std::unique_ptr<PluginProject> {
        error = u"no project";
        return nullptr;
    });
}

ScopedProject::ScopedProject(ProjectOpener opener)
{
    CVarnolaAppVST::SetProjectOpener(std::move(opener));
}

ScopedProject::~ScopedProject()
{
    // Leaves an empty opener, not the previous one, so these scopes do not nest.
    CVarnolaAppVST::SetProjectOpener({});
}

Plugin::~Plugin()
{
    if (e) e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f);
}

intptr_t Plugin::Dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    return e->dispatcher(e, opcode, index, value, ptr, opt);
}

void Plugin::Start(float rate, int32_t block)
{
    // Rate and block size are set before effMainsChanged switches processing on.
    Dispatch(effOpen);
    Dispatch(effSetSampleRate, 0, 0, nullptr, rate);
    Dispatch(effSetBlockSize, 0, block);
    Dispatch(effMainsChanged, 0, 1);
}

void Plugin::Process(std::vector<std::vector<float>>& in, std::vector<std::vector<float>>& out, int32_t frames,
                     bool replacing) noexcept
{
    // Only pointers are passed on, so every channel must hold at least `frames` samples.
    std::vector<float*> ip, op;
    for (auto& c : in) ip.push_back(c.data());
    for (auto& c : out) op.push_back(c.data());
    if (replacing)
        e->processReplacing(e, ip.data(), op.data(), frames);
    else
        e->process(e, ip.data(), op.data(), frames);
}

std::string Plugin::Text(int32_t opcode, int32_t index)
{
    // Zeroed, so an opcode that writes nothing yields an empty string.
    char buffer[256] = {};
    Dispatch(opcode, index, 0, buffer);
    return buffer;
}

std::vector<std::vector<float>> RunConstant(Plugin& p, float left, float right, int32_t frames, int blocks)
{
    std::vector<std::vector<float>> in{std::vector<float>(static_cast<size_t>(frames), left),
                                       std::vector<float>(static_cast<size_t>(frames), right)};
    std::vector<std::vector<float>> out(2, std::vector<float>(static_cast<size_t>(frames), 0.0f));
    // The plug-in's state carries over between blocks while `out` is reused: 3 blocks of 64 frames
    // run 192 samples and return the last 64. With 0 blocks the result is silence.
    for (int b = 0; b < blocks; ++b) p.Process(in, out, frames);
    return out;
}

std::unique_ptr<Plugin> MakePlugin()
{
    AEffect* e = VnVstMain(&RecordingHost::Callback);
    return e ? std::make_unique<Plugin>(e) : nullptr;
}

}  // namespace shell_test
