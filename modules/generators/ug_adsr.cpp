/*
 * Maps attack, decay and release to segments 0 to 2, holding after decay; attack has no level pin,
 * so its fixed 1.0 applies.
 */
#include "modules/generators/ug_adsr.h"

ug_adsr::ug_adsr()
{
    segment_count_ = kSegmentCount;
    sustain_segment_ = kDecay;
    end_segment_ = kRelease;
    fixed_level_[kAttack] = 1.0f;
    fixed_level_[kRelease] = 0.0f;
}

void ug_adsr::Open()
{
    rate_pin_[kAttack] = PlugAt(PN_ATTACK);
    rate_pin_[kDecay] = PlugAt(PN_DECAY);
    rate_pin_[kRelease] = PlugAt(PN_RELEASE);
    level_pin_[kDecay] = PlugAt(PN_SUSTAIN);
    ug_envelope_base::Open();
}
