/*
 * Supplies fuzz targets with stored sample projects and with a small VST 2 host that runs a
 * plug-in on any project bytes. Each sample project is built and stored on first use and then
 * returned by reference from a static. HostedPlugin creates the effect from the bytes in its
 * constructor, Start opens and switches it on, Process plays one block with optional MIDI, and the
 * destructor closes it. If no effect could be created, these calls do nothing.
 */
#include "tests/fuzz/FuzzSupport.h"

#include <algorithm>
#include <memory>

#include "document/CContainer.h"
#include "document/CPlugIO4.h"
#include "document/CUG.h"
#include "platform/vst2/Opcodes.h"
#include "platform/vst2/VstEvents.h"
#include "platform/win/MessageBox.h"
#include "registry/IPlug.h"
#include "shell/CVarnolaAppVST.h"
#include "shell/EmbeddedProject.h"
#include "shell/PluginProject.h"
#include "shell/VnVstEntry.h"
#include "testkit/LevelProject.h"
#include "testkit/ProjectBuilder.h"
#include "testkit/SkinSample.h"

namespace vn::fuzz {

namespace {

// Answers every message box with OK at once, so a run never waits for a user.
class SilentSink final : public vn::win::MessageSink {
public:
    int Show(const vn::win::MessageBoxRequest&) noexcept override { return vn::win::IDOK; }
};

constexpr float kSampleRate = 44100.0f;
constexpr int32_t kMaxChannels = 16;
// Length of every channel buffer, and therefore the largest block Process may ask for.
constexpr int32_t kMaxFrames = 4096;
constexpr int32_t kMaxMidiEvents = 64;

// Reports VST 2.4 when asked for the version and answers 0 to everything else. It doesn't use the
// effect pointer, so it can be called while VnVstMain is still creating the effect.
intptr_t HostCallback(AEffect*, int32_t opcode, intptr_t, intptr_t, void*, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}

}  // namespace

void QuietMessages()
{
    static SilentSink sink;
    // The static's initializer installs the sink once however often this is called; the comma
    // makes the value true whatever SetMessageSink returns. The sink is static too, since the
    // pointer to it is kept in use after this function returns.
    static const bool installed = (vn::win::SetMessageSink(&sink), true);
    (void)installed;
}

const std::vector<uint8_t>& LevelProjectBytes()
{
    static const std::vector<uint8_t> bytes = LevelProject().Store();
    return bytes;
}

// A polyphonic patch: MIDI enters the patch and goes to the automator and to the Voice container,
// where gate and velocity feed the two inputs of a Level Adj. The voice's output and the slider
// then feed the ring modulator, whose output leaves the patch.
const std::vector<uint8_t>& SynthProjectBytes()
{
    static const std::vector<uint8_t> bytes = [] {
        using vn::testkit::PinNamed;
        vn::testkit::ProjectBuilder b;
        CContainer* patch = b.AddContainer(b.Root(), CString(u"Patch"));
        CUG* io = patch->EnsureIOModule();
        CUG* automator = b.AddModule(patch, CString(u"VN Patch Automator"), CString(u"Automator"));
        CContainer* voice = b.AddContainer(patch, CString(u"Voice"));
        CUG* voiceIo = voice->EnsureIOModule();
        CUG* notes = b.AddModule(voice, CString(u"Midi to CV"), CString(u"Notes"));
        CUG* level = b.AddModule(voice, CString(u"Level Adj"), CString(u"Amp"));
        CUG* ring = b.AddModule(patch, CString(u"Ring Modulator"), CString(u"Ring"));
        CUG* slider = b.AddModule(patch, CString(u"Slider"), CString(u"Volume"));
        // Left unconnected; it is here so that the stored project also contains a disabled module.
        b.AddModule(patch, CString(u"Level Adj"), CString(u"Off"))->SetDisabled(true);
        // Held in a variable so that both connections below start from the same pin.
        IPlug* midi = io->FindLastSparePlug();
        b.Connect(patch, midi, PinNamed(automator, CString(u"MIDI In")));
        b.Connect(patch, midi, voiceIo->FindLastSparePlug());
        // Connecting to the spare plug above gave the voice's IO module a real MIDI pin. It is
        // found by type rather than by name, and spare pins are passed over.
        IPlug* midiInside = nullptr;
        for (IPlug* pin : voiceIo->Plugs())
            if (pin->GetDatatype() == DT_MIDI && !pin->IsSpare()) midiInside = pin;
        if (midiInside) b.Connect(voice, midiInside, PinNamed(notes, CString(u"MIDI In")));
        b.Connect(voice, PinNamed(notes, CString(u"Gate")), PinNamed(level, CString(u"Input 1")));
        b.Connect(voice, PinNamed(notes, CString(u"Velocity")), PinNamed(level, CString(u"Input 2")));
        b.Connect(voice, PinNamed(level, CString(u"Output")), voiceIo->FindLastSparePlug());
        // The counterpart on the container's outer side: the audio output that exists once the amp
        // has been connected to the inner spare plug. This search must therefore follow that
        // connection.
        IPlug* voiceOut = nullptr;
        for (IPlug* pin : voice->Plugs())
            if (pin->GetDatatype() == DT_FSAMPLE && pin->GetDirection() == DR_OUT && !pin->IsSpare()) voiceOut = pin;
        if (voiceOut) b.Connect(patch, voiceOut, PinNamed(ring, CString(u"Input 1")));
        b.Connect(patch, PinNamed(slider, CString(u"Signal Out")), PinNamed(ring, CString(u"Input 2")));
        b.Connect(patch, PinNamed(ring, CString(u"Output")), io->FindLastSparePlug());
        DocumentSettings settings;
        settings.projectName = CString(u"Fuzz Synth");
        settings.uniqueId = CString(u"FzSy");
        settings.pluginFlags = 1;
        settings.programCount = 4;
        return b.StoreDocument(settings);
    }();
    return bytes;
}

// One Level Adj between the patch's input and output, stored together with sample skins so that
// the bytes also cover the skin data.
const std::vector<uint8_t>& SkinnedProjectBytes()
{
    static const std::vector<uint8_t> bytes = [] {
        using vn::testkit::PinNamed;
        vn::testkit::ProjectBuilder b;
        CContainer* patch = b.AddContainer(b.Root(), CString(u"Patch"));
        CUG* io = patch->EnsureIOModule();
        CUG* level = b.AddModule(patch, CString(u"Level Adj"), CString(u"Gain"));
        b.Connect(patch, io->FindLastSparePlug(), PinNamed(level, CString(u"Input 1")));
        b.Connect(patch, PinNamed(level, CString(u"Output")), io->FindLastSparePlug());
        DocumentSettings settings;
        settings.projectName = CString(u"Fuzz Skins");
        settings.uniqueId = CString(u"FzSk");
        settings.programCount = 1;
        const std::unique_ptr<SkinList> skins = vn::testkit::MakeSampleSkins();
        return b.StoreDocument(settings, nullptr, skins.get());
    }();
    return bytes;
}

HostedPlugin::HostedPlugin(std::vector<uint8_t> project)
{
    QuietMessages();
    // The opener is static to CVarnolaAppVST, so it is set just around VnVstMain and cleared
    // afterwards. Construct one HostedPlugin at a time, or one could open the other's project. The
    // lambda owns the bytes, which keeps them alive for as long as the opener is.
    CVarnolaAppVST::SetProjectOpener(
        [bytes = std::move(project)](CVarnolaAppBase*, std::u16string& error) -> std::unique_ptr<PluginProject> {
            return OpenProjectBytes(bytes, nullptr, error);
        });
    effect_ = VnVstMain(&HostCallback);
    CVarnolaAppVST::SetProjectOpener({});
    if (!effect_) return;
    // A negative count becomes 0; cast directly to size_t, -1 would ask for an enormous number of
    // buffers.
    const auto channels = [](int32_t n) { return static_cast<size_t>(std::clamp(n, 0, kMaxChannels)); };
    // The inputs hold a constant 0.25 that is never refilled, so the plug-in has a nonzero signal
    // to work on in every block.
    in_.assign(channels(effect_->numInputs), std::vector<float>(kMaxFrames, 0.25f));
    out_.assign(channels(effect_->numOutputs), std::vector<float>(kMaxFrames, 0.0f));
}

HostedPlugin::~HostedPlugin()
{
    // In VST 2 effClose makes the plug-in free its own effect, so nothing is deleted here and
    // effect_ is dead afterwards.
    if (effect_) effect_->dispatcher(effect_, effClose, 0, 0, nullptr, 0.0f);
}

intptr_t HostedPlugin::Dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    return effect_ ? effect_->dispatcher(effect_, opcode, index, value, ptr, opt) : 0;
}

