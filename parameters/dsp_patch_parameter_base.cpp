/*
 * Holds the flow of value changes between the GUI twin, the stored rows and the module pins. A
 * "ppc" message is stored by ReadValue and, if it concerns the current patch, sent on by
 * ApplyGuiValue. An audio-side change is stored, sent to the pins, marked dirty and queued, and
 * WriteChangedValues later turns the dirty entries into one message. The dirty marks and
 * audio_origin link those last two steps. AllocateRows has to come first, since without rows every
 * store is refused.
 */
#include "parameters/dsp_patch_parameter_base.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "engine/FourCharCode.h"
#include "engine/SampleClock.h"
#include "engine/UPlug.h"
#include "engine/VnAudioMaster.h"
#include "engine/interThreadQue.h"
#include "engine/my_input_stream.h"
#include "engine/my_output_stream.h"
#include "engine/ug_base.h"
#include "engine/ug_container.h"
#include "parameters/AutomationId.h"
#include "parameters/dsp_patch_manager.h"
#include "parameters/ug_patch_automator_out.h"
#include "parameters/ug_patch_param_watcher.h"

namespace {
// Rows and patches of the audio side are numbered like MIDI keys and programs.
constexpr int kMaxRows = 128;
// The largest value one "ppc" entry from the GUI may carry.
constexpr int kMaxValueBytes = 1 << 24;
}  // namespace

dsp_patch_parameter_base::~dsp_patch_parameter_base()
{
    // The manager refers to this object by plain pointer, so it must drop it before the memory
    // goes.
    if (manager) manager->Forget(this);
}

void dsp_patch_parameter_base::ReceiveMessage(int id, my_input_stream& stream)
{
    if (id == MakeFourCC("CCID")) {
        int32_t automation = -1;
        stream >> automation;
        if (!stream.Failed()) SetAutomationId(automation);
    } else if (id == MakeFourCC("CCSX")) {
        std::u16string text;
        if (stream.ReadWString(text)) sysex = std::move(text);
    } else if (id == MakeFourCC("meta")) {
        ReadMetaData(stream);
    } else if (id == MakeFourCC("ppc")) {
        uint8_t flag = 0;
        int32_t patch = 0;
        int32_t voice = 0;
        stream >> flag >> patch;
        // The voice is on the wire only for polyphonic parameters; otherwise it stays 0, the
        // single row used.
        if (polyphonic) stream >> voice;
        if (stream.Failed() || !Row(voice)) return;
        if (!ReadValue(stream, voice, patch)) return;
        // A value for another patch is stored without being sent. ReadValue does not tell whether
        // the bytes changed, so a repeated value for the current patch is sent again.
        if (patch == EffectivePatch()) ApplyGuiValue(flag != 0, voice);
    }
}

void dsp_patch_parameter_base::OnControllerValue(uint32_t /*time*/, int /*voice*/, float /*x*/) noexcept {}

void dsp_patch_parameter_base::SetNormalized(float /*x*/) noexcept {}

