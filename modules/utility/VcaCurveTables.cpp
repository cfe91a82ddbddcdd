/*
 * Computes three control-to-gain laws and hands each to GetSharedCurveTable, which evaluates it
 * only while the named table is still unfilled. All three laws give a gain of 1 at control value
 * 1.
 */
#include "modules/utility/VcaCurveTables.h"

#include <cmath>

float VcaDecibelCurve(float x) noexcept
{
    constexpr float kDecibelSlope = 3.8888888f;  // 35 / 9
    constexpr float kQuarterTurn = 1.5707963705f;
    constexpr float kFadeBelow = 0.1f;
    float e = (x - 1.0f) * kDecibelSlope;
    e = e * 0.5f;
    float g = std::pow(10.0f, e);
    // The sine reaches 1 at x = 0.1, so the fade meets the plain curve without a step; at x = 0.05
    // it scales the gain by sin(45 degrees), about 0.71.
    if (x < kFadeBelow) {
        const float angle = x * kQuarterTurn;
        g = g * std::sin(angle * 10.0f);
    }
    return g;
}

std::shared_ptr<ULookup> GetDbCurveTable(ug_base& module)
{
    return GetSharedCurveTable(module, kDbCurveName, [](double x) { return VcaDecibelCurve(static_cast<float>(x)); });
}

std::shared_ptr<ULookup> GetOldDbCurveTable(ug_base& module)
{
    return GetSharedCurveTable(module, kOldDbCurveName, [](double x) {
        double db = 50.0 * x - 50.0;
        // Below -40 dB the slope triples: control 0.1 gives -45 dB, which becomes -55 dB.
        if (db < -40.0) db = 3.0 * (db + 40.0) - 40.0;
        return static_cast<float>(std::pow(10.0, 0.1 * db));
    });
}

std::shared_ptr<ULookup> GetTruncExpCurveTable(ug_base& module)
{
    return GetSharedCurveTable(module, kTruncExpCurveName, [](double x) {
        const double p = -3.0 * (1.0 - x);
        // Subtracting exp(-3) and dividing by the remaining span puts the ends at exactly 0 and 1.
        return static_cast<float>((std::exp(p) - std::exp(-3.0)) / (1.0 - std::exp(-3.0)));
    });
}
