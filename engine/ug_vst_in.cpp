#include "engine/ug_vst_in.h"

#include <algorithm>

#include "engine/EngineHost.h"
#include "engine/HostBuffers.h"
#include "engine/VnAudioMaster.h"

void ug_vst_in::Open()
{
    if (EngineHost* host = AudioMaster()->GetHost()) host->SetInputModule(this);
    ug_base::Open();
    const int n = std::max(AudioPinCount(), 0);
    host_.assign(static_cast<size_t>(n), nullptr);
    outputs_.assign(static_cast<size_t>(n), nullptr);
    for (int i = 0; i < n; ++i) {
        UPlug* p = GetPlug(PN_FIRST_AUDIO + i);
        outputs_[static_cast<size_t>(i)] = p->GetSamplePointer();
        p->TransmitState(sample_clock, ST_RUN);
    }
    if (n > 0)
        SetProcessFunction(&ug_vst_in::Copy);
    else
        SetProcessFunction(&ug_base::TrySleep);
}

void ug_vst_in::Close()
{
    if (EngineHost* host = AudioMaster()->GetHost()) host->SetInputModule(nullptr);
    ug_base::Close();
}

void ug_vst_in::SetHostBuffers(float* const* buffers, int count) noexcept
{
    AssignHostBuffers(host_, buffers, count);
}

void ug_vst_in::Copy(int offset, int count) noexcept
{
    for (size_t i = 0; i < host_.size(); ++i) {
        float* out = outputs_[i];
        if (!out) continue;
        if (const float* in = host_[i]) {
            std::copy_n(in, count, out + offset);
            host_[i] = in + count;
        } else {
            std::fill_n(out + offset, count, 0.0f);
        }
    }
}
