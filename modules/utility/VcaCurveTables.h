#pragma once
// The gain curves of "VCA", shared by name within a plug-in instance and
// read by the pan and cross-fade modules too: 514 floats each, entry i the
// gain of control value i / 512 (0 to 10 V, one guard entry), entry 0 = 0.
#include <memory>

class ULookup;
class ug_base;

inline constexpr const char16_t* kDbCurveName = u"db Curve";
inline constexpr const char16_t* kOldDbCurveName = u"db Curve - old";
inline constexpr const char16_t* kTruncExpCurveName = u"UVCA Trunc Exp Curve";
inline constexpr int kVcaCurveEntries = 514;

// The decibel law: 0 dB at 10 V, 38.9 dB less per 10 V, and below 1 V a
// quarter-sine fade to exactly 0 at 0 V. Single precision at each step.
float VcaDecibelCurve(float x) noexcept;

// The instance's tables, filled when first handed out (GUI thread, while
// the graph is built).
std::shared_ptr<ULookup> GetDbCurveTable(ug_base& module);
std::shared_ptr<ULookup> GetOldDbCurveTable(ug_base& module);
std::shared_ptr<ULookup> GetTruncExpCurveTable(ug_base& module);
