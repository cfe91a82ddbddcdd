/*
 * Ties each of the eight segments to its rate and level pins before the base Open, which already
 * plans a segment.
 */
#include "modules/generators/ug_8_stage.h"

ug_8_stage::ug_8_stage()
{
    segment_count_ = kMaxSegments;
    sustain_segment_ = 2;
    end_segment_ = 4;
}

void ug_8_stage::Open()
{
    segment_count_ = kMaxSegments;
    for (int i = 0; i < kMaxSegments; ++i) {
        rate_pin_[static_cast<size_t>(i)] = PlugAt(RatePin(i));
        level_pin_[static_cast<size_t>(i)] = PlugAt(LevelPin(i));
    }
    ug_envelope_base::Open();
}
