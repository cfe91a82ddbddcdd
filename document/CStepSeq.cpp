/*
 * Reads and writes a fixed grid of step patterns with a chain and a tempo. Storing writes fixed
 * pattern and chain counts, while loading trusts the archive's counts and keeps what fits. The
 * fields carry no names in the archive, so both branches must keep the same order and widths.
 */
#include "document/CStepSeq.h"

#include <algorithm>

#include "document/ProjectFileVersion.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CException.h"

IMPLEMENT_SERIAL(CStepSeq, CUG, 1)

namespace {

constexpr int32_t kFirstPatternLength = 8;

// A negative count throws instead of passing as empty, since the loops it drives would leave the
// archive at the wrong place.
int32_t ReadCount(CArchive& ar)
{
    int32_t count = 0;
    ar >> count;
    if (count < 0) AfxThrowArchiveException(CArchiveException::badIndex);
    return count;
}

}  // namespace

CStepSeq::CStepSeq()
{
    chain.fill(-1);
    // The other patterns start with length 0.
    lengths[0] = kFirstPatternLength;
}

void CStepSeq::Serialize(CArchive& ar)
{
    CUG::Serialize(ar);
    const int32_t version = GetProjectFileVersion();
    if (ar.IsStoring()) {
        ar.Write(&panel_rect, sizeof panel_rect);
        ar << static_cast<int32_t>(kPatterns) << tempo;
        for (int p = 0; p < kPatterns; ++p) {
            // Keeps the loop inside the steps array: a length of 40 is stored as 32, -1 as 0.
            const int32_t count = std::clamp(lengths[static_cast<size_t>(p)], 0, kMaxSteps);
            ar << count;
            for (int32_t i = 0; i < count; ++i) {
                const Step& s = steps[static_cast<size_t>(p)][static_cast<size_t>(i)];
                // The controller goes before value2, unlike in the struct, and tie is not stored.
                ar << s.note << s.velocity << s.controller << s.value2;
                if (version == kExtraWordVersion) ar << int32_t{0};
            }
        }
        ar << song_mode << static_cast<int32_t>(kChainLength);
        for (int32_t entry : chain) ar << entry;
        return;
    }
    if (ar.Read(&panel_rect, sizeof panel_rect) != sizeof panel_rect)
        AfxThrowArchiveException(CArchiveException::endOfFile);
    const int32_t patterns = ReadCount(ar);
    ar >> tempo;
    // Counts beyond what is kept are read in full, to keep the archive's
    // place, and the surplus dropped.
    for (int32_t p = 0; p < patterns; ++p) {
        const int32_t count = ReadCount(ar);
        if (p < kPatterns) lengths[static_cast<size_t>(p)] = std::min(count, kMaxSteps);
        for (int32_t i = 0; i < count; ++i) {
            Step s;
            int32_t extra = 0;
            ar >> s.note >> s.velocity >> s.controller >> s.value2;
            if (version == kExtraWordVersion) ar >> extra;
            if (p < kPatterns && i < kMaxSteps) steps[static_cast<size_t>(p)][static_cast<size_t>(i)] = s;
        }
    }
    int32_t mode = 0;
    ar >> mode;
    // Any nonzero mode loads as 1.
    song_mode = mode != 0 ? 1 : 0;
    const int32_t entries = ReadCount(ar);
    for (int32_t i = 0; i < entries; ++i) {
        int32_t entry = 0;
        ar >> entry;
        // A shorter chain leaves the later entries as they were.
        if (i < kChainLength) chain[static_cast<size_t>(i)] = entry;
    }
}
