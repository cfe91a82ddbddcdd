/*
 * Holds the audio twins of a container's patch parameters and brings them values from program
 * changes, notes, controllers and the host. The Create methods fill the list; Open then sends
 * starting values and collects the per-voice twins that StartVoice walks. SelectPatch switches the
 * program and lets the shared twins apply their stored values, while ChangeProgram also informs
 * the host and the GUI. Controller events find their twins through the map that RegisterController
 * keeps. The manager deletes the twins it still lists when it is destroyed.
 */
#include "parameters/dsp_patch_manager.h"

#include <algorithm>
#include <array>

#include "engine/EngineHost.h"
#include "engine/FourCharCode.h"
#include "engine/SampleClock.h"
#include "engine/UPlug.h"
#include "engine/VnAudioMaster.h"
#include "engine/interThreadQue.h"
#include "engine/my_input_stream.h"
#include "engine/my_msg_que_output_stream.h"
#include "engine/ug_container.h"
#include "parameters/AutomationId.h"
#include "parameters/PersistanceRegistry.h"
#include "parameters/dsp_patch_parameter.h"
#include "parameters/dsp_patch_parameter_base.h"
#include "parameters/dsp_patch_voice_link.h"
#include "parameters/ug_patch_automator.h"
#include "parameters/ug_patch_automator_out.h"
#include "parameters/ug_patch_param_setter.h"
#include "registry/ParameterDescriptionRecord.h"

namespace {
constexpr int kPatchCount = 128;
constexpr int kKeyCount = 128;

int32_t CodeForDatatype(int32_t datatype) noexcept
{
    switch (datatype) {
    case DT_ENUM:
        return DSP_CODE_ENUM;
    case DT_TEXT:
        return DSP_CODE_TEXT;
    case DT_BOOL:
        return DSP_CODE_BOOL;
    case DT_FLOAT:
        return DSP_CODE_FLOAT;
    case DT_INT:
        return DSP_CODE_INT;
    case DT_BLOB:
        return DSP_CODE_BLOB;
    default:
        // No twin exists for such a datatype: CreateParameterByCode answers null for this code,
        // and CreateParameter passes that on.
        return -1;
    }
}

bool IsHostTimeId(int32_t id) noexcept
{
    // Both ends are included, and so is every id numbered between them; a type added inside this
    // run would count as host time too.
    return id >= MakeAutomationId(AT_TIME_BPM) && id <= MakeAutomationId(AT_TIME_SONG_POSITION);
}
}  // namespace

dsp_patch_manager::dsp_patch_manager(ug_container* container) : container_(container) {}

dsp_patch_manager::~dsp_patch_manager()
{
    // The container must let go of the voice link before the link is destroyed with this object.
    // Without a link the manager never set an observer, so the container's is left alone.
    if (container_ && voice_link_) container_->SetObserver(nullptr);
    std::vector<dsp_patch_parameter_base*> twins;
    // The list is moved out and each twin loses its manager pointer before it is deleted, so
    // nothing a twin does while dying can reach back here or alter the list being walked.
    twins.swap(parameters_);
    controllers_.clear();
    per_voice_.clear();
    learn_target_ = nullptr;
    for (dsp_patch_parameter_base* twin : twins) {
        twin->manager = nullptr;
        delete twin;
    }
}

void dsp_patch_manager::JoinVoiceList()
{
    if (!container_) return;
    if (automator) automator->patch_manager = this;
    if (automator_out) automator_out->patch_automator = automator;
    if (!setter) setter = container_->ExistingPatchParameterSetter();
    // Cleared first because the assignment below destroys a link from an earlier call, which the
    // container could still be pointing at.
    container_->SetObserver(nullptr);
    voice_link_ = std::make_unique<dsp_patch_voice_link>(*container_, container_, this,
                                                         dynamic_cast<ug_patch_param_setter*>(setter));
    voices = voice_link_.get();
    container_->SetObserver(voice_link_.get());
}

VnAudioMaster* dsp_patch_manager::Master() const noexcept
{
    if (master) return master;
    return container_ ? container_->AudioMaster() : nullptr;
}

interThreadQue* dsp_patch_manager::DspToGuiQueue() const noexcept
{
    VnAudioMaster* m = Master();
    EngineHost* engine_host = m ? m->GetHost() : nullptr;
    return engine_host ? &engine_host->GetDspToGuiQueue() : nullptr;
}

void dsp_patch_manager::Adopt(dsp_patch_parameter_base* twin)
{
    twin->manager = this;
    parameters_.push_back(twin);
}

dsp_patch_parameter_base* dsp_patch_manager::CreateParameterByCode(int32_t code)
{
    dsp_patch_parameter_base* twin = GetPersistanceRegistry().CreateDsp(code);
    if (twin) Adopt(twin);
    return twin;
}

