/*
 * Turns a signal into one of a list's values and sends it only when the chosen entry changes. Run
 * compares each sample with the window from lower_ to upper_ and calls Update outside it; Update
 * picks the entry, sends it and moves the window around it. A resting input is evaluated once,
 * then the module sleeps.
 */
#include "modules/utility/ug_voltage_to_enum.h"

#include <cmath>

#include "engine/Refreshable.h"
#include "engine/UPlug.h"

namespace {

constexpr float kOutside = 1e8f;
constexpr int16_t kNoChoice = -32768;

}  // namespace

void ug_voltage_to_enum::Open()
{
    ug_base::Open();
    // Both bounds lie far above ordinary signals, so the first sample falls below lower_ and
    // reaches Update.
    lower_ = upper_ = kOutside;
    list_out_ = kNoChoice;
    values_.clear();
    if (document_object) {
        for (int v : document_object->GetPinEnumValues(PN_LIST_OUT, kMaxEntries))
            values_.push_back(static_cast<int16_t>(v));
    }
}

void ug_voltage_to_enum::Update(uint32_t time, float x) noexcept
{
    // An empty list has no entry to send.
    if (values_.empty()) return;
    const int last = static_cast<int>(values_.size()) - 1;
    // Rounds to the nearest entry: with 5 entries and x = 0.6, floor(4 x 0.6 + 0.5) gives 2.
    const double position = std::floor(static_cast<double>(last) * x + 0.5);
    // NaN chooses the first entry.
    const int index = position >= static_cast<double>(last) ? last : position >= 1.0 ? static_cast<int>(position) : 0;
    const int16_t v = values_[static_cast<size_t>(index)];
    if (v == list_out_) return;
    list_out_ = v;
    SendPlugValue(time, PlugAt(PN_LIST_OUT));
    const float step = 1.0f / static_cast<float>(values_.size());
    const float reach = step / 3.0f;
    // For entry 2 of 5 the window is 0.4 - 0.067 to 0.6 + 0.067.
    lower_ = index == 0 ? -kOutside : step * static_cast<float>(index) - reach;
    upper_ = index == last ? kOutside : step * static_cast<float>(index + 1) + reach;
}

void ug_voltage_to_enum::Run(int offset, int count) noexcept
{
    if (!in_) return;
    for (int i = 0; i < count; ++i) {
        const float x = in_[offset + i];
        if (x < lower_ || x > upper_) Update(sample_clock + static_cast<uint32_t>(i), x);
    }
}

void ug_voltage_to_enum::OnPlugStateChange(uint32_t time, Connector* from, int state) noexcept
{
    UPlug* input = PlugAt(PN_SIGNAL_IN);
    if (!from || from->to != input) return;
    if (state == ST_RUN) {
        SetProcessFunction(&ug_voltage_to_enum::Run);
        return;
    }
    Update(time, input->GetSampleValue());
    SetProcessFunction(&ug_base::TrySleep);
}
