#pragma once
// One registered module type run alone in the headless engine, built the way
// a document builds it: every pin it lists (two copies of a duplicated pin),
// each audio input fed by a signal source, each audio output recorded, the
// MIDI inputs fed from the host's MIDI and the MIDI outputs collected. Files
// a module names resolve in a folder of the rig's own, removed with it. Used
// by the conformance test over every module and by the module benchmark.
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/text/CString.h"
#include "testkit/EngineHarness.h"
#include "testkit/TempFolder.h"

class UPlug;
class midi_output;
class ug_base;
class ug_signal_recorder;
class ug_signal_source;

namespace vn::testkit {

class ModuleRig {
public:
    // Copies of a duplicated (auto-duplicate or variable) pin.
    static constexpr int kDuplicates = 2;
    // The host's declared block size: the engine's sub-block follows it.
    static constexpr int kDeclaredBlock = 512;

    // Every registered module type that makes a processing object, by ID.
    static std::vector<CString> ProcessingTypes();

    // A value per audio input and absolute sample.
    using Signal = std::function<float(int input, uint32_t sample)>;

    explicit ModuleRig(const CString& type_id, float sample_rate = 44100.0f);
    ~ModuleRig();
    ModuleRig(const ModuleRig&) = delete;
    ModuleRig& operator=(const ModuleRig&) = delete;

    // Null when the type is not registered or makes no processing object.
    ug_base* Module() const noexcept { return module_; }
    int AudioInputs() const noexcept { return static_cast<int>(sources_.size()); }
    int AudioOutputs() const noexcept { return static_cast<int>(recorders_.size()); }
    int MidiInputs() const noexcept { return midi_inputs_; }
    // The module's inputs that take a value (not audio, not MIDI).
    const std::vector<UPlug*>& ValueInputs() const noexcept { return value_inputs_; }

    // Before Start.
    void SetValueInputs(std::u16string_view text);
    void SetSignal(Signal signal, bool streaming);
    // Every audio input plays the table over and over (streaming); cheaper
    // than a signal function, for timing.
    void SetPeriodicSignal(std::vector<float> table);
    // Opens the graph; the recorders keep up to `frames` samples each.
    void Start(size_t frames);

    // Runs `frames` samples in host blocks of the given sizes (cycled).
    // `midi` is called at the start of each host block with its first sample
    // and length and may send MIDI through the given output.
    using MidiScript = std::function<void(const midi_output& out, uint32_t block_start, int frames)>;
    void Run(int frames, const std::vector<int>& host_blocks, const MidiScript& midi = nullptr);

    // Every recorded sample of audio output n.
    const std::vector<float>& Output(int n) const;
    // True when the module has left the run list (it sleeps).
    bool Sleeping() const noexcept;
    EngineHarness& Harness() noexcept { return h_; }

private:
    static float SignalThunk(const void* context, int input, uint32_t sample);

    TempFolder files_;
    EngineHarness h_;
    ug_base* module_ = nullptr;
    std::vector<ug_signal_source*> sources_;
    std::vector<ug_signal_recorder*> recorders_;
    std::vector<UPlug*> value_inputs_;
    int midi_inputs_ = 0;
    bool from_library_ = false;  // a module library's type
    Signal signal_;
    std::vector<float> table_;
    std::vector<float> host_out_;
};

}  // namespace vn::testkit