dsp_patch_parameter_base* dsp_patch_manager::CreateParameter(const ParameterDescriptionRecord& record, bool polyphonic,
                                                             bool gate, UPlug* plug)
{
    dsp_patch_parameter_base* twin = CreateParameterByCode(CodeForDatatype(record.datatype));
    if (!twin) return nullptr;
    if (VnAudioMaster* m = Master()) m->AssignHandle(twin);
    twin->module_handle = -1;
    twin->polyphonic = polyphonic;
    twin->polyphonic_gate = gate;
    twin->SetAutomationId(record.automation);
    // A parameter that ignores program changes stores one program instead of 128, and a polyphonic
    // one gets a row for each key: an ordinary polyphonic parameter has 128 rows of 128 programs.
    twin->AllocateRows((record.flags & IO_IGNORE_PATCH_CHANGE) ? 1 : kPatchCount, polyphonic ? kKeyCount : 1);
    if (twin->GetAutomationId() == MakeAutomationId(AT_VIRTUAL_VOICE_ID)) {
        // Each row holds its own number, so row 5 holds 5; the default text would give all rows
        // the same value.
        for (int32_t v = 0; v < static_cast<int32_t>(twin->rows.size()); ++v) twin->SetRowValue(v, 0, &v, 4);
    } else {
        twin->SetAllFromText(std::u16string(record.defaultText.view()));
    }
    if (plug) twin->BindToPlugs({plug});
    return twin;
}

void dsp_patch_manager::Open()
{
    // The stored channel holds from the start, not only after a "setc".
    if (automator) automator->SetMidiChannel(static_cast<int16_t>(midi_channel));
    if (automator_out) automator_out->SetMidiChannel(static_cast<int16_t>(midi_channel));
    for (dsp_patch_parameter_base* twin : parameters_) {
        if (twin->OwnPinIsOutput()) continue;
        if (!twin->polyphonic) {
            // The automator is asked once for each time parameter, not once for the whole manager.
            if (IsHostTimeId(twin->GetAutomationId()) && automator) automator->RegisterTimeListener();
            twin->SendToPlugs(0, 0);
            continue;
        }
        if (twin->own_pin && twin->own_pin->HasConnectors()) {
            static constexpr std::array<uint8_t, 8> kZero{};
            // The zero buffer has 8 bytes, so a fixed size may not exceed that; a variable-size
            // value is sent with length 0.
            const int size = twin->IsVariableSize() ? 0 : twin->GetFixedSize();
            UPlug* source = twin->own_pin->connectors.front()->from;
            source->owner->SendPinData(0, source, size, kZero.data());
        }
        // Gate twins stay off the list, so StartVoice does not send them. The list is not cleared
        // first: a second Open would enter each twin twice and make StartVoice send it twice.
        if (!twin->polyphonic_gate) per_voice_.push_back(twin);
    }
}

void dsp_patch_manager::HandleMessage(int id, my_input_stream& stream)
{
    int32_t value = 0;
    stream >> value;
    // The value is read before the id is examined, so every message needs a leading int32; one
    // that is too short changes nothing.
    if (stream.Failed()) return;
    if (id == MakeFourCC("setp")) {
        SelectPatch(value);
    } else if (id == MakeFourCC("setc")) {
        // A channel outside -1 to 15 is dropped and the previous one stays in force.
        if (value < -1 || value > 15) return;
        midi_channel = value;
        if (automator) automator->SetMidiChannel(static_cast<int16_t>(value));
        if (automator_out) automator_out->SetMidiChannel(static_cast<int16_t>(value));
    } else if (id == MakeFourCC("mono")) {
        voice_allocation_mode = value;
    }
}

void dsp_patch_manager::SelectPatch(int patch, std::optional<uint32_t> at) noexcept
{
    // Selecting the program that is already current sends nothing; SendAll is the call that
    // repeats the current values.
    if (patch == current_patch || patch < 0 || patch >= kPatchCount) return;
    // Set before the twins are walked, so a twin that looks up the current program finds the new
    // one.
    current_patch = patch;
    if (automator_out) automator_out->SendProgramChange(patch);
    if (voices) {
        const uint32_t now = container_ ? container_->sample_clock : 0;
        // A requested time counts only when it lies ahead: with the clock at 1000, a request for
        // 1200 is kept, while 900 or no request gives 1000.
        voices->SendPatchChange(at && ClockBefore(now, *at) ? *at : now, patch);
    }
    for (dsp_patch_parameter_base* twin : parameters_) {
        // Per-voice values go out with their notes, and a parameter with a single stored program
        // has nothing new to apply.
        if (twin->polyphonic || twin->rows.empty() || twin->rows.front()->GetPatchCount() <= 1) continue;
        twin->ApplyGuiValue(true, 0, at);
    }
}

void dsp_patch_manager::ChangeProgram(int patch, std::optional<uint32_t> at) noexcept
{
    if (patch < 0 || patch >= kPatchCount) return;
    // The host and the GUI are told even when the program is already current, because only
    // SelectPatch returns early in that case.
    if (host) host->SetCurrentProgram(patch);
    SelectPatch(patch, at);
    if (interThreadQue* queue = DspToGuiQueue()) {
        my_msg_que_output_stream s(*queue, document_handle, "pat2");
        s << int32_t{4} << current_patch;
        s.Send();
    }
}