// Sample rate and block size are sent before effMainsChanged with 1, because a VST 2 plug-in
// prepares for processing when it is switched on.
void HostedPlugin::Start(int32_t block)
{
    Dispatch(effOpen);
    Dispatch(effSetSampleRate, 0, 0, nullptr, kSampleRate);
    Dispatch(effSetBlockSize, 0, block);
    Dispatch(effMainsChanged, 0, 1);
}

// Reads midi in groups of four bytes: a time offset, then three message bytes. An incomplete last
// group is dropped, so 7 bytes give one event, and reading stops after kMaxMidiEvents events.
void HostedPlugin::Process(int32_t frames, std::span<const uint8_t> midi)
{
    if (!effect_) return;
    // At least 1, because frames is the divisor below, and at most the length of the channel
    // buffers.
    frames = std::clamp(frames, 1, kMaxFrames);
    std::vector<VstMidiEvent> events;
    for (size_t i = 0; i + 3 < midi.size() && events.size() < kMaxMidiEvents; i += 4) {
        VstMidiEvent e{};
        e.type = kVstMidiType;
        e.byteSize = sizeof e;
        // Keeps the offset inside the block: byte 200 with 64 frames gives 8. Offsets are not
        // sorted, so later events may lie earlier in the block.
        e.deltaFrames = midi[i] % frames;
        for (int k = 0; k < 3; ++k) e.midiData[k] = static_cast<char>(midi[i + 1 + static_cast<size_t>(k)]);
        events.push_back(e);
    }
    // The list stays alive until the block has run: the plug-in reads it then.
    // The header's two inline event pointers grow into the storage behind it.
    std::vector<uint8_t> storage;
    if (!events.empty()) {
        storage.resize(sizeof(VstEvents) + events.size() * sizeof(VstEvent*));
        auto* list = reinterpret_cast<VstEvents*>(storage.data());
        list->numEvents = static_cast<int32_t>(events.size());
        VstEvent** slots = list->events;
        // The slots hold addresses of elements of events, so that vector must not grow from here
        // on.
        for (size_t i = 0; i < events.size(); ++i) slots[i] = reinterpret_cast<VstEvent*>(&events[i]);
        Dispatch(effProcessEvents, 0, 0, list);
    }
    std::vector<float*> ins, outs;
    for (auto& c : in_) ins.push_back(c.data());
    for (auto& c : out_) outs.push_back(c.data());
    // Called directly rather than through Dispatch, which is why this method checks effect_
    // itself.
    effect_->processReplacing(effect_, ins.data(), outs.data(), frames);
}

}  // namespace vn::fuzz
