/*
 * Loads a SoundFont bank into flat lists of ready-to-play zones and finds the zone for a channel,
 * key and velocity. Load reads the RIFF tables, checks their indices, copies the sample points,
 * decodes the sample headers and then expands every preset through its instruments, dropping zones
 * whose sample cannot be resolved. Each channel holds its bank, its program and the index of the
 * matching preset in atomics, so FindZone only loads an index and scans one list. Load and Unload
 * replace the presets and samples without a lock, so nothing may be reading them or holding a zone
 * pointer meanwhile.
 */
#include "modules/generators/SoundFontBank.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>

#include "platform/riff/CRiffFile.h"

namespace {

// Record sizes of the bank's tables, in bytes.
constexpr int kPresetHeaderBytes = 38;
constexpr int kBagBytes = 4;
constexpr int kModulatorBytes = 10;
constexpr int kGeneratorBytes = 4;
constexpr int kInstrumentBytes = 22;
constexpr int kSampleHeaderBytes = 46;
constexpr int kNameBytes = 20;
// Coarse address offsets count in units of this many points.
constexpr int64_t kCoarseUnit = 32768;
// The format's limits of the volume envelope's times.
constexpr int kMinTimecents = -12000;
constexpr int kMaxTimecents = 8000;
constexpr float kSustainFullScale = 1000.0f;  // centibels that reach silence

// Reads a little-endian value whatever the host's byte order. There is no bounds check: at + 1
// must lie inside b.
uint16_t U16(const std::vector<uint8_t>& b, size_t at) noexcept
{
    return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}
uint32_t U32(const std::vector<uint8_t>& b, size_t at) noexcept
{
    return static_cast<uint32_t>(U16(b, at)) | static_cast<uint32_t>(U16(b, at + 2)) << 16;
}
// A name that fills all 20 bytes has no terminating zero, so the length limit ends it.
std::string Name(const std::vector<uint8_t>& b, size_t at)
{
    std::string name;
    for (size_t i = 0; i < kNameBytes && b[at + i] != 0; ++i) name.push_back(static_cast<char>(b[at + i]));
    return name;
}

// The amount is kept signed; callers that need an index or a pair of range bytes cast it back to
// uint16_t.
struct Generator {
    uint16_t number;
    int16_t amount;
};

// The tables of the "pdta" list, read and checked for indices that point
// outside the tables they index.
struct Hydra {
    std::vector<uint8_t> phdr, pbag, pmod, pgen, inst, ibag, imod, igen, shdr;
    int64_t phdr_n = 0, pbag_n = 0, pmod_n = 0, pgen_n = 0, inst_n = 0, ibag_n = 0, imod_n = 0, igen_n = 0, shdr_n = 0;

    // The bag index follows the 20-byte name and the two 16-bit fields for program and bank.
    uint16_t PresetBag(int64_t i) const { return U16(phdr, static_cast<size_t>(i * kPresetHeaderBytes + 24)); }
    uint16_t PresetBagGen(int64_t b) const { return U16(pbag, static_cast<size_t>(b * kBagBytes)); }
    uint16_t InstrumentBag(int64_t i) const
    {
        return U16(inst, static_cast<size_t>(i * kInstrumentBytes + kNameBytes));
    }
    uint16_t InstrumentBagGen(int64_t b) const { return U16(ibag, static_cast<size_t>(b * kBagBytes)); }
    static Generator Gen(const std::vector<uint8_t>& table, int64_t g)
    {
        const size_t at = static_cast<size_t>(g * kGeneratorBytes);
        return {U16(table, at), static_cast<int16_t>(U16(table, at + 2))};
    }

