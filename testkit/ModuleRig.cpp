/*
 * Runs a single registered module type in the headless engine with all its pins connected. The
 * constructor makes the module, builds its pins from its own description and joins them to signal
 * sources, recorders and the host's MIDI modules. Signals and values are set next, then Start
 * reserves the recorders and Run processes the blocks. An unknown type leaves the rig without a
 * module, and the other methods allow for that.
 */
#include "testkit/ModuleRig.h"

#include "engine/MidiByteFifo.h"
#include "engine/UPlug.h"
#include "engine/ug_base.h"
#include "engine/ug_vst_in.h"
#include "engine/ug_vst_out.h"
#include "registry/ModuleRegistry.h"
#include "registry/Module_Info.h"
#include "testkit/TestModules.h"

namespace vn::testkit {

namespace {

// A pin counts unless it is marked for UI communication only; one that serves both sides is kept.
bool OnProcessingSide(const PinDescription& d)
{
    return !(d.flags & IO_UI_COMMUNICATION) || (d.flags & IO_DSP_AND_UI);
}

}  // namespace

std::vector<CString> ModuleRig::ProcessingTypes()
{
    std::vector<CString> ids;
    for (Module_Info* info : ModuleRegistry::Instance().Entries()) {
        // The object is made only to see whether the type has a processing side, and is destroyed
        // at the end of the pass.
        std::unique_ptr<ug_base> probe(info->CreateDspObject());
        if (probe) ids.push_back(info->GetId());
    }
    return ids;
}

ModuleRig::ModuleRig(const CString& type_id, float sample_rate) : h_(sample_rate, kDeclaredBlock)
{
    h_.Host().data_folder = files_.Path().u16string() + u"/";
    h_.AddVstIn(0);
    h_.AddVstOut(0);
    Module_Info* info = LookupModuleInfo(type_id);
    module_ = info ? info->CreateDspObject() : nullptr;
    // Leaves the source, recorder and value lists empty, so the rig can still run but Output has
    // nothing to return.
    if (!module_) return;
    from_library_ = info->GetPluginKind() != 0;
    h_.Adopt(module_);
    PinList pins;
    module_->ListPins(pins);
    for (const PinDescription& d : pins) {
        if (!OnProcessingSide(d)) continue;
        // A pin that may repeat is made kDuplicates times from its direction and datatype alone;
        // other pins take their whole description.
        if (d.flags & (IO_AUTO_DUPLICATE | IO_VARIABLE_PIN)) {
            for (int k = 0; k < kDuplicates; ++k) module_->AddPlug(new UPlug(module_, d.direction, d.datatype));
        } else {
            module_->AddPlug(new UPlug(module_, d));
        }
    }
    module_->SetupPlugs();

    ug_vst_in* host_in = h_.VstIn();
    ug_vst_out* host_out = h_.VstOut();
    // The loop walks a copy, so it does not depend on the module's own list staying unchanged
    // while pins are connected.
    const std::vector<UPlug*> plugs(module_->plugs);
    for (UPlug* plug : plugs) {
        // Sources and recorders are stored in pin order. Their index is therefore the audio input
        // or output number that SetSignal and Output use, counting audio pins only.
        if (!plug->IsOutput()) {
            if (plug->datatype == DT_FSAMPLE) {
                auto* source = h_.Add(new ug_signal_source());
                ug_base::ConnectPlugs(source->GetPlug(ug_signal_source::PN_OUT), plug);
                sources_.push_back(source);
            } else if (plug->datatype == DT_MIDI) {
                ug_base::ConnectPlugs(host_in->GetPlug(ug_vst_in::PN_MIDI_OUT), plug);
                ++midi_inputs_;
            } else {
                value_inputs_.push_back(plug);
            }
        } else if (plug->datatype == DT_FSAMPLE) {
            auto* recorder = h_.Add(new ug_signal_recorder());
            ug_base::ConnectPlugs(plug, recorder->GetPlug(ug_signal_recorder::PN_IN));
            recorders_.push_back(recorder);
        } else if (plug->datatype == DT_MIDI) {
            ug_base::ConnectPlugs(plug, host_out->GetPlug(ug_vst_out::PN_MIDI_IN));
        }
    }
}

ModuleRig::~ModuleRig() = default;

// Sources take a plain function and a context pointer, so this bridges to the stored callable. The
// context is the rig itself, which must stay in place while sources use it; an empty signal gives
// silence.
float ModuleRig::SignalThunk(const void* context, int input, uint32_t sample)
{
    const auto* rig = static_cast<const ModuleRig*>(context);
    return rig->signal_ ? rig->signal_(input, sample) : 0.0f;
}

void ModuleRig::SetValueInputs(std::u16string_view text)
{
    for (UPlug* plug : value_inputs_) plug->SetValueFromString(text);
}

void ModuleRig::SetSignal(Signal signal, bool streaming)
{
    signal_ = std::move(signal);
    for (size_t i = 0; i < sources_.size(); ++i)
        sources_[i]->Set(&ModuleRig::SignalThunk, this, static_cast<int>(i), streaming);
}

void ModuleRig::SetPeriodicSignal(std::vector<float> table)
{
    // Sources receive only a pointer and a length, so the table is kept in the rig and must be in
    // place before they are set.
    table_ = std::move(table);
    for (size_t i = 0; i < sources_.size(); ++i) {
        sources_[i]->Set(nullptr, nullptr, static_cast<int>(i), true);
        sources_[i]->SetTable(table_.data(), table_.size());
    }
}

void ModuleRig::Start(size_t frames)
{
    // Room for the recordings is reserved before processing starts, so frames should cover all
    // later Run calls together.
    for (ug_signal_recorder* r : recorders_) r->Reserve(frames);
    // A module library's module learns its input values only from the
    // engine's reports when processing starts; a document gives every input
    // a value, and so does the rig (values set by SetValueInputs stay).
    if (module_ && from_library_) h_.SetDefaults(module_);
    h_.Start();
}

void ModuleRig::Run(int frames, const std::vector<int>& host_blocks, const MidiScript& midi)
{
    ug_vst_in* in = h_.VstIn();
    ug_vst_out* out = h_.VstOut();
    size_t k = 0;
    while (frames > 0) {
        const int wanted = host_blocks.empty() ? kDeclaredBlock : host_blocks[k++ % host_blocks.size()];
        const int n = std::min(std::max(wanted, 1), frames);
        out->SetHostBuffers(nullptr, 0);
        in->SetHostBuffers(nullptr, 0);
        // The script writes its MIDI before the block is processed and gets the block's absolute
        // start and length.
        if (midi) midi(in->GetMidiOutput(), out->sample_clock, n);
        h_.Master().Process(n);
        MidiByteFifo& fifo = out->GetMidiFifo();
        // MIDI sent to the host is read and thrown away, so it does not pile up in the fifo from
        // block to block.
        while (!fifo.IsEmpty()) {
            MidiByteFifo::Record r;
            fifo.Skip(fifo.Read(r));
        }
        frames -= n;
    }
}

const std::vector<float>& ModuleRig::Output(int n) const
{
    // The checked access throws out_of_range for a number without a recorder, including a negative
    // one, which the cast makes huge.
    return recorders_.at(static_cast<size_t>(n))->samples;
}

bool ModuleRig::Sleeping() const noexcept
{
    return module_ && module_->IsIdle();
}

}  // namespace vn::testkit
