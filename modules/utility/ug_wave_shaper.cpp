#include "modules/utility/ug_wave_shaper.h"

#include <charconv>
#include <cstdint>

#include "engine/Refreshable.h"
#include "engine/static_countdown.h"
#include "modules/utility/SampleMap.h"
#include "modules/utility/WaveShapeCurve.h"
#include "platform/text/CString.h"

namespace {

// Room for the texts the panel writes, so that a new curve arriving on the
// audio thread does not allocate.
constexpr size_t kShapeTextReserve = 512;

// The table name of a module: the full width of the identity, so that no
// two document modules alive at once share a name.
CString TableName(const void* identity)
{
    char digits[2 * sizeof(uintptr_t)];
    const auto r = std::to_chars(digits, digits + sizeof digits, reinterpret_cast<uintptr_t>(identity), 16);
    std::u16string name = ug_wave_shaper::kTablePrefix;
    for (const char* c = digits; c != r.ptr; ++c) name.push_back(static_cast<char16_t>(*c));
    return CString(std::move(name));
}

}  // namespace

ug_wave_shaper::ug_wave_shaper()
{
    shape_.reserve(kShapeTextReserve);
}

void ug_wave_shaper::Open()
{
    // Voice copies of one module share its document module, or else the
    // module they were copied from.
    const void* identity =
        document_object ? static_cast<const void*>(document_object) : static_cast<const void*>(GetCloneOriginal());
    GetSharedLookup(TableName(identity), table_, -1, kShapeTableEntries);
    // Its values come with the first "shape".
    if (!table_->initialised) {
        table_->SetSize(kShapeTableEntries);
        table_->initialised = true;
    }
    curve_ = table_->Data();
    ug_base::Open();
    if (auto* original = dynamic_cast<ug_wave_shaper*>(GetCloneOriginal());
        original && original != this && original->table_) {
        table_ = original->table_;
        curve_ = table_->Data();
    }
    if (in_ && out_) {
        ResetStaticCount();
        SetProcessFunction(&ug_wave_shaper::ProcessStatic);
    }
}

void ug_wave_shaper::OnPlugStateChange(uint32_t time, Connector* from, int state) noexcept
{
    if (!from || !curve_ || !in_ || !out_) return;
    UPlug* input = PlugAt(PN_SIGNAL_IN);
    if (from->to == PlugAt(PN_SHAPE)) {
        BuildCurve();
        const bool streaming = input && input->stream_state == ST_RUN;
        FollowStreamState(*this, streaming ? ST_RUN : ST_STATIC, &ug_wave_shaper::ProcessRun,
                          &ug_wave_shaper::ProcessStatic);
        // A held output is written afresh with the new curve and announced.
        if (!streaming) TransmitPinState(PN_SIGNAL_OUT, sample_clock, ST_STATIC);
        return;
    }
    if (from->to != input) return;
    FollowStreamState(*this, state, &ug_wave_shaper::ProcessRun, &ug_wave_shaper::ProcessStatic);
    TransmitPinState(PN_SIGNAL_OUT, time, state);
}

void ug_wave_shaper::BuildCurve() noexcept
{
    WaveShapePoints points{};
    ParseWaveShapePoints(shape_, points);
    BuildPointCurve(points, curve_);
}

void ug_wave_shaper::ProcessRun(int offset, int count) noexcept
{
    const float* table = curve_;
    MapSamples(
        out_ + offset, count, [table](float x) { return ShapeSample(table, x); }, in_ + offset);
}

void ug_wave_shaper::ProcessStatic(int offset, int count) noexcept
{
    HoldForBlock(*this, out_ + offset, count, ShapeSample(curve_, in_[offset]));
}

void ug_wave_shaper2::BuildCurve() noexcept
{
    BuildFormulaCurve(shape_, curve_);
}