    // Every preset's bags, every bag's generators, every instrument's bags
    // and every instrument bag's generators lie inside their tables, in
    // order; every instrument generator names an instrument.
    bool Consistent() const
    {
        // The modulator tables are not tested, as nothing in the expansion of zones reads them.
        if (phdr_n < 1 || pbag_n < 1 || pgen_n < 1 || inst_n < 1 || ibag_n < 1 || igen_n < 1 || shdr_n < 1)
            return false;
        // Record i + 1 supplies the end of record i's span. A bag index may reach pbag_n - 1 at
        // most, because the loop over the bags also reads the bag after the last one it visits.
        for (int64_t i = 0; i + 1 < phdr_n; ++i)
            if (PresetBag(i) > PresetBag(i + 1) || PresetBag(i + 1) > pbag_n - 1) return false;
        // Here the limit is pgen_n itself, since the value is used as an exclusive end and never
        // read as a record.
        for (int64_t b = 0; b + 1 < pbag_n; ++b)
            if (PresetBagGen(b) > PresetBagGen(b + 1) || PresetBagGen(b + 1) > pgen_n) return false;
        for (int64_t i = 0; i + 1 < inst_n; ++i)
            if (InstrumentBag(i) > InstrumentBag(i + 1) || InstrumentBag(i + 1) > ibag_n - 1) return false;
        for (int64_t b = 0; b + 1 < ibag_n; ++b)
            if (InstrumentBagGen(b) > InstrumentBagGen(b + 1) || InstrumentBagGen(b + 1) > igen_n) return false;
        for (int64_t g = 0; g < pgen_n; ++g) {
            const Generator gen = Gen(pgen, g);
            // The last instrument record is the terminator and cannot be named: AddInstrumentZones
            // also reads record instrument + 1.
            if (gen.number == GEN_INSTRUMENT && static_cast<uint16_t>(gen.amount) >= inst_n - 1) return false;
        }
        return true;
    }
};

// Both parts are signed, so an offset can move an address back. A fine part of 100 and a coarse
// part of 2 give 65636 points.
int64_t Coarse(const Jzone& z, int fine, int coarse) noexcept
{
    return z.GetGenerator(fine) + z.GetGenerator(coarse) * kCoarseUnit;
}

// Resolves the zone's sample addresses against the sample data; false when
// the zone cannot be played safely.
bool ResolveSample(Jzone& z, const std::vector<SoundFontSampleHeader>& headers, uint32_t point_count)
{
    // Generators are stored signed; the cast restores sample numbers above 32767.
    const auto id = static_cast<uint16_t>(z.GetGenerator(GEN_SAMPLE_ID));
    if (id >= headers.size()) return false;
    ZoneSample& s = z.sample;
    const SoundFontSampleHeader* main = &headers[id];
    const SoundFontSampleHeader* partner = nullptr;
    if (!(main->type & SAMPLE_ROM) && !(main->type & SAMPLE_MONO) && main->link < headers.size()) {
        partner = &headers[main->link];
        // For a stereo pair the zone may name either half. After the swap main is the half not
        // marked left, so both zones of a pair resolve with the same main sample.
        if (main->type & SAMPLE_LEFT) std::swap(main, partner);
    }
    s.rom = (main->type & SAMPLE_ROM) != 0;
    s.sample_rate = main->sample_rate;
    s.recorded_key = main->recorded_key;
    s.pitch_correction = main->pitch_correction;
    // A ROM zone has no points in this file, so it is accepted before its addresses are looked at,
    // and they stay unset. This test comes after the swap because main may have changed.
    if (s.rom) return true;
    if (s.sample_rate == 0) return false;

    const int64_t points = point_count;
    // The sums are made in 64 bits so that a negative offset shows up as a negative address
    // instead of wrapping to a huge one.
    const int64_t start = main->start + Coarse(z, GEN_START_OFFSET, GEN_START_COARSE_OFFSET);
    const int64_t end = main->end + Coarse(z, GEN_END_OFFSET, GEN_END_COARSE_OFFSET);
    // From here on start to end is a non-empty span of the sample data, with end exclusive.
    if (start < 0 || end > points || start >= end) return false;
    int64_t loop_start = main->loop_start + Coarse(z, GEN_LOOP_START_OFFSET, GEN_LOOP_START_COARSE_OFFSET);
    int64_t loop_end = main->loop_end + Coarse(z, GEN_LOOP_END_OFFSET, GEN_LOOP_END_COARSE_OFFSET);
    uint8_t mode = static_cast<uint8_t>(z.GetGenerator(GEN_SAMPLE_MODES) & 3);
    if (mode == MODE_RESERVED) mode = MODE_NO_LOOP;
    if (mode != MODE_NO_LOOP) {
        // A loop is kept inside its sample; one that is left empty is no loop.
        loop_start = std::clamp(loop_start, start, end);
        // With a sample from 1000 to 5000, a loop from 900 to 4000 becomes 1000 to 4000, while one
        // from 5200 to 6000 collapses to 5000 and is switched off.
        loop_end = std::clamp(loop_end, start, end);
        if (loop_end <= loop_start) mode = MODE_NO_LOOP;
    }
    // Without a loop the loop points still hold valid addresses, those of the whole sample.
    if (mode == MODE_NO_LOOP) {
        loop_start = start;
        loop_end = end;
    }
    s.start = static_cast<uint32_t>(start);
    s.end = static_cast<uint32_t>(end);
    s.loop_start = static_cast<uint32_t>(loop_start);
    s.loop_end = static_cast<uint32_t>(loop_end);
    s.mode = mode;
    s.stereo = false;
    s.partner_offset = 0;
    if (partner && !(partner->type & SAMPLE_ROM)) {
        // With main starting at 1000 and its partner at 6000 the offset is 5000, and point p of
        // main pairs with point p + 5000. If the moved span leaves the data, the zone stays
        // playable with main alone.
        const int64_t offset = static_cast<int64_t>(partner->start) - static_cast<int64_t>(main->start);
        // The partner moves with the main pointer: every point it reaches
        // must be sample data too.
        if (start + offset >= 0 && end + offset <= points) {
            s.stereo = true;
            s.partner_offset = static_cast<int32_t>(offset);
        }
    }
    return true;
}

// Times are in timecents, 1200 to each doubling of a second: the limits of -12000 and 8000 stand
// for about 1 ms and 102 s. They are kept in that unit here; EnvelopeStageSamples converts them to
// samples.
void ApplyEnvelope(Jzone& z) noexcept
{
    auto limited = [&](int number) {
        return static_cast<int16_t>(std::clamp(z.GetGenerator(number), kMinTimecents, kMaxTimecents));
    };
    z.attack = limited(GEN_VOL_ENV_ATTACK);
    z.decay = limited(GEN_VOL_ENV_DECAY);
    z.release = limited(GEN_VOL_ENV_RELEASE);
    // Attenuation beyond 1000 cB would give a negative, phase-inverted level.
    const float level = 1.0f - static_cast<float>(z.GetGenerator(GEN_VOL_ENV_SUSTAIN)) / kSustainFullScale;
    // A sustain of 250 gives 0.75; a negative one is held at full level.
    z.sustain_level = std::clamp(level, 0.0f, 1.0f);
}

// Intersects one range of every zone from index first onwards with a preset's range; zones before
// first belong to earlier instruments and stay untouched. The low byte is the lower bound and the
// high byte the upper one. A zone of 36 to 72 narrowed by 48 to 127 becomes 48 to 72. Ranges that
// do not meet end up with low above high, which no key or velocity satisfies, so such a zone stays
// in the list but is not found.
void NarrowZoneRanges(std::vector<Jzone>& zones, size_t first, int number, int amount) noexcept
{
    const int low = amount & 0xFF, high = (amount >> 8) & 0xFF;
    for (size_t i = first; i < zones.size(); ++i) {
        Jzone& z = zones[i];
        const int lo = std::max(z.RangeLow(number), low);
        const int hi = std::min(z.RangeHigh(number), high);
        z.SetGenerator(number, lo | hi << 8);
    }
}

// Appends one zone for each bag that ends in a sample number. Another bag becomes the starting
// values of the bags after it, so a generator set in a later bag overrides the one it inherits.
void AddInstrumentZones(const Hydra& h, int instrument, std::vector<Jzone>& zones)
{
    Jzone global;
    const int64_t first_bag = h.InstrumentBag(instrument), last_bag = h.InstrumentBag(instrument + 1);
    for (int64_t b = first_bag; b < last_bag; ++b) {
        Jzone working = global;
        const int64_t g0 = h.InstrumentBagGen(b), g1 = h.InstrumentBagGen(b + 1);
        // An empty bag keeps this marker; its working copy equals global, so storing it back
        // changes nothing.
        uint16_t last = 0xFFFF;
        for (int64_t g = g0; g < g1; ++g) {
            const Generator gen = Hydra::Gen(h.igen, g);
            if (gen.number < kGeneratorCount) working.SetGenerator(gen.number, gen.amount);
            last = gen.number;
        }
        if (g1 > g0 && last == GEN_SAMPLE_ID)
            zones.push_back(working);
        else
            global = working;
    }
}

}  // namespace

