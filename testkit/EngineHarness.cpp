/*
 * Builds an engine graph under one top container, either module by module or from a document, and
 * runs it by standing in for the host. Modules are added first, then wired and given values, then
 * Start prepares the graph, and only then are blocks processed. ProcessBlock is the single path
 * for audio and MIDI in and out; Run merely slices long signals into calls to it. Messages for the
 * GUI gather in the host's queue until TakeGuiMessages drains it, and DeliverGuiMessage can replay
 * one to a GUI object.
 */
#include "testkit/EngineHarness.h"

#include <algorithm>

#include "document/CContainer.h"
#include "document/CLine2.h"
#include "document/CUG.h"
#include "engine/SampleClock.h"
#include "engine/interThreadQueUser.h"
#include "engine/my_input_stream.h"
#include "engine/my_msg_que_output_stream.h"
#include "engine/ug_vst_in.h"
#include "engine/ug_vst_out.h"
#include "graph/ModuleBuild.h"
#include "graph/RegistryModuleFactory.h"

EngineHarness::EngineHarness(float sample_rate, int host_block_size) : host_(sample_rate)
{
    master_ = std::make_unique<VnAudioMaster>(&host_);
    master_->SetBlockSize(host_block_size);
    top_ = std::make_unique<ug_container>();
    top_->audio_master = master_.get();
    master_->AssignHandle(top_.get());
    master_->SetModuleFactory(&RegistryModuleFactory::Instance());
}

EngineHarness::~EngineHarness()
{
    // Close is called only once Start got as far as attaching the container. The container then
    // goes before the master, because it and its modules hold raw pointers to the master.
    if (started_) top_->Close();
    top_.reset();
    master_.reset();
}

void EngineHarness::Adopt(ug_base* m)
{
    m->audio_master = master_.get();
    m->patch_parameter_container = top_.get();
    top_->AddModule(m);
    master_->AssignHandle(m);
}

void EngineHarness::AddModule(ug_base* m, int extra_audio, int extra_direction)
{
    Adopt(m);
    m->CreatePlugsFromPinList();
    // The extra plugs come after those of the pin list and before SetupPlugs, so that the setup
    // sees the complete set. AddVstIn and AddVstOut use them for their audio channels.
    for (int i = 0; i < extra_audio; ++i) m->AddPlug(new UPlug(m, extra_direction, DT_FSAMPLE));
    m->SetupPlugs();
}

ug_vst_in* EngineHarness::AddVstIn(int audio_pins)
{
    vst_in_ = Add(new ug_vst_in(), audio_pins, DR_OUT);
    return vst_in_;
}

ug_vst_out* EngineHarness::AddVstOut(int audio_pins)
{
    vst_out_ = Add(new ug_vst_out(), audio_pins, DR_IN);
    return vst_out_;
}

ug_vst_in* EngineHarness::VstIn() const
{
    return vst_in_;
}
ug_vst_out* EngineHarness::VstOut() const
{
    return vst_out_;
}

void EngineHarness::Connect(ug_base* from, int out_pin, ug_base* to, int in_pin)
{
    ug_base::ConnectPlugs(from->GetPlug(out_pin), to->GetPlug(in_pin));
}

void EngineHarness::SetValue(ug_base* module, int pin, std::u16string_view text)
{
    module->GetPlug(pin)->SetValueFromString(text);
}

void EngineHarness::SetDefaults(ug_base* module)
{
    PinList pins;
    module->ListPins(pins);
    // Counts plugs, not pins, so it advances only past the two skips below. With the pins A, a
    // GUI-only pin and B, B is plug 1; counting the GUI-only pin would give B's default to the
    // wrong plug. Outputs do count, as they have plugs too.
    int index = 0;
    for (const PinDescription& d : pins) {
        // The pins that get no processing plug, as CreatePlugsFromPinList skips them.
        if ((d.flags & IO_UI_COMMUNICATION) && !(d.flags & IO_DSP_AND_UI)) continue;
        if (d.flags & (IO_AUTO_DUPLICATE | IO_VARIABLE_PIN)) continue;
        UPlug* plug = module->PlugAt(index++);
        if (!plug || plug->IsOutput() || plug->HasConnectors() || plug->datatype == DT_MIDI) continue;
        plug->SetValueFromString(d.default_text);
    }
}

