// Every preset of Debian's General MIDI bank through the Soundfont Player:
// three keys inside the preset's ranges at two velocities each, each note
// non-silent, finite, at the pitch its zone asks for (measured against the
// sample) and looping where its sample loops; and every preset's volume
// envelope measured on a copy of the bank whose sample points are constant.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "testkit/RiffBytes.h"
#include "tests/modules/generators/SoundFontRig.h"

namespace {

using namespace sftest;

struct Note {
    int key;
    int velocity;
};

// Three keys across the preset's zones (lowest, middle, highest key any
// zone covers) and, per key, the lowest and highest velocity a zone takes.
std::vector<Note> NotesOf(const std::vector<Jzone>& zones)
{
    std::set<int> keys;
    for (const Jzone& z : zones)
        for (int k = z.RangeLow(GEN_KEY_RANGE); k <= std::min(z.RangeHigh(GEN_KEY_RANGE), 127); ++k) keys.insert(k);
    std::vector<int> all(keys.begin(), keys.end());
    std::vector<Note> notes;
    if (all.empty()) return notes;
    for (int key : {all.front(), all[all.size() / 2], all.back()}) {
        int low = 128, high = -1;
        for (const Jzone& z : zones)
            if (key >= z.RangeLow(GEN_KEY_RANGE) && key <= z.RangeHigh(GEN_KEY_RANGE)) {
                low = std::min(low, std::max(z.RangeLow(GEN_VELOCITY_RANGE), 1));
                high = std::max(high, std::min(z.RangeHigh(GEN_VELOCITY_RANGE), 127));
            }
        if (high < 1) continue;
        notes.push_back({key, low});
        notes.push_back({key, high == low ? std::min(low + 1, 127) : high});
    }
    return notes;
}

// The playback ratio the format gives a zone for a key: points per output
// sample.
double ExpectedRatio(const Jzone& z, int key)
{
    const ZoneSample& s = z.sample;
    const int root =
        z.GetGenerator(GEN_OVERRIDING_ROOT_KEY) >= 0 ? z.GetGenerator(GEN_OVERRIDING_ROOT_KEY) : s.recorded_key;
    const double cents = (key - root) * z.GetGenerator(GEN_SCALE_TUNING) + 100.0 * z.GetGenerator(GEN_COARSE_TUNE) +
                         z.GetGenerator(GEN_FINE_TUNE) + s.pitch_correction;
    return std::exp2(cents / 1200.0) * s.sample_rate / kRate;
}

// The zone's sample read at `ratio` points per output sample from its start
// (linear interpolation, wrapping at the loop), for output samples
// [from, to); shorter when an unlooped sample ends.
std::vector<double> ReadAt(const SoundFontBank& bank, const ZoneSample& s, double ratio, size_t from, size_t to)
{
    std::vector<double> y;
    const bool loops = s.mode != MODE_NO_LOOP;
    const double len = static_cast<double>(s.loop_end) - s.loop_start;
    for (size_t n = from; n < to; ++n) {
        double pos = s.start + static_cast<double>(n) * ratio;
        if (loops && pos >= s.loop_end) pos = s.loop_start + std::fmod(pos - s.loop_end, len);
        if (pos + 1 >= s.end) break;
        const auto i = static_cast<uint32_t>(pos);
        const double f = pos - i;
        y.push_back((1 - f) * bank.Points()[i] + f * bank.Points()[i + 1]);
    }
    return y;
}

double Correlation(const std::vector<float>& x, size_t from, const std::vector<double>& y)
{
    double xy = 0, xx = 0, yy = 0;
    for (size_t i = 0; i < y.size(); ++i) {
        const double a = x[from + i];
        xy += a * y[i];
        xx += a * a;
        yy += y[i] * y[i];
    }
    return xx > 0 && yy > 0 ? xy / std::sqrt(xx * yy) : 0.0;
}

// The pitch error in cents at which the output best matches the sample.
double MeasuredCents(const std::vector<float>& out, const SoundFontBank& bank, const Jzone& z, double ratio,
                     size_t from, size_t to)
{
    double best = -2.0, best_cents = 999.0;
    auto at = [&](double cents) {
        const std::vector<double> y = ReadAt(bank, z.sample, ratio * std::exp2(cents / 1200.0), from, to);
        const double c = y.size() >= (to - from) / 2 ? Correlation(out, from, y) : -1.0;
        if (c > best) {
            best = c;
            best_cents = cents;
        }
    };
    for (double cents = -40; cents <= 40; cents += 4) at(cents);
    const double coarse = best_cents;
    for (double cents = coarse - 4; cents <= coarse + 4; cents += 0.5) at(cents);
    return best_cents;
}

TEST(SoundFontPresets, EveryPresetPlaysItsZonesAtTheirPitchAndLoopsWhereTheSampleLoops)
{
    const auto bank = TimBank();
    ASSERT_TRUE(bank) << "TimGM6mb.sf2 from timgm6mb-soundfont";
    int notes = 0, pitched = 0, looped = 0, ended = 0;
    for (int p = 0; p < bank->PresetCount(); ++p) {
        const int bank_number = bank->PresetBank(p), program = bank->PresetProgram(p);
        for (const Note& note : NotesOf(bank->PresetZones(p))) {
            SCOPED_TRACE(testing::Message() << "preset " << bank_number << ":" << program << " key " << note.key
                                            << " velocity " << note.velocity);
            bank->SetChannelBank(0, bank_number);
            bank->SetChannelPreset(0, program);
            const Jzone* z = bank->FindZone(0, note.key, note.velocity);
            ASSERT_NE(z, nullptr);
            const double ratio = ExpectedRatio(*z, note.key);
            // How long the sample lasts unlooped, and how long the note is held.
            const double unlooped = (z->sample.end - z->sample.start) / ratio;
            const bool loops = z->sample.mode != MODE_NO_LOOP;
            const int hold = static_cast<int>(std::min(unlooped + 0.25 * kRate, 1.5 * kRate));
            const float attack = EnvelopeStageSamples(z->attack, kRate);
            const float decay = EnvelopeStageSamples(z->decay, kRate);
            // A sustain of 0 ends the note when the decay is done.
            const double envelope_end = z->sustain_level > 0.0f ? 1e12 : std::floor(attack) + std::floor(decay);

            PlayerRig rig(bank, 16, 0, bank_number, program);
            rig.Start();
            rig.Run(hold, {{0, PlayerRig::On(note.key, note.velocity)}});
            ++notes;
            const std::vector<float>& out = rig.left;
            ASSERT_TRUE(std::all_of(out.begin(), out.end(), [](float x) { return std::isfinite(x); }));
            EXPECT_EQ(out, rig.right);  // mono samples
            const size_t sounding =
                static_cast<size_t>(std::min({static_cast<double>(hold), envelope_end, loops ? 1e12 : unlooped}));
            EXPECT_GT(MaxAbs(out, 0, sounding), 1e-4f);

            // Pitch: over enough output to pass 1024 points of the sample
            // (2048 to 8192 samples), after the attack and before the
            // sample ends or the envelope closes.
            const size_t from = static_cast<size_t>(std::min(64.0, sounding / 4.0));
            const size_t span = static_cast<size_t>(std::clamp(1024.0 / ratio, 2048.0, 8192.0));
            const size_t to = std::min(from + span, sounding > 8 ? sounding - 8 : 0);
            if (to > from + 256 && (to - from) * ratio >= 256) {
                EXPECT_NEAR(MeasuredCents(out, *bank, *z, ratio, from, to), 0.0, 3.0) << "ratio " << ratio;
                ++pitched;
            }
            // Looping: a looped sample still sounds when the held note has
            // outlasted it; an unlooped one has stopped, exactly.
            if (envelope_end > hold && unlooped + 2 < hold) {
                if (loops) {
                    EXPECT_GT(MaxAbs(out, static_cast<size_t>(hold) - 1024, static_cast<size_t>(hold)), 0.0f);
                    ++looped;
                } else {
                    EXPECT_EQ(MaxAbs(out, static_cast<size_t>(unlooped) + 2, out.size()), 0.0f);
                    ++ended;
                }
            }
        }
    }
    EXPECT_GE(notes, 6 * 136 - 40);
    EXPECT_GT(pitched, notes * 3 / 4);
    EXPECT_GT(looped, 100);
    EXPECT_GT(ended, 10);
}

// The bank with every sample point 16384: the output is then 0.125 times
// the envelope level, sample by sample.
std::shared_ptr<SoundFontBank> ConstantBank()
{
    vn::testkit::Bytes bytes = TimBytes();
    const size_t smpl = vn::testkit::FindChunk(bytes, "smpl");
    const uint32_t size = vn::testkit::GetLe32(bytes, smpl + 4);
    for (size_t i = smpl + 8; i + 1 < smpl + 8 + size; i += 2) {
        bytes[i] = 0x00;
        bytes[i + 1] = 0x40;
    }
    return LoadBankBytes(bytes);
}

TEST(SoundFontPresets, EveryPresetsVolumeEnvelopeFollowsItsGeneratorTimes)
{
    const auto bank = ConstantBank();
    ASSERT_TRUE(bank);
    constexpr float kGain = 16384.0f / 131072.0f;
    constexpr int kReleaseAt = static_cast<int>(1.5 * kRate);
    for (int p = 0; p < bank->PresetCount(); ++p) {
        const int bank_number = bank->PresetBank(p), program = bank->PresetProgram(p);
        const std::vector<Note> notes = NotesOf(bank->PresetZones(p));
        ASSERT_FALSE(notes.empty());
        const Note note = notes[notes.size() / 2];
        bank->SetChannelBank(0, bank_number);
        bank->SetChannelPreset(0, program);
        const Jzone& z = *bank->FindZone(0, note.key, note.velocity);
        SCOPED_TRACE(testing::Message() << "preset " << bank_number << ":" << program << " attack " << z.attack
                                        << " decay " << z.decay << " sustain " << z.sustain_level << " release "
                                        << z.release);
        // The table: stage lengths from the generator values.
        const auto tc = [&](int number) { return std::clamp(z.GetGenerator(number), -12000, 8000); };
        const double a = std::max(1.0, std::floor(std::exp2(tc(GEN_VOL_ENV_ATTACK) / 1200.0) * kRate));
        const double d = std::max(1.0, std::floor(std::exp2(tc(GEN_VOL_ENV_DECAY) / 1200.0) * kRate));
        const double r = std::max(1.0, std::floor(std::exp2(tc(GEN_VOL_ENV_RELEASE) / 1200.0) * kRate));
        const double s = std::clamp(1.0 - z.GetGenerator(GEN_VOL_ENV_SUSTAIN) / 1000.0, 0.0, 1.0);
        const bool ends_after_decay = s <= 0.0;
        auto expected = [&](double n) -> double {  // n: samples since the note began, 1-based steps
            const double before_release = n <= a ? n / a : n <= a + d ? 1.0 + (s - 1.0) * (n - a) / d : s;
            if (n <= kReleaseAt || (ends_after_decay && kReleaseAt > a + d)) return before_release;
            const double at_release = kReleaseAt <= a       ? kReleaseAt / a
                                      : kReleaseAt <= a + d ? 1.0 + (s - 1.0) * (kReleaseAt - a) / d
                                                            : s;
            const double k = (n - kReleaseAt) / r;
            return k >= 1.0 ? 0.0 : at_release * (1.0 - k);
        };
        PlayerRig rig(bank, 4, 0, bank_number, program);
        rig.Start();
        const int total = kReleaseAt + static_cast<int>(std::min(r + 2000.0, 1.0 * kRate));
        rig.Run(total, {{0, PlayerRig::On(note.key, note.velocity)}, {kReleaseAt, PlayerRig::Off(note.key)}});
        // The note's own end: unlooped constant samples end with the sample.
        const ZoneSample& zs = z.sample;
        const double ratio = ExpectedRatio(z, note.key);
        const double sample_end = zs.mode == MODE_NO_LOOP ? (zs.end - zs.start) / ratio : 1e12;
        int checked = 0;
        for (int n = 0; n < total; ++n) {
            if (n + 2 >= sample_end) break;
            if (ends_after_decay && n + 2 >= a + d) break;
            const double want = expected(n + 1);
            // Slack: one sample of the steepest stage at a stage boundary.
            const double slope = std::max({1.0 / a, (1.0 - s) / d, 1.0 / r});
            const double got = rig.left[static_cast<size_t>(n)] / kGain;
            if (std::fabs(got - want) > 0.002 + 2.0 * slope) {
                ADD_FAILURE() << "level " << got << " instead of " << want << " at sample " << n;
                break;
            }
            ++checked;
        }
        EXPECT_GT(checked, 0);
    }
}

}  // namespace