// Ranges are packed with the low bound in the low byte, so 127 << 8 covers 0 to 127. A time of
// -12000 timecents is about 1 ms, and -1 marks a fixed key, fixed velocity or root key that is not
// set.
void Jzone::SetDefaults() noexcept
{
    generators.fill(0);
    generators[GEN_INITIAL_FILTER_CUTOFF] = 13500;
    for (int n : {GEN_MOD_LFO_DELAY, GEN_VIB_LFO_DELAY, GEN_MOD_ENV_DELAY, GEN_MOD_ENV_ATTACK, GEN_MOD_ENV_HOLD,
                  GEN_MOD_ENV_DECAY, GEN_MOD_ENV_RELEASE, GEN_VOL_ENV_DELAY, GEN_VOL_ENV_ATTACK, GEN_VOL_ENV_HOLD,
                  GEN_VOL_ENV_DECAY, GEN_VOL_ENV_RELEASE})
        generators[static_cast<size_t>(n)] = -12000;
    generators[GEN_KEY_RANGE] = 127 << 8;
    generators[GEN_VELOCITY_RANGE] = 127 << 8;
    generators[GEN_FIXED_KEY] = -1;
    generators[GEN_FIXED_VELOCITY] = -1;
    generators[GEN_OVERRIDING_ROOT_KEY] = -1;
    generators[GEN_SCALE_TUNING] = 100;
}