void EngineHarness::Start()
{
    top_->SetupVoices();
    top_->SortModules();
    top_->CreateVoices();
    master_->AttachTopContainer(top_.get());
    // Set only after the steps above have succeeded, so if one of them throws, the destructor does
    // not close a graph that was never attached.
    started_ = true;
    master_->SetRunFlag(true);
}

void EngineHarness::ProcessBlock(const AudioChannels& inputs, AudioChannels& outputs, int frames,
                                 const std::vector<HostMidiMessage>& midi_in, std::vector<HostMidiMessage>* midi_out)
{
    std::vector<float*> in_ptrs, out_ptrs;
    // SetHostBuffers takes writable pointers for the inputs too, hence the cast. The pointer
    // arrays are local, so the buffers are set afresh for each block.
    for (const auto& ch : inputs) in_ptrs.push_back(const_cast<float*>(ch.data()));
    for (auto& ch : outputs) out_ptrs.push_back(ch.data());
    ug_vst_in* in = host_.InputModule();
    ug_vst_out* out = host_.OutputModule();
    if (out) out->SetHostBuffers(out_ptrs.data(), static_cast<int>(out_ptrs.size()));
    if (in)
        in->SetHostBuffers(in_ptrs.data(), static_cast<int>(in_ptrs.size()), frames, out_ptrs.data(),
                           static_cast<int>(out_ptrs.size()));
    if (in && out) {
        // MIDI is stamped in absolute samples, and before Process the output module's clock marks
        // the start of the block: at clock 640 a delta of 10 becomes 650. Negative deltas count as
        // 0.
        const uint32_t start = out->sample_clock;
        for (const HostMidiMessage& m : midi_in) {
            if (m.bytes.empty()) continue;
            const uint32_t t = start + static_cast<uint32_t>(std::max(m.delta, 0));
            // System exclusive messages have no fixed length and are sent as a byte run. The
            // others are packed with the status in the lowest byte: 90 3C 64 (hex) becomes
            // 0x643C90, and bytes after the third are dropped.
            if (m.bytes[0] == 0xF0) {
                in->GetMidiOutput().Send(t, m.bytes.data(), static_cast<int>(m.bytes.size()));
            } else {
                uint32_t packed = 0;
                for (size_t i = 0; i < std::min<size_t>(3, m.bytes.size()); ++i)
                    packed |= static_cast<uint32_t>(m.bytes[i]) << (8 * i);
                in->GetMidiOutput().SendShortMsg(t, packed);
            }
        }
    }
    master_->Process(frames);
    if (out && midi_out) {
        MidiByteFifo& fifo = out->GetMidiFifo();
        // The clock now stands at the end of the block, so the frames are taken off to get back to
        // its start: 704 after 64 frames gives 640, and a message timed 650 gets delta 10.
        const uint32_t block_start = out->sample_clock - static_cast<uint32_t>(frames);
        while (!fifo.IsEmpty()) {
            const int32_t offset = ClockDistance(fifo.PeekTime(), block_start);
            // A message due after this block stays in the queue for a later call, and so does
            // everything behind it. Overdue ones are delivered at delta 0.
            if (offset >= frames) break;
            MidiByteFifo::Record r;
            const int skip = fifo.Read(r);
            HostMidiMessage m;
            m.delta = std::max(offset, 0);
            // A record can come in two pieces, which are joined here. The bytes are copied before
            // Skip moves the queue past them.
            m.bytes.assign(r.data1, r.data1 + r.size1);
            if (r.data2) m.bytes.insert(m.bytes.end(), r.data2, r.data2 + r.size2);
            fifo.Skip(skip);
            midi_out->push_back(std::move(m));
        }
    }
}

