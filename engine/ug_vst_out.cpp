/*
 * Writes the graph's audio into the host's output buffers, queues its MIDI for the host and keeps
 * the message queues serviced. Open collects the source blocks and posts a single service event,
 * which HandleEvent passes on from period to period. The first process call picks replacing or
 * adding. SetHostBuffers must precede each host block, since Copy and Add move the write positions
 * on as they go.
 */
#include "engine/ug_vst_out.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/EngineHost.h"
#include "engine/HostBuffers.h"
#include "engine/VnAudioMaster.h"

ug_vst_out::ug_vst_out()
{
    flags |= UGF_BARRIER;
    fifo_.Init(kMidiFifoBytes);
}

// The period is a whole number of blocks, rounded down from a hundredth of a second but at least
// one. At 44100 Hz, blocks of 64 give 6.89, so 6 blocks or 384 samples; blocks of 1024 give 0.43,
// raised to one block. An unusable rate counts as 0 and also yields one block.
int ug_vst_out::CalcServicePeriod(float sample_rate, int block_size) noexcept
{
    if (block_size < 1) block_size = 1;
    const double rate = std::isfinite(sample_rate) && sample_rate > 0.0f ? std::trunc(sample_rate) : 0.0;
    // A host's absurd rate must not overflow the period: at most INT_MAX samples.
    const double blocks = std::trunc(rate / (static_cast<double>(block_size) * 100.0));
    const double most = std::floor(static_cast<double>(INT_MAX) / block_size);
    return static_cast<int>(std::clamp(blocks, 1.0, most)) * block_size;
}

void ug_vst_out::Open()
{
    if (EngineHost* host = AudioMaster()->GetHost()) host->SetOutputModule(this);
    ug_base::Open();
    const int n = std::max(AudioPinCount(), 0);
    host_.assign(static_cast<size_t>(n), nullptr);
    inputs_.assign(static_cast<size_t>(n), nullptr);
    for (int i = 0; i < n; ++i) inputs_[static_cast<size_t>(i)] = GetPlug(PN_FIRST_AUDIO + i)->GetSamplePointer();
    StartQueueService();
    if (n > 0)
        SetProcessFunction(&ug_vst_out::Choose);
    else
        SetProcessFunction(&ug_base::ProcessNothing);
}

void ug_vst_out::Close()
{
    if (EngineHost* host = AudioMaster()->GetHost()) host->SetOutputModule(nullptr);
    ug_base::Close();
}

void ug_vst_out::StartQueueService()
{
    service_period_ = CalcServicePeriod(GetSampleRate(), GetBlockSize());
    // Serviced once right away, as the event below comes only a full period later.
    AudioMaster()->ServiceQueues();
    // The one service event, handed on from period to period.
    AddEvent(NewEvent(sample_clock + static_cast<uint32_t>(service_period_), UET_SERVICE_QUEUES));
}

void ug_vst_out::HandleEvent(VarnolaEvent* e) noexcept
{
    if (e->event_type == UET_SERVICE_QUEUES) {
        AudioMaster()->ServiceQueues();
        // Reusing the handled event keeps exactly one in circulation and needs no new one per
        // period.
        RepostHandledEvent(e, sample_clock + static_cast<uint32_t>(service_period_));
        return;
    }
    if (e->event_type == UET_EVENT_MIDI && e->parm1 == PN_MIDI_IN) {
        // A message that does not fit is lost, and counted for the plug-in to report.
        if (const uint8_t* bytes = e->Data())
            if (!fifo_.Write(e->time_stamp, bytes, e->parm2)) lost_midi_.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    ug_midi_device::HandleEvent(e);
}

void ug_vst_out::SetHostBuffers(float* const* buffers, int count) noexcept
{
    AssignHostBuffers(host_, buffers, count);
}

// Asks the host once, then installs the chosen function for the following calls. It also runs that
// function directly, so the first sub-block is not lost. Without a host the output is replaced.
void ug_vst_out::Choose(int offset, int count) noexcept
{
    EngineHost* host = AudioMaster()->GetHost();
    if (!host || host->IsReplacing()) {
        SetProcessFunction(&ug_vst_out::Copy);
        Copy(offset, count);
    } else {
        SetProcessFunction(&ug_vst_out::Add);
        Add(offset, count);
    }
}

void ug_vst_out::Copy(int offset, int count) noexcept
{
    // Locals, as the host's buffers may alias any member.
    float** const host = host_.data();
    const float* const* const inputs = inputs_.data();
    const size_t n = host_.size();
    for (size_t i = 0; i < n; ++i) {
        float* out = host[i];
        if (!out) continue;
        if (const float* in = inputs[i])
            std::copy_n(in + offset, count, out);
        else
            std::fill_n(out, count, 0.0f);
        // The input is indexed by the offset in the engine block, the output by its own running
        // position: calls of 48 and 16 samples write at 0 and then at 48, wherever the offset
        // stands.
        host[i] = out + count;
    }
}

void ug_vst_out::Add(int offset, int count) noexcept
{
    for (size_t i = 0; i < host_.size(); ++i) {
        float* out = host_[i];
        if (!out) continue;
        if (const float* in = inputs_[i]) {
            in += offset;
            for (int k = 0; k < count; ++k) out[k] += in[k];
        }
        // An unwired pin adds nothing, yet its position moves on like the others.
        host_[i] = out + count;
    }
}