int Jzone::GetGenerator(int number) const noexcept
{
    if (number < 0 || number >= kGeneratorCount) return 0;
    return generators[static_cast<size_t>(number)];
}

void Jzone::SetGenerator(int number, int value) noexcept
{
    if (number < 0 || number >= kGeneratorCount) return;
    // Only the low 16 bits are kept, so a packed range with a high byte above 127 is stored as a
    // negative number with the same bits.
    generators[static_cast<size_t>(number)] = static_cast<int16_t>(static_cast<uint16_t>(value));
}

// Both ends of each range are included.
bool Jzone::Holds(int key, int velocity) const noexcept
{
    return key >= RangeLow(GEN_KEY_RANGE) && key <= RangeHigh(GEN_KEY_RANGE) &&
           velocity >= RangeLow(GEN_VELOCITY_RANGE) && velocity <= RangeHigh(GEN_VELOCITY_RANGE);
}

SoundFontBank::SoundFontBank() = default;

// Clears the bank's data but leaves each channel's bank and program numbers, from which Load looks
// the presets up again.
void SoundFontBank::Unload()
{
    samples_.clear();
    point_count_ = 0;
    sample_headers_.clear();
    presets_.clear();
    refused_zones_ = 0;
    for (ChannelEntry& c : channels_) c.preset.store(-1, std::memory_order_relaxed);
}

