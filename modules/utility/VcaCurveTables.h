#pragma once
// The gain curves of "VCA", shared by name within a plug-in instance and
// read by the pan and cross-fade modules too: 514 floats each, entry i the
// gain of control value i / 512 (0 to 10 V, one guard entry), entry 0 = 0.
#include <memory>

#include "engine/LookupTable.h"
#include "engine/ug_base.h"
#include "platform/text/CString.h"

inline constexpr const char16_t* kDbCurveName = u"db Curve";
inline constexpr const char16_t* kOldDbCurveName = u"db Curve - old";
inline constexpr const char16_t* kTruncExpCurveName = u"UVCA Trunc Exp Curve";
inline constexpr int kVcaCurveEntries = 514;

// The decibel law: 0 dB at 10 V, 38.9 dB less per 10 V, and below 1 V a
// quarter-sine fade to exactly 0 at 0 V. Single precision at each step.
float VcaDecibelCurve(float x) noexcept;

// A curve table of the instance by name, filled the first time it is handed
// out: entry i = entry(i / 512) for i >= 1, entry 0 = 0. The curves of the
// pan and cross-fade modules are built the same way (GUI thread, while the
// graph is built).
template <class Entry>
std::shared_ptr<ULookup> GetSharedCurveTable(ug_base& module, const char16_t* name, Entry entry)
{
    constexpr double kCurveSteps = 512.0;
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

// The instance's tables, filled when first handed out (GUI thread, while
// the graph is built).
std::shared_ptr<ULookup> GetDbCurveTable(ug_base& module);
std::shared_ptr<ULookup> GetOldDbCurveTable(ug_base& module);
std::shared_ptr<ULookup> GetTruncExpCurveTable(ug_base& module);
