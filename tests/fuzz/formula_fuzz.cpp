// The formula evaluator and the wave shapers' curve texts, on any bytes:
// errors come back as codes, nothing throws or overflows, and the curve
// tables built from any text hold finite values.
// Input: one byte (0: evaluate the rest as a formula, twice, with a
// variable assigned between; 1: read the rest, as UTF-16, as curve points
// and write them back; 2: build a formula curve from the rest as UTF-16),
// then the text.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "modules/utility/Evaluator.h"
#include "modules/utility/WaveShapeCurve.h"
#include "modules/utility/WaveShapeText.h"

namespace {

std::u16string Utf16(const uint8_t* data, size_t size)
{
    std::u16string text(size / 2, u'\0');
    if (!text.empty()) std::memcpy(text.data(), data, text.size() * 2);
    return text;
}

void CheckTable(const float* table)
{
    for (int i = 0; i <= kShapeLastEntry; ++i)
        if (!std::isfinite(table[i])) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const uint8_t mode = data[0] % 3;
    ++data;
    --size;
    if (mode == 0) {
        const std::string_view text(reinterpret_cast<const char*>(data), size);
        Evaluator evaluator;
        for (int pass = 0; pass < 2; ++pass) {
            double result = -1.0;
            int assigned = -1;
            const int error = evaluator.Evaluate(text, result, assigned);
            if (error != Evaluator::kOk && (result != 0.0 || Evaluator::Message(error).empty())) std::abort();
            if (error == Evaluator::kOk && assigned != 0 && assigned != 1) std::abort();
            evaluator.SetVariable("x", 1.5);
        }
        return 0;
    }
    const std::u16string text = Utf16(data, size);
    float table[kShapeTableEntries] = {};
    if (mode == 1) {
        WaveShapePoints points{};
        ParseWaveShapePoints(text, points);
        WaveShapePoints again{};
        ParseWaveShapePoints(FormatWaveShapePoints(points), again);
        BuildPointCurve(points, table);
        CheckTable(table);
        return 0;
    }
    BuildFormulaCurve(text, table);
    CheckTable(table);
    return 0;
}