SoundFontBank::LoadStatus SoundFontBank::Load(CFile& file)
{
    // The old bank goes first, so after any failure the object is empty and every channel is
    // without a preset.
    Unload();
    try {
        CRiffFile riff;
        uint32_t form = 0;
        if (riff.OpenFromCFile(file, form) != 0) return riff.IsDamaged() ? LoadStatus::DAMAGED : LoadStatus::NOT_A_BANK;
        if (form != RiffCode("sfbk")) return LoadStatus::NOT_A_BANK;
        Hydra h;
        std::vector<uint8_t> smpl;
        int64_t points = 0;
        // The chunks are registered with pointers to local buffers and counters that ReadChunks
        // fills, so these must stay alive and in place until it returns.
        riff.AddChunk({CString(u"Sample Data"), "sdta", "smpl", &smpl, &points, 2, nullptr});
        riff.AddChunk({CString(u"Preset Headers"), "pdta", "phdr", &h.phdr, &h.phdr_n, kPresetHeaderBytes, nullptr});
        riff.AddChunk({CString(u"Preset Bag Headers"), "pdta", "pbag", &h.pbag, &h.pbag_n, kBagBytes, nullptr});
        riff.AddChunk(
            {CString(u"Preset Layer Modulators"), "pdta", "pmod", &h.pmod, &h.pmod_n, kModulatorBytes, nullptr});
        riff.AddChunk({CString(u"Preset Layers"), "pdta", "pgen", &h.pgen, &h.pgen_n, kGeneratorBytes, nullptr});
        riff.AddChunk({CString(u"Instruments"), "pdta", "inst", &h.inst, &h.inst_n, kInstrumentBytes, nullptr});
        riff.AddChunk({CString(u"Inst Splits"), "pdta", "ibag", &h.ibag, &h.ibag_n, kBagBytes, nullptr});
        riff.AddChunk(
            {CString(u"Inst Split Modulators"), "pdta", "imod", &h.imod, &h.imod_n, kModulatorBytes, nullptr});
        riff.AddChunk(
            {CString(u"Inst Split Split Gens"), "pdta", "igen", &h.igen, &h.igen_n, kGeneratorBytes, nullptr});
        riff.AddChunk({CString(u"Sample Headers"), "pdta", "shdr", &h.shdr, &h.shdr_n, kSampleHeaderBytes, nullptr});
        riff.ReadChunks();
        if (riff.IsDamaged()) return LoadStatus::DAMAGED;
        // A bank without sample data is accepted if its sample table holds no more than the
        // terminator.
        if (h.phdr_n < 1 || (smpl.empty() && h.shdr_n > 1)) return LoadStatus::NOT_A_BANK;
        // This must come before any table is walked, since the loops below index without checks.
        if (!h.Consistent()) return LoadStatus::DAMAGED;

        point_count_ = static_cast<uint32_t>(points);
        // Zeroed guard points lie on both sides, so point i of the file sits at i + kGuardPoints.
        // Zone addresses count file points and do not include the guard.
        samples_.assign(static_cast<size_t>(points) + 2 * kGuardPoints, 0);
        for (int64_t i = 0; i < points; ++i)
            samples_[static_cast<size_t>(i) + kGuardPoints] =
                static_cast<int16_t>(U16(smpl, static_cast<size_t>(2 * i)));
        smpl = {};

        // The last record is the terminator and is not taken over. Zones refer to headers by
        // position, so none may be left out.
        for (int64_t i = 0; i + 1 < h.shdr_n; ++i) {
            const size_t at = static_cast<size_t>(i * kSampleHeaderBytes);
            SoundFontSampleHeader s;
            s.name = Name(h.shdr, at);
            s.start = U32(h.shdr, at + 20);
            s.end = U32(h.shdr, at + 24);
            s.loop_start = U32(h.shdr, at + 28);
            s.loop_end = U32(h.shdr, at + 32);
            s.sample_rate = U32(h.shdr, at + 36);
            s.recorded_key = h.shdr[at + 40];
            s.pitch_correction = static_cast<int8_t>(h.shdr[at + 41]);
            s.link = U16(h.shdr, at + 42);
            s.type = U16(h.shdr, at + 44);
            sample_headers_.push_back(std::move(s));
        }

        for (int64_t i = 0; i + 1 < h.phdr_n; ++i) {
            const size_t at = static_cast<size_t>(i * kPresetHeaderBytes);
            Preset p;
            p.name = Name(h.phdr, at);
            p.program = U16(h.phdr, at + 20);
            p.bank = U16(h.phdr, at + 22);
            // The instrument of each preset zone is expanded first, then its
            // ranges narrow what it added (the format stores them the other
            // way round, which is why the generators are walked backwards).
            for (int64_t b = h.PresetBag(i); b < h.PresetBag(i + 1); ++b) {
                // Until an instrument has been expanded, first equals the list size and a range
                // narrows nothing. A bag holding a key range, a velocity range and an instrument
                // is handled as instrument, velocity, key.
                size_t first = p.zones.size();
                // The index is signed so that the loop can end when the bag starts at generator 0.
                for (int64_t g = h.PresetBagGen(b + 1) - 1; g >= h.PresetBagGen(b); --g) {
                    const Generator gen = Hydra::Gen(h.pgen, g);
                    if (gen.number == GEN_INSTRUMENT) {
                        first = p.zones.size();
                        AddInstrumentZones(h, static_cast<uint16_t>(gen.amount), p.zones);
                    } else if (gen.number == GEN_KEY_RANGE || gen.number == GEN_VELOCITY_RANGE) {
                        NarrowZoneRanges(p.zones, first, gen.number, static_cast<uint16_t>(gen.amount));
                    }
                }
            }
            // Zones are filtered in order, because FindZone gives precedence to the later ones.
            std::vector<Jzone> playable;
            playable.reserve(p.zones.size());
            for (Jzone& z : p.zones) {
                // This needs the complete header list and the point count, so both are set before
                // the presets are expanded.
                if (!ResolveSample(z, sample_headers_, point_count_)) {
                    ++refused_zones_;
                    continue;
                }
                ApplyEnvelope(z);
                (z.sample.rom ? p.reaches_rom : p.reaches_ram) = true;
                playable.push_back(z);
            }
            p.zones = std::move(playable);
            presets_.push_back(std::move(p));
        }
    } catch (const std::exception&) {
        // An exception can leave some presets already stored; they are discarded so that no
        // half-loaded bank is used.
        Unload();
        return LoadStatus::DAMAGED;
    }
    // The channels keep their choice of preset across a reload.
    for (int c = 0; c < kChannels; ++c) {
        ChannelEntry& e = channels_[static_cast<size_t>(c)];
        // A channel whose program or bank is not in the new file gets no preset but keeps its
        // numbers.
        BuildChannelZones(c, e.bank.load(std::memory_order_relaxed), e.program.load(std::memory_order_relaxed));
    }
    return LoadStatus::OK;
}

