#pragma once
// A patch of "VST Input", one "VST Plugin" module hosting a probe plug-in
// and "VST Output", each plug-in channel wired to the host's, run in the
// headless engine; and a GUI client that records what the module tells it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "document/CContainer.h"
#include "document/CUG.h"
#include "document/Ctl_VST_Plugin.h"
#include "document/ug_vst_plugin.h"
#include "parameters/IGuiHostParameter.h"
#include "platform/win/Thread.h"
#include "registry/IPlug.h"
#include "registry/ModuleRegistry.h"
#include "testkit/EngineHarness.h"
#include "testkit/ProjectBuilder.h"
#include "tests/plugins/HostedProbeLog.h"

namespace vst_test {

using vn::testkit::ProjectBuilder;

// What the GUI side posts reaches the audio side with the plug-in output's
// queue service, every few engine blocks (about 10 ms).
inline constexpr int kQueueServiceFrames = 1024;

// The n-th pin (0 first) of a module with this name; null when there is none.
inline IPlug* NthPin(CUG* module, const char16_t* name, int n)
{
    for (IPlug* pin : module->Plugs())
        if (pin->GetName() == name && n-- == 0) return pin;
    return nullptr;
}

inline std::vector<std::u16string> PinNames(CUG* module)
{
    std::vector<std::u16string> names;
    for (IPlug* pin : module->Plugs()) names.push_back(pin->GetName().str());
    return names;
}

// A "VST Plugin" document module hosting `file`, not yet in a container.
inline Ctl_VST_Plugin* MakeModule(const std::string& file)
{
    auto* module = dynamic_cast<Ctl_VST_Plugin*>(ModuleRegistry::Instance().CreateDocObject(CString(u"VST Plugin")));
    if (!module) return nullptr;
    module->SetFileName(CString::FromUtf8(file));
    module->LoadPlugin(hosted_probe::PathText(file));
    return module;
}

struct Rig {
    // Settings: pin name and value text, given to the module before the
    // graph is built.
    explicit Rig(const std::string& file, int host_block = 64,
                 std::vector<std::pair<const char16_t*, const char16_t*>> settings = {})
        : engine(44100.0f, host_block), block(host_block)
    {
        in = b.AddModule(b.Root(), CString(u"VST Input"), CString(u"In"));
        vst = MakeModule(file);
        b.Root()->InsertChild(vst);
        vst->Attach(false);
        out = b.AddModule(b.Root(), CString(u"VST Output"), CString(u"Out"));
        for (const auto& [pin, value] : settings) vst->FindPlugByName(CString(pin))->SetDefault(CString(value));
        b.Connect(b.Root(), vst->FindPlugByName(CString(u"MIDI Out")), out->FindPlugByName(CString(u"MIDI In")));
        b.Connect(b.Root(), in->FindPlugByName(CString(u"MIDI Out")), vst->FindPlugByName(CString(u"MIDI In")));
        const int inputs = vst->Plugin().GetNumInputs();
        const int outputs = vst->Plugin().GetNumOutputs();
        for (int i = 0; i < inputs; ++i) b.Connect(b.Root(), NthPin(in, u"Audio", i), NthPin(vst, u"Signal in", i));
        for (int i = 0; i < outputs; ++i) b.Connect(b.Root(), NthPin(vst, u"Signal Out", i), NthPin(out, u"Audio", i));
        channels_in = inputs;
        channels_out = outputs;
        engine.BuildFromDocument(b.Root());
        engine.Start();
        processing = dynamic_cast<ug_vst_plugin*>(vst->GetDspModule());
    }

    // Runs `frames` samples through host blocks; inputs are functions of the
    // absolute sample, outputs are recorded.
    AudioChannels Run(int frames, float (*input)(int channel, int sample) = nullptr,
                      std::vector<HostMidiMessage> midi = {}, std::vector<HostMidiMessage>* midi_out = nullptr)
    {
        AudioChannels result(static_cast<size_t>(channels_out));
        for (int done = 0; done < frames; done += block) {
            AudioChannels ins(static_cast<size_t>(std::max(channels_in, 1)), std::vector<float>(block, 0.0f));
            for (int c = 0; c < channels_in && input; ++c)
                for (int s = 0; s < block; ++s) ins[c][s] = input(c, clock + s);
            AudioChannels outs(static_cast<size_t>(std::max(channels_out, 1)), std::vector<float>(block, 0.0f));
            std::vector<HostMidiMessage> now;
            for (auto it = midi.begin(); it != midi.end();) {
                if (it->delta < clock + block) {
                    now.push_back({it->delta - clock, it->bytes});
                    it = midi.erase(it);
                } else {
                    ++it;
                }
            }
            std::vector<HostMidiMessage> sent;
            engine.ProcessBlock(ins, outs, block, now, &sent);
            for (auto& m : sent) {
                m.delta += clock;
                if (midi_out) midi_out->push_back(m);
            }
            for (int c = 0; c < channels_out; ++c) result[c].insert(result[c].end(), outs[c].begin(), outs[c].end());
            clock += block;
        }
        return result;
    }

    ProjectBuilder b;
    EngineHarness engine;
    CUG* in = nullptr;
    Ctl_VST_Plugin* vst = nullptr;
    CUG* out = nullptr;
    ug_vst_plugin* processing = nullptr;
    int block;
    int clock = 0;
    int channels_in = 0;
    int channels_out = 0;
};

// One field change a client was told of, with the thread it came on.
struct FieldChange {
    int32_t handle;
    int32_t field;
    int32_t voice;
    std::vector<uint8_t> bytes;
    vn::win::ThreadId thread;

    std::u16string Text() const
    {
        std::u16string t(bytes.size() / 2, u'\0');
        std::memcpy(t.data(), bytes.data(), t.size() * 2);
        return t;
    }
    float Float() const
    {
        float f = 0.0f;
        if (bytes.size() >= sizeof f) std::memcpy(&f, bytes.data(), sizeof f);
        return f;
    }
};

class RecordingClient final : public IPluginGui {
public:
    void OnParameterFieldChanged(int32_t handle, int32_t field, int32_t voice, const void* data, int32_t size) override
    {
        const auto* b = static_cast<const uint8_t*>(data);
        changes.push_back({handle, field, voice,
                           b ? std::vector<uint8_t>(b, b + std::max(size, 0)) : std::vector<uint8_t>{},
                           vn::win::GetCurrentThreadId()});
    }
    std::vector<FieldChange> changes;
};

}  // namespace vst_test
