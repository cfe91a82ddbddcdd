#include "modules/generators/ug_adsr.h"

ug_adsr::ug_adsr()
{
    segment_count_ = SEG_COUNT;
    sustain_segment_ = SEG_DECAY;
    end_segment_ = SEG_RELEASE;
    fixed_level_[SEG_ATTACK] = 1.0f;
    fixed_level_[SEG_RELEASE] = 0.0f;
}

void ug_adsr::Open()
{
    rate_pin_[SEG_ATTACK] = PlugAt(PN_ATTACK);
    rate_pin_[SEG_DECAY] = PlugAt(PN_DECAY);
    rate_pin_[SEG_RELEASE] = PlugAt(PN_RELEASE);
    level_pin_[SEG_DECAY] = PlugAt(PN_SUSTAIN);
    ug_envelope_base::Open();
}
