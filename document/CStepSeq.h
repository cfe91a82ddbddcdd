#pragma once
// The older document class of the "Step Sequencer" module, kept so that old
// projects load: its patterns, chain and tempo are read and stored again;
// it gives its processing object no patterns (projects of today keep them
// in CStepSeq2).
#include <array>
#include <cstdint>

#include "document/CUG.h"
#include "document/DocRect.h"

class CStepSeq : public CUG {
    DECLARE_SERIAL(CStepSeq)
public:
    static constexpr int kPatterns = 32;
    static constexpr int kMaxSteps = 32;
    static constexpr int kChainLength = 100;
    static constexpr int32_t kExtraWordVersion = 14;

    struct Step {
        int32_t note = 48;
        int32_t velocity = 100;
        int32_t value2 = 1;
        int32_t controller = 0;
        int32_t tie = 0;
        bool operator==(const Step&) const = default;
    };

    CStepSeq();

    void Serialize(CArchive& ar) override;

    int32_t song_mode = 0;
    float tempo = 120.0f;
    std::array<std::array<Step, kMaxSteps>, kPatterns> steps{};
    std::array<int32_t, kChainLength> chain{};
    std::array<int32_t, kPatterns> lengths{};
    int32_t current_pattern = 0;
    DocRect panel_rect{10, 10, 100, 100};
};
