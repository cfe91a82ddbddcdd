/*
 * Loads SoundFont banks from a real file and from small banks built in memory, then checks the
 * zones that the loader resolves and the status it returns. Most tests build bytes, pass them
 * through LoadBytes and read the result by preset or by channel, key and velocity. A bad zone is
 * dropped and counted while the load still succeeds; a broken table or a cut file makes the whole
 * load fail and leaves no zones to find. The later tests damage a good bank on purpose and check
 * that surviving zones keep their addresses inside the sample points.
 */
#include <gtest/gtest.h>

#include <random>

#include "modules/generators/SoundFontBank.h"
#include "platform/mfc/CFile.h"
#include "platform/mfc/CMemFile.h"
#include "testkit/SoundFontBytes.h"

namespace {

using namespace vn::testkit;
using Status = SoundFontBank::LoadStatus;

// Only printed when the file fails to open. The test opens the same path from a UTF-16 literal, so
// the two must be changed together.
constexpr const char* kTimGM6mb = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// The memory file ends with this call while the tests go on using the bank, so the bank has to
// answer from what Load took in.
Status LoadBytes(SoundFontBank& bank, Bytes& bytes)
{
    CMemFile file(bytes.data(), static_cast<unsigned>(bytes.size()));
    return bank.Load(file);
}

// Points rise by 100, so n may be at most 328 before a value leaves the int16_t range. The loop
// leaves out 10 points at both ends: Ramp(200) loops from 10 to 190, while Ramp(20) has an empty
// loop.
SfSample Ramp(int n, uint8_t key = 60)
{
    SfSample s;
    for (int i = 0; i < n; ++i) s.points.push_back(static_cast<int16_t>(i * 100));
    s.loop_start = 10;
    s.loop_end = static_cast<uint32_t>(n - 10);
    s.key = key;
    return s;
}

// Needs the bank installed on the machine; the test fails rather than skips without it.
TEST(SoundFontBank, TheDebianGeneralMidiBankLoadsWithEveryZonePlayable)
{
    SoundFontBank bank;
    CFile file;
    ASSERT_TRUE(file.Open(CString(u"/usr/share/sounds/sf2/TimGM6mb.sf2"), CFile::modeRead)) << kTimGM6mb;
    ASSERT_EQ(bank.Load(file), Status::OK);
    EXPECT_EQ(bank.RefusedZones(), 0);
    EXPECT_EQ(bank.PresetCount(), 136);
    int zones = 0;
    for (int p = 0; p < bank.PresetCount(); ++p) {
        EXPECT_FALSE(bank.PresetZones(p).empty()) << p;
        for (const Jzone& z : bank.PresetZones(p)) {
            ++zones;
            EXPECT_LT(z.sample.start, z.sample.end);
            EXPECT_LE(z.sample.end, bank.PointCount());
            EXPECT_GT(z.sample.sample_rate, 0u);
            // A zone that plays without a loop may carry any loop points, so the order is checked
            // only for looped ones.
            if (z.sample.mode != MODE_NO_LOOP) {
                EXPECT_LT(z.sample.loop_start, z.sample.loop_end);
            }
        }
    }
    // With no preset empty, a total above 136 also shows that some presets hold several zones.
    EXPECT_GT(zones, 136);
    EXPECT_EQ(bank.GetPresetName(0, 0), CString(u"Piano 1"));
    EXPECT_EQ(bank.CheckPreset(0, 0), 0);
    // The answer is 0 for a preset that is present and 1 for one that is missing, so it must not
    // be read as a success flag.
    EXPECT_EQ(bank.CheckPreset(5, 0), 1);
    EXPECT_FALSE(bank.IsRomOnlyBank(0));
    // Drums live in bank 128.
    EXPECT_GE(bank.FindPreset(128, 0), 0);
}

TEST(SoundFontBank, AFileThatIsNotABankIsRefused)
{
    SoundFontBank bank;
    // Three ways to miss: a well-formed RIFF file of another form, bytes that are no RIFF file,
    // and the right form with no chunks in it. The last one also counts as not a bank rather than
    // as a damaged one.
    Bytes wave = Riff("WAVE", {Chunk("fmt ", Bytes(16, 1)), Chunk("data", Bytes(8, 0))});
    EXPECT_EQ(LoadBytes(bank, wave), Status::NOT_A_BANK);
    Bytes noise(1000, 0x55);
    EXPECT_EQ(LoadBytes(bank, noise), Status::NOT_A_BANK);
    Bytes empty_form = Riff("sfbk", {});
    EXPECT_EQ(LoadBytes(bank, empty_form), Status::NOT_A_BANK);
    EXPECT_FALSE(bank.IsLoaded());
}

TEST(SoundFontBank, AChannelWithoutItsPresetHasNoZones)
{
    SoundFontBank bank;
    SoundFontBuilder b = OneSampleBank(Ramp(200));
    // The bank's only preset moves to program 5. Channel 0 first asks for program 0 and gets no
    // zone, with no fallback to the preset that does exist.
    b.presets[0].program = 5;
    Bytes bytes = b.Build();
    ASSERT_EQ(LoadBytes(bank, bytes), Status::OK);
    bank.SetChannelBank(0, 0);
    bank.SetChannelPreset(0, 0);
    EXPECT_EQ(bank.FindZone(0, 60, 100), nullptr);
    EXPECT_EQ(bank.CheckPreset(0, 0), 1);
    bank.SetChannelPreset(0, 5);
    EXPECT_NE(bank.FindZone(0, 60, 100), nullptr);
    // Another channel has its own choice.
    EXPECT_EQ(bank.FindZone(1, 60, 100), nullptr);
}

// Layers, a global zone, and a preset range over an instrument range.
TEST(SoundFontBank, ZonesResolveGlobalZonesRangesAndLayersAsTheFormatSays)
{
    SoundFontBuilder b;
    b.samples = {Ramp(200, 60), Ramp(200, 72)};
    SfInstrument inst;
    // A first zone that names no sample is global: its values are defaults for the zones after it.
    // A zone's own value replaces the default and is not added to it, so the second layer ends at
    // -3, not 9.
    inst.zones.push_back({{{51, 12}}});  // global zone: coarse tune 12
    inst.zones.push_back({{SfRange(43, 0, 64), {53, 0}}});
    inst.zones.push_back({{SfRange(43, 50, 127), {51, -3}, {53, 1}}});
    b.instruments.push_back(inst);
    b.presets.push_back({"layers", 0, 0, {SfZone{{SfRange(43, 60, 72), {41, 0}}}}});
    Bytes bytes = b.Build();
    SoundFontBank bank;
    ASSERT_EQ(LoadBytes(bank, bytes), Status::OK);
    // The global zone is not playable itself, so three instrument zones give two resolved ones.
    ASSERT_EQ(bank.PresetZones(0).size(), 2u);
    const Jzone& low = bank.PresetZones(0)[0];
    const Jzone& high = bank.PresetZones(0)[1];
    EXPECT_EQ(low.GetGenerator(GEN_COARSE_TUNE), 12);   // from the global zone
    EXPECT_EQ(high.GetGenerator(GEN_COARSE_TUNE), -3);  // its own
    // Preset range 60..72 over instrument ranges 0..64 and 50..127.
    EXPECT_EQ(low.RangeLow(GEN_KEY_RANGE), 60);
    EXPECT_EQ(low.RangeHigh(GEN_KEY_RANGE), 64);
    EXPECT_EQ(high.RangeLow(GEN_KEY_RANGE), 60);
    EXPECT_EQ(high.RangeHigh(GEN_KEY_RANGE), 72);
    bank.SetChannelBank(0, 0);
    bank.SetChannelPreset(0, 0);
    // Overlapping zones: the last one in the list answers.
    EXPECT_EQ(bank.FindZone(0, 62, 100), &high);
    // Key 59 lies in the low layer's own range 0..64 but below the preset's 60, and key 73 lies in
    // the high layer's 50..127 but above the preset's 72. Both ranges must admit a key.
    EXPECT_EQ(bank.FindZone(0, 59, 100), nullptr);
    EXPECT_EQ(bank.FindZone(0, 73, 100), nullptr);
    // Sample addresses are absolute, loop inside the sample.
    EXPECT_EQ(high.sample.start, b.SampleStart(1));
    EXPECT_EQ(high.sample.end, b.SampleStart(1) + 200);
    EXPECT_EQ(high.sample.recorded_key, 72);
}

TEST(SoundFontBank, EnvelopeTimesKeepTheFormatsRangeAndSustainNeverGoesNegative)
{
    // The first two fields are the raw amounts written into the bank, the other two what the
    // loaded zone must hold. Attack is limited to -12000..8000. Sustain is 1 - cb / 1000 held to
    // 0..1, so 500 gives 0.5, 1440 gives 0 and -200 gives 1.
    struct Case {
        int16_t attack, sustain_cb;
        int16_t expected_attack;
        float expected_sustain;
    };
    const Case cases[] = {
        {-12000, 0, -12000, 1.0f},    {0, 500, 0, 0.5f}, {8000, 1000, 8000, 0.0f}, {32000, 1440, 8000, 0.0f},
        {-32768, -200, -12000, 1.0f},
    };
    for (const Case& c : cases) {
        SoundFontBank bank;
        Bytes bytes = OneSampleBank(Ramp(200), {{34, c.attack}, {37, c.sustain_cb}}).Build();
        ASSERT_EQ(LoadBytes(bank, bytes), Status::OK);
        const Jzone& z = bank.PresetZones(0).at(0);
        EXPECT_EQ(z.attack, c.expected_attack) << c.attack;
        EXPECT_FLOAT_EQ(z.sustain_level, c.expected_sustain) << c.sustain_cb;
    }
    // 2^(tc/1200) seconds, at least one sample.
    EXPECT_NEAR(EnvelopeStageSamples(0, 44100.0f), 44100.0f, 0.5f);
    EXPECT_NEAR(EnvelopeStageSamples(1200, 48000.0f), 96000.0f, 1.0f);
    EXPECT_NEAR(EnvelopeStageSamples(-12000, 44100.0f), 44100.0f / 1024.0f, 0.01f);
    // 1/1024 of a second at 100 Hz would be about 0.1 sample, so the lower limit of one applies.
    EXPECT_EQ(EnvelopeStageSamples(-12000, 100.0f), 1.0f);
}

// Addresses that leave the sample data, a sample index past the headers and
// a loop that is empty: refused or played without the loop, never read
// outside the points.
TEST(SoundFontBank, ZonesPointingOutsideTheSampleDataAreRefused)
{
    // The generators are added to a 200-point sample. An offset of -5000 puts the start below 0
    // and one of 250 puts it beyond the end; both leave nothing playable. A bad loop end costs at
    // most the loop, so that zone stays.
    struct Case {
        const char* what;
        std::vector<SfGen> gens;
        bool refused;
    };
    const Case cases[] = {
        {"start before the data", {{0, -5000}}, true}, {"end past the data", {{12, 10}}, true},
        {"start past end", {{0, 250}}, true},          {"loop past the sample", {{54, 1}, {3, 5000}}, false},
        {"empty loop", {{54, 1}, {3, -170}}, false},
    };
    for (const Case& c : cases) {
        SoundFontBank bank;
        Bytes bytes = OneSampleBank(Ramp(200), c.gens).Build();
        ASSERT_EQ(LoadBytes(bank, bytes), Status::OK) << c.what;
        // The load still succeeds. Only the zone is lost, and its preset remains with an empty
        // list.
        EXPECT_EQ(bank.RefusedZones(), c.refused ? 1 : 0) << c.what;
        if (c.refused) {
            EXPECT_TRUE(bank.PresetZones(0).empty()) << c.what;
            continue;
        }
        const ZoneSample& s = bank.PresetZones(0).at(0).sample;
        EXPECT_LE(s.loop_end, s.end) << c.what;
        EXPECT_GE(s.loop_start, s.start) << c.what;
        if (s.mode != MODE_NO_LOOP) {
            EXPECT_LT(s.loop_start, s.loop_end) << c.what;
        }
    }
    // A zone naming a sample that does not exist.
    SoundFontBuilder b = OneSampleBank(Ramp(200));
    // The sample number is the last generator of the zone, so back() reaches it. The bank has one
    // sample, so index 7 names nothing.
    b.instruments[0].zones[0].gens.back().amount = 7;
    Bytes bytes = b.Build();
    SoundFontBank bank;
    ASSERT_EQ(LoadBytes(bank, bytes), Status::OK);
    EXPECT_EQ(bank.RefusedZones(), 1);
}

TEST(SoundFontBank, StereoPairsPlayTheRightSampleAsMainAndAPartnerThatStaysInTheData)
{
    SoundFontBuilder b;
    // The link fields name each other by index: left is sample 0 and right is sample 1.
    SfSample left = Ramp(100), right = Ramp(100);
    left.type = SAMPLE_LEFT;
    left.link = 1;
    right.type = SAMPLE_RIGHT;
    right.link = 0;
    b.samples = {left, right};
    b.instruments.push_back({"pair", {SfZone{{{53, 0}}}}});  // the zone names the left one
    b.presets.push_back({"pair", 0, 0, {SfZone{{{41, 0}}}}});
    Bytes bytes = b.Build();
    SoundFontBank bank;
    ASSERT_EQ(LoadBytes(bank, bytes), Status::OK);
    const ZoneSample& s = bank.PresetZones(0).at(0).sample;
    EXPECT_TRUE(s.stereo);
    EXPECT_EQ(s.start, b.SampleStart(1));  // the right sample
    // The offset is negative here, as the left sample lies before the right one. The sum is taken
    // in 64 bits because the start is unsigned.
    EXPECT_EQ(static_cast<int64_t>(s.start) + s.partner_offset, b.SampleStart(0));

    // A partner too short to follow its main sample to the end of the
    // data is not read: the zone plays mono.
    SoundFontBuilder c;
    // The partner is read over the main sample's whole length. Here that is 100 points from the
    // start of a 20-point sample that comes last in the data.
    SfSample main = Ramp(100), tail = Ramp(20);
    main.type = SAMPLE_RIGHT;
    main.link = 1;
    tail.type = SAMPLE_LEFT;
    tail.link = 0;
    c.samples = {main, tail};
    c.instruments.push_back({"pair", {SfZone{{{53, 0}}}}});
    c.presets.push_back({"pair", 0, 0, {SfZone{{{41, 0}}}}});
    Bytes shorter = c.Build();
    SoundFontBank mono;
    ASSERT_EQ(LoadBytes(mono, shorter), Status::OK);
    EXPECT_FALSE(mono.PresetZones(0).at(0).sample.stereo);
    EXPECT_EQ(mono.PresetZones(0).at(0).sample.start, c.SampleStart(0));
}

// Each case changes one 16-bit index in a bank that is otherwise good, so the status can be laid
// to that index alone.
TEST(SoundFontBank, TablesThatPointOutsideThemselvesMakeTheBankDamaged)
{
    const Bytes good = OneSampleBank(Ramp(200)).Build();
    auto patched = [&](const char* chunk, size_t at, uint16_t value) {
        Bytes b = good;
        // Skips the 8 bytes of chunk id and size; the value is then written low byte first. Preset
        // headers are 38 bytes with the bag index at 24, so 38 + 24 reaches the second record,
        // which closes the list. In the same way 22 + 20 reaches the second instrument's bag
        // index.
        const size_t p = FindChunk(b, chunk) + 8 + at;
        b[p] = static_cast<uint8_t>(value);
        b[p + 1] = static_cast<uint8_t>(value >> 8);
        return b;
    };
    const struct {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"preset bag past the bags", patched("phdr", 38 + 24, 40)},
        {"bags out of order", patched("phdr", 24, 2)},
        {"bag generators past the generators", patched("pbag", 4, 90)},
        {"instrument past the instruments", patched("pgen", 2, 9)},
        {"instrument bag past the bags", patched("inst", 22 + 20, 30)},
        {"instrument generators past the generators", patched("ibag", 4, 77)},
    };
    for (const auto& c : cases) {
        SoundFontBank bank;
        // LoadBytes takes a non-const reference, so the const case needs a copy.
        Bytes bytes = c.bytes;
        EXPECT_EQ(LoadBytes(bank, bytes), Status::DAMAGED) << c.what;
        EXPECT_EQ(bank.PresetCount(), 0) << c.what;
    }
}