// If two presets share bank and program, the first in the file is found.
int SoundFontBank::FindPreset(int bank, int program) const noexcept
{
    for (size_t i = 0; i < presets_.size(); ++i)
        if (presets_[i].bank == bank && presets_[i].program == program) return static_cast<int>(i);
    return -1;
}

CString SoundFontBank::GetPresetName(int bank, int program) const
{
    const int i = FindPreset(bank, program);
    return i < 0 ? CString() : CString::FromUtf8(presets_[static_cast<size_t>(i)].name);
}

// Gives 0 when at least one zone plays from the file's own samples, 1 when the preset is missing
// or has no zones left, and 2 when all its zones are in ROM.
int SoundFontBank::CheckPreset(int bank, int program) const noexcept
{
    const int i = FindPreset(bank, program);
    if (i < 0) return 1;
    const Preset& p = presets_[static_cast<size_t>(i)];
    if (p.zones.empty()) return 1;
    return p.reaches_ram ? 0 : 2;
}

// A bank number that no preset carries also gives true, as long as some bank file is loaded.
bool SoundFontBank::IsRomOnlyBank(int bank) const noexcept
{
    if (presets_.empty()) return false;
    for (const Preset& p : presets_)
        if (p.bank == bank && p.reaches_ram) return false;
    return true;
}

// Stores only the index of the preset, -1 when the program lies outside 0 to 127 or nothing
// matches. The release store pairs with the acquire load in FindZone. Channel numbers wrap at 16.
void SoundFontBank::BuildChannelZones(int channel, int bank, int program) noexcept
{
    const int preset = program >= 0 && program <= 127 ? FindPreset(bank, program) : -1;
    channels_[static_cast<size_t>(channel & 15)].preset.store(preset, std::memory_order_release);
}

void SoundFontBank::SetChannelPreset(int channel, int program) noexcept
{
    ChannelEntry& c = Channel(channel);
    if (c.program.load(std::memory_order_relaxed) == program) return;
    // The number is stored even if no preset matches, so a later bank change or Load can still
    // find one.
    c.program.store(static_cast<int16_t>(program), std::memory_order_relaxed);
    BuildChannelZones(channel, c.bank.load(std::memory_order_relaxed), program);
}

void SoundFontBank::SetChannelBank(int channel, int bank) noexcept
{
    ChannelEntry& c = Channel(channel);
    // The bank is compared after it is cut to 8 bits, so 256 counts as bank 0.
    const auto stored = static_cast<uint8_t>(bank);
    if (c.bank.load(std::memory_order_relaxed) == stored) return;
    c.bank.store(stored, std::memory_order_relaxed);
    const int program = c.program.load(std::memory_order_relaxed);
    if (program >= 0 && program <= 127) BuildChannelZones(channel, stored, program);
}

// Searches from the back, so where ranges overlap the zone stored last wins. The pointer leads
// into the preset's own list and holds until the next Load or Unload. Null means no preset or no
// zone for this key and velocity.
const Jzone* SoundFontBank::FindZone(int channel, int key, int velocity) const noexcept
{
    const int preset = Channel(channel).preset.load(std::memory_order_acquire);
    if (preset < 0 || preset >= static_cast<int>(presets_.size())) return nullptr;
    const std::vector<Jzone>& zones = presets_[static_cast<size_t>(preset)].zones;
    for (auto it = zones.rbegin(); it != zones.rend(); ++it)
        if (it->Holds(key, velocity)) return &*it;
    return nullptr;
}

// Converts a stage's time to samples: 0 timecents is about 1 s or 48000 samples at 48 kHz, and
// -12000 about 47 samples.
float EnvelopeStageSamples(int timecents, float sample_rate) noexcept
{
    // Through the stage's voltage, as the envelope parameters are kept.
    const float volts = static_cast<float>(timecents + 8000) * 10.0f / 12000.0f;
    const float seconds = std::exp2((volts * 12000.0f / 10.0f - 8000.0f) / 1200.0f);
    const float samples = seconds * sample_rate;
    // A stage lasts at least one sample, also when the comparison fails on NaN.
    return samples >= 1.0f ? samples : 1.0f;
}