bool dsp_patch_parameter_base::ReadValue(my_input_stream& stream, int voice, int patch)
{
    PatchStorageBase* row = Row(voice);
    if (!row || patch < 0 || patch >= row->GetPatchCount()) return false;
    int32_t size = GetFixedSize();
    if (IsVariableSize()) stream >> size;
    // The size is checked against the cap and the bytes left before anything is allocated, so a
    // false length cannot cause a huge allocation or a read past the end.
    if (stream.Failed() || size < 0 || size > kMaxValueBytes || size > stream.Remaining()) return false;
    if (!IsVariableSize()) {
        // Fixed-size values use a stack buffer and so need no heap allocation; variable ones get a
        // vector below.
        std::array<uint8_t, 8> bytes{};
        if (size > static_cast<int>(bytes.size()) || !stream.Read(bytes.data(), size)) return false;
        row->SetValue(bytes.data(), size, patch);
        return true;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (!stream.Read(bytes.data(), size)) return false;
    row->SetValue(bytes.data(), size, patch);
    return true;
}

void dsp_patch_parameter_base::WriteValue(my_output_stream& stream, int voice, int patch) const
{
    const PatchStorageBase* row = Row(voice);
    const int32_t size = row ? row->GetSize(patch) : 0;
    // A variable-size value writes its size even when it is 0 or the row is missing, which keeps
    // the reader in step.
    if (IsVariableSize()) stream << size;
    if (size > 0) stream.Write(row->GetData(patch), size);
}

void dsp_patch_parameter_base::WriteChangedValues(my_output_stream& stream)
{
    // Bytes per entry besides the value: voice 4 and patch 4, plus 4 for the size of a variable
    // value. The length starts with 1 for the flag and 4 for the end mark, so two dirty float
    // patches give 5 + 2 * (8 + 4) = 29. This count precedes the body and must match what the loop
    // below writes.
    const int32_t extra = IsVariableSize() ? 12 : 8;
    int32_t length = 1 + 4;
    for (const auto& row : rows)
        for (int p = row->GetPatchCount() - 1; p >= 0; --p)
            if (row->IsDirty(p)) length += extra + row->GetSize(p);
    stream << handle << MakeFourCC("ppc") << length;
    // One flag covers the whole message: a single audio-side change makes it 0 for all entries.
    stream << static_cast<uint8_t>(audio_origin ? 0 : 1);
    for (int32_t v = 0; v < static_cast<int32_t>(rows.size()); ++v) {
        PatchStorageBase& row = *rows[static_cast<size_t>(v)];
        for (int32_t p = row.GetPatchCount() - 1; p >= 0; --p) {
            if (!row.IsDirty(p)) continue;
            stream << v << p;
            WriteValue(stream, v, p);
            row.SetDirty(p, false);
        }
    }
    // Ends the list in the place of a voice number, which is never negative.
    stream << int32_t{-1};
    audio_origin = false;
}

void dsp_patch_parameter_base::SetAutomationId(int32_t id)
{
    automation_id = id;
    // Without a manager the id is kept but not registered, so the manager has to be set first.
    if (manager) manager->RegisterController(this, id);
}

void dsp_patch_parameter_base::AllocateRows(int patches, int voices)
{
    // Both counts are forced into 1..128: 0 becomes 1 and 200 becomes 128. The new rows replace
    // the old, so earlier values are lost and pointers obtained from Row become invalid.
    patches = std::clamp(patches, 1, kMaxRows);
    voices = std::clamp(voices, 1, kMaxRows);
    rows = MakePatchRows(voices, patches, IsVariableSize(), GetFixedSize());
}

bool dsp_patch_parameter_base::SetRowValue(int voice, int patch, const void* data, int size)
{
    PatchStorageBase* row = Row(voice);
    // A fixed-size value needs its exact length: 1 byte for a float is refused. The caller cannot
    // tell a refusal from unchanged bytes, as both give false.
    if (!row || size < 0 || (!IsVariableSize() && size != GetFixedSize())) return false;
    return row->SetValue(data, size, patch);
}

int dsp_patch_parameter_base::EffectivePatch() const noexcept
{
    // A parameter with one patch keeps using patch 0 whatever program is current, so its value
    // survives program changes.
    if (rows.empty() || rows.front()->GetPatchCount() <= 1 || !manager) return 0;
    return manager->current_patch;
}

PatchStorageBase* dsp_patch_parameter_base::Row(int voice) const noexcept
{
    if (voice < 0 || voice >= static_cast<int>(rows.size())) return nullptr;
    return rows[static_cast<size_t>(voice)].get();
}

const uint8_t* dsp_patch_parameter_base::CurrentValue(int voice, int32_t& size) const noexcept
{
    const PatchStorageBase* row = Row(voice);
    const int patch = EffectivePatch();
    size = row ? row->GetSize(patch) : 0;
    return row ? row->GetData(patch) : nullptr;
}

bool dsp_patch_parameter_base::StoreCurrent(int voice, const void* data, int size) noexcept
{
    return SetRowValue(voice, EffectivePatch(), data, size);
}

bool dsp_patch_parameter_base::OwnPinIsOutput() const noexcept
{
    return own_pin && own_pin->IsOutput();
}

void dsp_patch_parameter_base::BindToPin(int pin_index)
{
    VnAudioMaster* master = manager ? manager->Master() : nullptr;
    if (!master) return;
    // Done before the module is looked up, so the parameter can be reached by its handle even if
    // the module is not found.
    master->RegisterMsgTarget(this, handle);
    auto* module = dynamic_cast<ug_base*>(master->FindMsgTarget(module_handle));
    if (!module) return;
    own_pin = module->PlugAt(pin_index);
    if (!own_pin) return;
    if (own_pin->IsOutput()) {
        if (manager->watcher) manager->watcher->AddWatchedParameter(this);
        return;
    }
    if (own_pin->HasConnectors()) {
        // Destinations are output plugs, so an input pin is driven through the source of its first
        // connector. The search keeps a shared source from being listed, and sent to, twice.
        UPlug* source = own_pin->connectors.front()->from;
        if (std::find(destinations.begin(), destinations.end(), source) == destinations.end())
            destinations.push_back(source);
    }
}

void dsp_patch_parameter_base::BindToPlugs(const std::vector<UPlug*>& inputs)
{
    VnAudioMaster* master = manager ? manager->Master() : nullptr;
    if (master) {
        // A handle of -1 means none was given yet; an existing one is kept so that messages
        // addressed to it still arrive.
        if (handle == -1)
            master->AssignHandle(this);
        else
            master->RegisterMsgTarget(this, handle);
    }
    ug_base* setter = manager ? manager->setter : nullptr;
    if (!setter && manager && manager->Container()) setter = manager->Container()->GetPatchParameterSetter();
    if (!setter) return;
    for (UPlug* input : inputs) {
        if (!input || input->IsOutput()) continue;
        UPlug* out = nullptr;
        int fixed = -1;
        // These three ids use plugs the setter already has, while other parameters get a new
        // output plug for each input. Two gate inputs therefore share plug 4, which is listed once
        // as a destination but connected to both.
        if (automation_id == MakeAutomationId(AT_VOICE_GATE))
            fixed = 4;
        else if (automation_id == MakeAutomationId(AT_VOICE_ACTIVE))
            fixed = 2;
        else if (automation_id == MakeAutomationId(AT_VIRTUAL_VOICE_ID))
            fixed = 3;
        if (fixed >= 0) {
            out = setter->PlugAt(fixed);
            if (!out) continue;
        } else {
            out = new UPlug(setter, DR_OUT, input->datatype);
            setter->AddPlug(out);
            out->CreateBuffer();
        }
        if (std::find(destinations.begin(), destinations.end(), out) == destinations.end()) destinations.push_back(out);
        ug_base::ConnectPlugs(out, input);
        input->flags |= PF_VALUE_PENDING;
    }
}

void dsp_patch_parameter_base::SendToPlugs(uint32_t time, int voice) noexcept
{
    int32_t size = 0;
    const uint8_t* data = CurrentValue(voice, size);
    dsp_voice_delivery* voices = manager ? manager->voices : nullptr;
    const int mode = manager ? manager->voice_allocation_mode : kDefaultDspVoiceAllocationMode;
    for (UPlug* destination : destinations) {
        // A monophonic value goes straight to the plug's owner, a gate starts or releases a voice,
        // and other polyphonic values go to the voice playing that key.
        if (!polyphonic) {
            destination->owner->SendPinData(time, destination, size, data);
        } else if (polyphonic_gate) {
            if (!voices) return;
            float level = 0.0f;
            // Four bytes or more are read as a float, and a shorter value counts as 1 when its
            // first byte is not zero. The copy avoids reading a float through a byte pointer.
            if (size >= 4 && data)
                std::memcpy(&level, data, 4);
            else if (size > 0 && data)
                level = data[0] ? 1.0f : 0.0f;
            if (level > 0.0f) {
                // The level only decides between start and release: 0.3 also starts the voice with
                // velocity 1.
                if (!voices->NoteOn(time, voice, 1.0f, mode)) return;
            } else {
                voices->ReleaseKey(time, voice, mode);
            }
        } else if (voices) {
            voices->QueueVoicePinEvent(time, voice, destination, data, size);
        }
    }
}

void dsp_patch_parameter_base::ApplyGuiValue(bool flag, int voice, std::optional<uint32_t> at) noexcept
{
    // When the module's own output pin produces the value, neither the pins nor the automator get
    // it from here.
    if (OwnPinIsOutput() || destinations.empty()) return;
    int32_t size = 0;
    const uint8_t* data = CurrentValue(voice, size);
    dsp_voice_delivery* voices = manager ? manager->voices : nullptr;
    for (UPlug* destination : destinations) {
        ug_base* module = destination->owner;
        uint32_t time = module->sample_clock;
        if (at) {
            // With the module's clock at 1000, a change for 900 is sent at 1000 and one for 1100
            // at 1100.
            module->WakeFor(*at);
            // Never before what the module has already processed.
            time = ClockBefore(module->sample_clock, *at) ? *at : module->sample_clock;
        } else {
            module->Wake();
            time = module->sample_clock;
        }
        if (!polyphonic) {
            module->SendPinData(time, destination, size, data);
        } else if (polyphonic_gate) {
            SendToPlugs(time, voice);
            // SendToPlugs has already gone through all destinations, so going on would repeat the
            // gate.
            break;
        } else if (voices) {
            voices->QueueVoicePinEvent(time, voice, destination, data, size);
        }
    }
    // Once per change, however many destinations carry it.
    const float normalized = GetNormalized();
    if (normalized >= 0.0f && manager && manager->automator_out)
        manager->automator_out->SendAutomation(normalized, automation_id, sysex, flag);
}

void dsp_patch_parameter_base::SetValueAndQueue(uint32_t time, int voice, const void* data, int size) noexcept
{
    // The store comes first because SendToPlugs reads the value back from the row. Unchanged bytes
    // end the work here.
    if (!StoreCurrent(voice, data, size)) return;
    SendToPlugs(time, voice);
    if (module_handle < 0) return;
    // Set before queueing, so the message that reports this change carries flag 0.
    audio_origin = true;
    QueueChangeForGui(false, voice);
}

void dsp_patch_parameter_base::QueueChangeForGui(bool /*not_audio_origin*/, int voice) noexcept
{
    PatchStorageBase* row = Row(voice);
    if (module_handle < 0 || !row) return;
    // Marks the entry rather than copying the value: the bytes are taken from the row when the
    // message is written, so several changes before then yield one entry with the last value.
    row->SetDirty(EffectivePatch(), true);
    if (interThreadQue* queue = manager ? manager->DspToGuiQueue() : nullptr) queue->ScheduleClient(this, send_at_once);
}

void dsp_patch_parameter_base::SetVoiceValueAndQueue(int voice, const UPlug* source) noexcept
{
    if (!polyphonic) voice = 0;
    if (!Row(voice) || !source) return;
    // The pins are not driven here; the change is only stored and reported to the GUI.
    if (!SetVoiceValueFrom(voice, source) || module_handle < 0) return;
    audio_origin = true;
    QueueChangeForGui(false, voice);
}
