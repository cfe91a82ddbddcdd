/*
 * Alternates between two process functions that share samples_ and fill_. Collect gathers one
 * frame and calls Analyse, then Wait idles until the panel has no refresh pending and hands back
 * to Collect. Analyse fills the exchange's back frame, publishes it and asks for the repaint that
 * Wait watches.
 */
#include "modules/utility/ug_freq_anal.h"

#include <algorithm>
#include <cmath>

#include "engine/Refreshable.h"
#include "engine/UPlug.h"

namespace {

constexpr float kSmoothing = 0.25f;

}  // namespace

ug_freq_anal::ug_freq_anal() : exchange_(std::make_shared<SpectrumExchange>())
{
    flags |= UGF_TAKES_VOICES | UGF_BARRIER;
    shown_.fill(kInitialLevel);
}

void ug_freq_anal::Open()
{
    ug_base::Open();
    if (!analysis_) analysis_ = std::make_unique<SpectrumAnalysis>();
    fill_ = 0;
    SetProcessFunction(&ug_freq_anal::Collect);
    ScheduleCall(sample_clock + static_cast<uint32_t>(kSize), &AnalyseThunk);
}

void ug_freq_anal::Close()
{
    ug_base::Close();
    analysis_.reset();
}

bool ug_freq_anal::PanelCaughtUp() const noexcept
{
    return !document_object || !document_object->IsRefreshPending();
}

void ug_freq_anal::Collect(int offset, int count) noexcept
{
    if (!in_) return;
    // Samples past the frame are dropped: with fill_ at 1000 and a count of 64, 24 are copied.
    const int n = std::min(count, kSize - fill_);
    std::copy_n(in_ + offset, n, samples_.begin() + fill_);
    fill_ += n;
    if (fill_ < kSize) return;
    Analyse();
    SetProcessFunction(&ug_freq_anal::Wait);
}

void ug_freq_anal::Wait(int /*offset*/, int /*count*/) noexcept
{
    if (PanelCaughtUp()) SetProcessFunction(&ug_freq_anal::Collect);
}

void ug_freq_anal::AnalyseThunk(ug_base* module) noexcept
{
    static_cast<ug_freq_anal*>(module)->Analyse();
}

void ug_freq_anal::Analyse() noexcept
{
    // Reset before the early return, or a full buffer would leave Collect nothing to copy from
    // then on.
    fill_ = 0;
    if (!analysis_ || !analysis_->Ready()) return;
    SpectrumFrame& frame = exchange_->Back();
    analysis_->Run(samples_.data(), GetSampleRate(), levels_.data(), frame.bands.data());
    // From -100, a level of -20 gives (-300 - 20) * 0.25 = -80.
    for (size_t k = 0; k < levels_.size(); ++k) shown_[k] = (shown_[k] * 3.0f + levels_[k]) * kSmoothing;
    frame.spectrum = shown_;
    frame.analysis = ++analyses_;
    exchange_->Publish();
    RequestGuiRefresh();
}
