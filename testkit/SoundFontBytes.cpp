/*
 * Turns a bank description into record tables and one block of sample points, then wraps them with
 * the RIFF helpers. The tables refer to each other by running index: a preset or instrument stores
 * its first bag, a bag stores its first generator, and each run ends where the next begins.
 * SampleStart must follow the same layout as the loop in Build that writes the points.
 */
#include "testkit/SoundFontBytes.h"

namespace vn::testkit {

namespace {

constexpr uint32_t kSampleGap = 46;

void PutName(Bytes& b, const std::string& name)
{
    // A fixed field of 20 bytes: longer names are cut, and a name that fills it has no closing
    // zero.
    for (size_t i = 0; i < 20; ++i) b.push_back(i < name.size() ? static_cast<uint8_t>(name[i]) : 0);
}

// The caller's gen_index carries on from one preset or instrument to the next. Each bag is written
// before its generators are counted, so it points at the first of them: zones of 3 and 2
// generators starting from 0 write 0 and 3 and leave 5.
void PutGens(Bytes& gens, Bytes& bags, const std::vector<SfZone>& zones, uint32_t& gen_index)
{
    for (const SfZone& z : zones) {
        PutLe16(bags, gen_index);
        PutLe16(bags, 0);
        for (const SfGen& g : z.gens) {
            PutLe16(gens, g.number);
            PutLe16(gens, static_cast<uint16_t>(g.amount));
            ++gen_index;
        }
    }
}

}  // namespace

uint32_t SoundFontBuilder::SampleStart(size_t i) const
{
    uint32_t at = 0;
    // Counts points, not bytes: after a first sample of 100 points the second starts at 146.
    for (size_t k = 0; k < i; ++k) at += static_cast<uint32_t>(samples[k].points.size()) + kSampleGap;
    return at;
}

Bytes SoundFontBuilder::Build() const
{
    Bytes smpl;
    for (const SfSample& s : samples) {
        for (int16_t p : s.points) PutLe16(smpl, static_cast<uint16_t>(p));
        for (uint32_t i = 0; i < kSampleGap; ++i) PutLe16(smpl, 0);
    }

    Bytes phdr, pbag, pmod, pgen, inst, ibag, imod, igen, shdr;
    uint32_t bag = 0, gen = 0;
    for (const SfPreset& p : presets) {
        PutName(phdr, p.name);
        PutLe16(phdr, p.program);
        PutLe16(phdr, p.bank);
        PutLe16(phdr, bag);
        for (int i = 0; i < 3; ++i) PutLe32(phdr, 0);
        bag += static_cast<uint32_t>(p.zones.size());
        PutGens(pgen, pbag, p.zones, gen);
    }
    // The closing record holds the final bag count, which gives the last preset's zones their end.
    PutName(phdr, "EOP");
    PutLe16(phdr, 0);
    PutLe16(phdr, 0);
    PutLe16(phdr, bag);
    for (int i = 0; i < 3; ++i) PutLe32(phdr, 0);
    PutLe16(pbag, gen);
    PutLe16(pbag, 0);
    for (int i = 0; i < 4; ++i) PutLe16(pgen, 0);

    // Instruments index their own ibag and igen tables, so both counters restart.
    bag = 0;
    gen = 0;
    for (const SfInstrument& in : instruments) {
        PutName(inst, in.name);
        PutLe16(inst, bag);
        bag += static_cast<uint32_t>(in.zones.size());
        PutGens(igen, ibag, in.zones, gen);
    }
    PutName(inst, "EOI");
    PutLe16(inst, bag);
    PutLe16(ibag, gen);
    PutLe16(ibag, 0);
    for (int i = 0; i < 4; ++i) PutLe16(igen, 0);
    for (int i = 0; i < 5; ++i) PutLe16(pmod, 0);
    for (int i = 0; i < 5; ++i) PutLe16(imod, 0);

    for (size_t i = 0; i < samples.size(); ++i) {
        const SfSample& s = samples[i];
        const uint32_t start = SampleStart(i);
        PutName(shdr, s.name);
        PutLe32(shdr, start);
        PutLe32(shdr, start + static_cast<uint32_t>(s.points.size()));
        // Loop points become absolute here: start 146 with loop_start 10 is stored as 156.
        PutLe32(shdr, start + s.loop_start);
        PutLe32(shdr, start + s.loop_end);
        PutLe32(shdr, s.rate);
        shdr.push_back(s.key);
        shdr.push_back(static_cast<uint8_t>(s.correction));
        PutLe16(shdr, s.link);
        PutLe16(shdr, s.type);
    }
    PutName(shdr, "EOS");
    // A sample header is 46 bytes: the 20 of the name and these 26.
    shdr.insert(shdr.end(), 26, 0);

    Bytes ifil;
    PutLe16(ifil, 2);
    PutLe16(ifil, 1);
    return Riff("sfbk", {List("INFO", {Chunk("ifil", ifil), Chunk("INAM", {'t', 'e', 's', 't', 0, 0})}),
                         List("sdta", {Chunk("smpl", smpl)}),
                         List("pdta", {Chunk("phdr", phdr), Chunk("pbag", pbag), Chunk("pmod", pmod),
                                       Chunk("pgen", pgen), Chunk("inst", inst), Chunk("ibag", ibag),
                                       Chunk("imod", imod), Chunk("igen", igen), Chunk("shdr", shdr)})});
}

SoundFontBuilder OneSampleBank(const SfSample& sample, const std::vector<SfGen>& instrument_gens)
{
    SoundFontBuilder b;
    b.samples.push_back(sample);
    SfZone zone{instrument_gens};
    // Goes after the caller's generators because it must end the zone; amount 0 is the index of
    // the only sample.
    zone.gens.push_back({53, 0});
    b.instruments.push_back({"instrument", {zone}});
    b.presets.push_back({"preset", 0, 0, {SfZone{{{41, 0}}}}});
    return b;
}

}  // namespace vn::testkit
