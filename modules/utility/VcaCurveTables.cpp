#include "modules/utility/VcaCurveTables.h"

#include <cmath>

#include "engine/LookupTable.h"
#include "engine/ug_base.h"
#include "platform/text/CString.h"

namespace {

constexpr int kCurveSteps = 512;

template <class Entry>
std::shared_ptr<ULookup> GetCurveTable(ug_base& module, const char16_t* name, Entry entry)
{
    std::shared_ptr<ULookup> table;
    module.GetSharedLookup(CString(name), table, -1, kVcaCurveEntries);
    if (!table->initialised) {
        table->SetSize(kVcaCurveEntries);
        for (int i = 1; i < kVcaCurveEntries; ++i) table->SetValue(i, entry(static_cast<double>(i) / kCurveSteps));
        table->SetValue(0, 0.0f);
        table->initialised = true;
    }
    return table;
}

}  // namespace

float VcaDecibelCurve(float x) noexcept
{
    constexpr float kDecibelSlope = 3.8888888f;  // 35 / 9
    constexpr float kQuarterTurn = 1.5707963705f;
    constexpr float kFadeBelow = 0.1f;
    float e = (x - 1.0f) * kDecibelSlope;
    e = e * 0.5f;
    float g = std::pow(10.0f, e);
    if (x < kFadeBelow) {
        const float angle = x * kQuarterTurn;
        g = g * std::sin(angle * 10.0f);
    }
    return g;
}

std::shared_ptr<ULookup> GetDbCurveTable(ug_base& module)
{
    return GetCurveTable(module, kDbCurveName, [](double x) { return VcaDecibelCurve(static_cast<float>(x)); });
}

std::shared_ptr<ULookup> GetOldDbCurveTable(ug_base& module)
{
    return GetCurveTable(module, kOldDbCurveName, [](double x) {
        double db = 50.0 * x - 50.0;
        if (db < -40.0) db = 3.0 * (db + 40.0) - 40.0;
        return static_cast<float>(std::pow(10.0, 0.1 * db));
    });
}

std::shared_ptr<ULookup> GetTruncExpCurveTable(ug_base& module)
{
    return GetCurveTable(module, kTruncExpCurveName, [](double x) {
        const double p = -3.0 * (1.0 - x);
        return static_cast<float>((std::exp(p) - std::exp(-3.0)) / (1.0 - std::exp(-3.0)));
    });
}