TEST(SoundFontBank, ABankCutAtAnyChunkBoundaryIsRefused)
{
    const Bytes whole = OneSampleBank(Ramp(300)).Build();
    for (size_t at : ChunkBoundaries(whole)) {
        // Cuts at the boundary itself, after three of the four id bytes, and one byte into the
        // body after the 8-byte header.
        for (size_t cut : {at, at + 3, at + 9}) {
            // A cut at or past the end would leave the bank whole, and it would load.
            if (cut >= whole.size()) continue;
            Bytes part(whole.begin(), whole.begin() + static_cast<long>(cut));
            SoundFontBank bank;
            EXPECT_NE(LoadBytes(bank, part), Status::OK) << "cut at " << cut;
            EXPECT_EQ(bank.FindZone(0, 60, 100), nullptr);
        }
    }
}

TEST(SoundFontBank, SeededRandomDamageGivesAStatusAndSafeZones)
{
    const Bytes whole = OneSampleBank(Ramp(300), {{54, 1}}).Build();
    // The generator's raw values are used without a distribution, so the fixed seed gives the same
    // damage on any platform.
    std::mt19937 random(99);
    int loaded = 0;
    for (int round = 0; round < 3000; ++round) {
        Bytes bytes = whole;
        // Changes inside the tables, where they matter most.
        const size_t from = FindChunk(bytes, "pdta");
        for (int k = 0; k < 3; ++k) bytes[from + random() % (bytes.size() - from)] = static_cast<uint8_t>(random());
        SoundFontBank bank;
        // Refusing a damaged bank is a valid outcome. Only banks that load have zones to check.
        if (LoadBytes(bank, bytes) != Status::OK) continue;
        ++loaded;
        for (int p = 0; p < bank.PresetCount(); ++p)
            for (const Jzone& z : bank.PresetZones(p)) {
                // A ROM zone's addresses do not refer to this bank's points, so the limits below
                // do not apply.
                if (z.sample.rom) continue;
                EXPECT_LT(z.sample.start, z.sample.end);
                EXPECT_LE(z.sample.end, bank.PointCount());
                EXPECT_LE(z.sample.loop_end, z.sample.end);
                if (z.sample.stereo) {
                    // The partner is read in step with the main sample, so both ends of the range
                    // must stay inside the data once shifted.
                    EXPECT_GE(static_cast<int64_t>(z.sample.start) + z.sample.partner_offset, 0);
                    EXPECT_LE(static_cast<int64_t>(z.sample.end) + z.sample.partner_offset, bank.PointCount());
                }
            }
    }
    // If no round had loaded, the zone checks above would have passed without running.
    EXPECT_GT(loaded, 0);
}

}  // namespace
