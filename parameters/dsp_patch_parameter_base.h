#pragma once
#include <optional>
// The audio-side twin of a patch parameter: its own copy of the value rows,
// delivery of the current program's value to the module pins it drives, and
// the report of changes made on the audio thread back to its GUI twin. Found
// by its handle in the audio master's handle map. Audio thread only, except
// the set-up calls made while the graph is built.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/QueClient.h"
#include "engine/dsp_msg_target.h"
#include "parameters/PatchStorage.h"

class UPlug;
class dsp_patch_manager;
class my_input_stream;
class my_output_stream;

class dsp_patch_parameter_base : public dsp_msg_target, public QueClient {
public:
    dsp_patch_parameter_base() = default;
    // Leaves the controller map and, through QueClient, the waiting list of
    // the queue it waits in.
    ~dsp_patch_parameter_base() override;

    // "CCID", "CCSX", "meta" and "ppc" from the GUI twin.
    void ReceiveMessage(int id, my_input_stream& stream) override;
    // A controller value 0..1 for row voice, converted by the value type.
    virtual void OnControllerValue(uint32_t time, int voice, float x) noexcept;
    virtual bool IsVariableSize() const noexcept { return false; }
    virtual int32_t GetFixedSize() const noexcept { return 4; }
    // Reads one value ([int32 size] + bytes) into (voice, patch); false on a
    // short or oversized value (nothing stored).
    virtual bool ReadValue(my_input_stream& stream, int voice, int patch);
    virtual void WriteValue(my_output_stream& stream, int voice, int patch) const;
    virtual void ReadMetaData(my_input_stream& /*stream*/) {}
    // Copies the source plug's current value into (voice, effective patch);
    // true when the stored bytes changed.
    virtual bool SetVoiceValueFrom(int /*voice*/, const UPlug* /*source*/) { return false; }
    // 0..1; negative for types that have no normalised form.
    virtual float GetNormalized() const noexcept { return -1.0f; }
    // A host change applied on the audio thread.
    virtual void SetNormalized(float x) noexcept;
    virtual void SetAllFromText(const std::u16string& /*text*/) {}

    void WriteMessage(my_output_stream& stream) override { WriteChangedValues(stream); }
    // One "ppc" message (header included) with every changed value.
    void WriteChangedValues(my_output_stream& stream);

    void SetAutomationId(int32_t id);
    int32_t GetAutomationId() const noexcept { return automation_id; }
    void AllocateRows(int patches, int voices);
    bool SetRowValue(int voice, int patch, const void* data, int size);
    int EffectivePatch() const noexcept;
    PatchStorageBase* Row(int voice) const noexcept;
    // The value bytes of (voice, effective patch) and their size.
    const uint8_t* CurrentValue(int voice, int32_t& size) const noexcept;

    // Graph set-up (GUI thread, engine stopped).
    void BindToPin(int pin_index);
    void BindToPlugs(const std::vector<UPlug*>& inputs);

    void SendToPlugs(uint32_t time, int voice) noexcept;
    // `at`: the sample the change belongs to (a MIDI program change); none:
    // now, at each destination's clock.
    void ApplyGuiValue(bool flag, int voice, std::optional<uint32_t> at = std::nullopt) noexcept;
    void SetValueAndQueue(uint32_t time, int voice, const void* data, int size) noexcept;
    void QueueChangeForGui(bool not_audio_origin, int voice) noexcept;
    void SetVoiceValueAndQueue(int voice, const UPlug* source) noexcept;
    bool OwnPinIsOutput() const noexcept;

    int32_t module_handle = -1;
    UPlug* own_pin = nullptr;              // not owned
    dsp_patch_manager* manager = nullptr;  // not owned
    int32_t automation_id = -1;
    std::u16string sysex;
    bool polyphonic = false;
    bool polyphonic_gate = false;
    bool patch_independent_hint = false;
    std::vector<std::unique_ptr<PatchStorageBase>> rows;
    bool audio_origin = false;
    bool send_at_once = false;
    std::vector<UPlug*> destinations;  // output plugs, not owned

protected:
    // Stores bytes into (voice, effective patch); true when they changed.
    bool StoreCurrent(int voice, const void* data, int size) noexcept;
};