void dsp_patch_manager::SendAll() noexcept
{
    if (automator_out) automator_out->SendProgramChange(current_patch);
    if (voices) voices->SendPatchChange(container_ ? container_->sample_clock : 0, current_patch);
    // Unlike SelectPatch, this includes shared parameters that store only one program.
    for (dsp_patch_parameter_base* twin : parameters_)
        if (!twin->polyphonic) twin->ApplyGuiValue(true, 0);
}

void dsp_patch_manager::StartVoice(uint32_t time, int key, bool trigger) noexcept
{
    // The key picks a row, so it must be from 0 to 127.
    if (key < 0 || key >= kKeyCount) return;
    for (dsp_patch_parameter_base* twin : per_voice_) {
        if (twin->GetAutomationId() == MakeAutomationId(AT_VOICE_TRIGGER)) {
            // Without a trigger only this twin is left out; the other per-voice twins are still
            // sent for the key.
            if (!trigger) continue;
            // Counting up gives each trigger a value different from the last: 1 for the first, 2
            // for the second. It is stored before SendToPlugs below, so the plugs receive the new
            // count.
            ++trigger_counter;
            PatchStorageBase* row = twin->Row(key);
            if (row && !twin->IsVariableSize() && twin->GetFixedSize() == 4)
                row->SetValue(&trigger_counter, 4, twin->EffectivePatch());
        }
        twin->SendToPlugs(time, key);
    }
}

void dsp_patch_manager::OnControllerValue(uint32_t time, int32_t id, float x) noexcept
{
    // The number of a per-voice id is the key; anything past the keys is refused.
    const bool per_voice = AutomationType(id) > AT_LAST_SHARED;
    if (per_voice && (id & 0xFFFFFF) >= kKeyCount) return;
    // Kept in a local because RegisterController clears learn_target_ for the twin it handles, and
    // the handle is still needed after the id is set. Learning comes before the lookup, so the
    // event being learned can also move its new parameter.
    if (dsp_patch_parameter_base* target = learn_target_) {
        target->SetAutomationId(id);
        if (interThreadQue* queue = DspToGuiQueue()) {
            my_msg_que_output_stream s(*queue, target->handle, "lern");
            s << int32_t{4} << id;
            s.Send();
        }
    }
    if (per_voice) {
        // Polyphonic twins are filed under the type bits alone and the number selects the row:
        // number 60 reaches row 60. The check at the top matters here, because the 0x7F mask would
        // turn 128 into key 0.
        const auto range = controllers_.equal_range(id & kAutomationTypeMask);
        for (auto it = range.first; it != range.second; ++it) it->second->OnControllerValue(time, id & 0x7F, x);
    }
    const auto range = controllers_.equal_range(id);
    for (auto it = range.first; it != range.second; ++it) it->second->OnControllerValue(time, 0, x);
}

void dsp_patch_manager::SetHostControlValue(uint32_t time, int32_t key, const void* data, int size) noexcept
{
    // The key is looked up exactly as given and the value goes to row 0, with no split into type
    // and key.
    const auto range = controllers_.equal_range(key);
    for (auto it = range.first; it != range.second; ++it) it->second->SetValueAndQueue(time, 0, data, size);
}

void dsp_patch_manager::RegisterController(dsp_patch_parameter_base* twin, int32_t id)
{
    // The old id is not known here, so the search goes by twin. Removing the old entry before
    // adding a new one keeps each twin to one entry at most, which is why the loop can stop at the
    // first match.
    for (auto it = controllers_.begin(); it != controllers_.end(); ++it) {
        if (it->second == twin) {
            controllers_.erase(it);
            break;
        }
    }
    if (learn_target_ == twin) learn_target_ = nullptr;
    // An id of 0 or more is filed, by type alone for a polyphonic twin. An id of -2 makes this
    // twin the learn target in place of any earlier one, and other negative ids leave it without a
    // controller.
    if (id >= 0)
        controllers_.emplace(twin->polyphonic ? (id & kAutomationTypeMask) : id, twin);
    else if (id == -2)
        learn_target_ = twin;
}

void dsp_patch_manager::Forget(dsp_patch_parameter_base* twin) noexcept
{
    // erase gives back the next valid iterator, so the walk advances only when the entry is kept.
    // The twin itself is not deleted here.
    for (auto it = controllers_.begin(); it != controllers_.end();) {
        if (it->second == twin)
            it = controllers_.erase(it);
        else
            ++it;
    }
    if (learn_target_ == twin) learn_target_ = nullptr;
    std::erase(per_voice_, twin);
    std::erase(parameters_, twin);
}

dsp_patch_manager* DspPatchManagerOf(const ug_container& container) noexcept
{
    // The cast is unchecked and relies on the container's patch memory being this class; null
    // stays null.
    return static_cast<dsp_patch_manager*>(container.GetPatchMemory());
}