AudioChannels EngineHarness::Run(const AudioChannels& inputs, int output_channels, const std::vector<int>& block_sizes)
{
    // The first channel sets the length, so the others must be at least as long; without inputs
    // the result channels are empty.
    const size_t total = inputs.empty() ? 0 : inputs[0].size();
    AudioChannels result(static_cast<size_t>(output_channels), std::vector<float>(total, 0.0f));
    size_t pos = 0;
    size_t k = 0;
    while (pos < total) {
        // block_sizes must have at least one entry, and sizes below 1 count as 1 so that the loop
        // advances. For 100 samples and sizes 64 and 10, the blocks are 64, 10 and 26.
        const int frames = static_cast<int>(
            std::min<size_t>(static_cast<size_t>(std::max(block_sizes[k % block_sizes.size()], 1)), total - pos));
        ++k;
        AudioChannels in(inputs.size()), out(static_cast<size_t>(output_channels));
        for (size_t c = 0; c < inputs.size(); ++c)
            in[c].assign(inputs[c].begin() + static_cast<long>(pos),
                         inputs[c].begin() + static_cast<long>(pos) + frames);
        for (auto& ch : out) ch.assign(static_cast<size_t>(frames), 0.0f);
        ProcessBlock(in, out, frames);
        for (size_t c = 0; c < out.size(); ++c)
            std::copy(out[c].begin(), out[c].end(), result[c].begin() + static_cast<long>(pos));
        pos += static_cast<size_t>(frames);
    }
    return result;
}

std::vector<GuiMessage> EngineHarness::TakeGuiMessages()
{
    struct Collector : interThreadQueUser {
        void OnQueMessage(int32_t handle, int32_t id, my_input_stream& s) override
        {
            GuiMessage m;
            m.handle = handle;
            m.id = id;
            // Whatever is left in the stream is the payload; it is copied out because the stream
            // is only handed over for this call.
            m.payload.resize(static_cast<size_t>(std::max(s.Remaining(), 0)));
            if (!m.payload.empty()) s.Read(m.payload.data(), static_cast<int>(m.payload.size()));
            out.push_back(std::move(m));
        }
        std::vector<GuiMessage> out;
    } collector;
    host_.GetDspToGuiQueue().Pump();
    host_.GetDspToGuiQueue().DispatchMessages(collector);
    // The move is needed: a member of a local object would otherwise be copied on return.
    return std::move(collector.out);
}

void EngineHarness::BuildFromDocument(CContainer* root)
{
    std::vector<std::pair<CUG*, ug_base*>> built;
    for (POSITION pos = root->GetFirstModulePosition(); pos;) {
        CUG* cug = root->GetNextModule(pos);
        if (!cug || dynamic_cast<CContainer*>(cug)) continue;
        ug_base* m = cug->CreateDspModule();
        // Document modules that yield no processing object are passed over.
        if (!m) continue;
        m->audio_master = master_.get();
        m->patch_parameter_container = top_.get();
        top_->AddModule(m);
        BuildModuleFromDocument(*m, *cug, master_.get());
        BuildDspPartner(*cug, *m);
        InitModulePlugValues(*m);
        // Remembers the host modules so that VstIn and VstOut work as they do after AddVstIn and
        // AddVstOut. If there are several, the last one counts.
        if (auto* in = dynamic_cast<ug_vst_in*>(m)) vst_in_ = in;
        if (auto* out = dynamic_cast<ug_vst_out*>(m)) vst_out_ = out;
        built.emplace_back(cug, m);
    }
    // Wires wait for a second pass because a wire may lead to a module that comes later in the
    // list, and both ends need their plugs first.
    for (POSITION pos = root->Children().GetHeadPosition(); pos;) {
        if (auto* wire = dynamic_cast<CLine2*>(root->Children().GetNext(pos))) wire->ConnectDspPlugs();
    }
}

void DeliverGuiMessage(const GuiMessage& message, ui_msg_target& target)
{
    const auto size = static_cast<int32_t>(message.payload.size());
    // Sized for this one message: payload, header and some room to spare. The queue is filled and
    // emptied within the call.
    interThreadQue queue(size + interThreadQue::kHeaderBytes + 64);
    {
        my_msg_que_output_stream stream(queue, message.handle, nullptr);
        // The id is already a number here, so handle, id and size are written by hand, ahead of
        // the payload.
        stream << message.handle << message.id << size;
        if (size > 0) stream.Write(message.payload.data(), size);
        stream.Send();
    }
    struct Reader : interThreadQueUser {
        ui_msg_target* target = nullptr;
        void OnQueMessage(int32_t, int32_t id, my_input_stream& s) override { target->ReceiveMessage(id, s); }
    } reader;
    reader.target = &target;
    queue.DispatchMessages(reader);
}
