/*
 * Describes an envelope of up to eight segments as a pin table, leaving timing and gate handling
 * to the base classes. Pin numbers are computed from the segment number by RatePin and LevelPin;
 * Pins() uses them to fill the table and Open() to look the plugs up, so both follow the same
 * layout. The two segment choices are bound directly to base members, while the signal pins are
 * read through their plugs.
 */
#pragma once
#include "engine/ug_module.h"
#include "modules/generators/ug_envelope.h"
#include "registry/ModuleTypeRecord.h"

// "8 Stage Env": eight segments, each ramping to its "Level" pin at its
// "Rate" pin; "Sus Seg" holds one of them while the gate is high (None: the
// gate only starts the envelope), "End Seg" ramps to 0 at its own rate and
// ends the list.
class ug_8_stage : public ug_module<ug_8_stage, ug_envelope> {
public:
    // With eight segments the gate is pin 0, the rate and level pairs take 1 to 16, "Overall
    // Level" is 17 and the count is 21. Segment 3, for example, has its rate at pin 7 and its
    // level at pin 8.
    enum Pin {
        PN_GATE,
        PN_FIRST_RATE,  // rate of segment i at PN_FIRST_RATE + 2 i, its level one after
        PN_OVERALL_LEVEL = PN_FIRST_RATE + 2 * kMaxSegments,
        PN_SIGNAL_OUT,
        PN_SUS_SEG,
        PN_END_SEG,
        PN_COUNT
    };
    // "Sus Seg" value of no sustain segment.
    static constexpr int16_t kNoSustain = 10;
    static constexpr const char* kClassName = "ug_8_stage";

    static constexpr int RatePin(int segment) { return PN_FIRST_RATE + 2 * segment; }
    static constexpr int LevelPin(int segment) { return PN_FIRST_RATE + 2 * segment + 1; }

    static constexpr auto Pins()
    {
        using M = ug_8_stage;
        constexpr const char16_t* kRateNames[] = {u"Rate 0", u"Rate 1", u"Rate 2", u"Rate 3",
                                                  u"Rate 4", u"Rate 5", u"Rate 6", u"Rate 7"};
        constexpr const char16_t* kLevelNames[] = {u"Level 0", u"Level 1", u"Level 2", u"Level 3",
                                                   u"Level 4", u"Level 5", u"Level 6", u"Level 7"};
        // Together with "Sus Seg" 2 and "End Seg" 4, the defaults rise to 10 V, fall to 6 V, climb
        // to 8 V and hold there; release then passes through 2 V on its way to 0. The level of
        // segment 4 is not read while it is the end segment, and segments 5 to 7 are not reached.
        constexpr const char16_t* kRateDefaults[] = {u"2", u"5", u"6", u"3", u"6", u"6", u"6", u"6"};
        constexpr const char16_t* kLevelDefaults[] = {u"10", u"6", u"8", u"2", u"0", u"0", u"0", u"0"};
        // The envelope engine finds its buffers by pin name.
        auto in = [](int id, const char16_t* name, const char16_t* default_text, const char16_t* hint) {
            return ModulePin<M>{id,
                                {.name = name,
                                 .datatype = DT_FSAMPLE,
                                 .default_text = default_text,
                                 .flags = IO_AUDIO_NONLINEAR,
                                 .notes = hint}};
        };
        std::array<ModulePin<M>, PN_COUNT> pins{};
        pins[PN_GATE] = in(PN_GATE, u"Gate", u"1", u"Triggers the Attack phase when greater then 0 V ");
        for (int i = 0; i < kMaxSegments; ++i) {
            pins[static_cast<size_t>(RatePin(i))] =
                in(RatePin(i), kRateNames[i], kRateDefaults[i], u"Segment rate ( 0 - fastest, 10 - slowest )");
            pins[static_cast<size_t>(LevelPin(i))] =
                in(LevelPin(i), kLevelNames[i], kLevelDefaults[i], u"End level    (0 - 10V)");
        }
        pins[PN_OVERALL_LEVEL] = in(PN_OVERALL_LEVEL, u"Overall Level", u"10",
                                    u"Controls the overall output level.  Handy for adding Velocity sensitivity");
        pins[PN_SIGNAL_OUT] = ModulePin<M>{
            PN_SIGNAL_OUT, {.name = u"Signal Out", .direction = DR_OUT, .datatype = DT_FSAMPLE, .default_text = u"0"}};
        // The None value, 10, lies above the highest possible end segment, 7, so SustainSegment()
        // answers with the end segment and no earlier one holds. A new choice does not replan the
        // running segment; it counts from the next time the envelope moves on or the gate falls.
        pins[PN_SUS_SEG] = ModulePin<M>{PN_SUS_SEG,
                                        {.name = u"Sus Seg",
                                         .datatype = DT_ENUM,
                                         .default_text = u"2",
                                         .enum_list = u"None=10,0=0,1,2,3,4,5,6,7",
                                         .notes = u"Which segment to 'hold' at until key is released"},
                                        &M::sustain_segment_};
        // EndSegment() limits this to the existing segments. If it drops below the running
        // segment, SetupSegment pulls the position back at its next call.
        pins[PN_END_SEG] = ModulePin<M>{PN_END_SEG,
                                        {.name = u"End Seg",
                                         .datatype = DT_ENUM,
                                         .default_text = u"4",
                                         .enum_list = u"range 0,7",
                                         .notes = u"Which segment to stop at, subsequent segments are "
                                                  u"ignored."},
                                        &M::end_segment_};
        return pins;
    }
    static constexpr ModuleTypeRecord kType{u"8 Stage Env", NAME_EIGHT_STAGE_ENV, GROUP_HIDDEN, MI_STRUCTURE_VIEW,
                                            &CreateInstance};

    ug_8_stage();
    void Open() override;
};

static_assert(PinTableIsValid(ug_8_stage::Pins(), ug_8_stage::PN_COUNT));
