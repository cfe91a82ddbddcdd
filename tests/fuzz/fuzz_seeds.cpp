// Writes the seed corpora of the fuzz targets from the project's own files:
// stored projects, the chunks and program files the plug-in makes of them,
// and small MIDI files. Usage: vn_fuzz_seeds FOLDER (one subfolder a target).
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "document/ProgramFile.h"
#include "platform/vst2/Opcodes.h"
#include "platform/win/Files.h"
#include "testkit/LevelProject.h"
#include "testkit/RiffBytes.h"
#include "testkit/SoundFontBytes.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Puts one leading byte before the body, because several targets take their mode or options from
// the first input byte and the payload from the rest. An empty body still gives a one-byte seed.
Bytes Tagged(uint8_t tag, const Bytes& body)
{
    Bytes out{tag};
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// Asks the running plug-in for its own state, so the seeds are chunks it really writes. Index 1
// asks for the program form and 0 for the bank form, the same meaning that bit 0 has in the chunk
// targets.
Bytes Chunk(vn::fuzz::HostedPlugin& plugin, bool program)
{
    void* data = nullptr;
    const intptr_t size = plugin.Dispatch(effGetChunk, program ? 1 : 0, 0, &data);
    // No data gives an empty result, which the caller then stores as a seed of the tag byte alone.
    if (size <= 0 || data == nullptr) return {};
    const auto* p = static_cast<const uint8_t*>(data);
    // The plug-in hands out a pointer to its data, so the bytes are copied here and the seed no
    // longer depends on that buffer.
    return Bytes(p, p + size);
}

// Format 0: tempo, a note with running status, a system-exclusive dump.
const Bytes kMidiFormat0 = {'M',  'T',  'h',  'd',  0,    0,    0,    6,    0,    0,    0,    1,    0,
                            96,   'M',  'T',  'r',  'k',  0,    0,    0,    30,   0x00, 0xFF, 0x51, 0x03,
                            0x07, 0xA1, 0x20, 0x00, 0x90, 60,   100,  0x30, 64,   90,   0x60, 0x80, 60,
                            0,    0x00, 64,   0,    0x00, 0xF0, 0x02, 0x7E, 0xF7, 0x00, 0xFF, 0x2F, 0x00};
// Format 1: a tempo track and a note track.
const Bytes kMidiFormat1 = {'M',  'T',  'h',  'd',  0,    0,    0,   6,    0,    1,    0,    2,    0,    48,   'M',
                            'T',  'r',  'k',  0,    0,    0,    11,  0x00, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40, 0x00,
                            0xFF, 0x2F, 0x00, 'M',  'T',  'r',  'k', 0,    0,    0,    16,   0x00, 0xC0, 5,    0x10,
                            0x91, 67,   80,   0x81, 0x00, 0x81, 67,  0,    0x00, 0xFF, 0x2F, 0x00};

// Stores one seed and reports a failure on stderr instead of stopping. Callers gather the result
// with &=, so one failed write leaves the remaining seeds to be written and still shows in the
// exit code.
bool Write(const std::filesystem::path& folder, const std::string& name, const Bytes& bytes)
{
    std::error_code ec;
    // The error code is not examined: if the folder could not be made, the write below fails and
    // gives the message.
    std::filesystem::create_directories(folder, ec);
    std::string error;
    if (!vn::win::WriteWholeFile(folder / name, bytes, &error)) {
        std::fprintf(stderr, "vn_fuzz_seeds: %s\n", error.c_str());
        return false;
    }
    return true;
}

// Small banks of the cases a real bank does not show.
std::vector<std::pair<std::string, Bytes>> SmallBanks()
{
    using namespace vn::testkit;
    SfSample ramp;
    // Rises from -13000 to 299 * 90 - 13000 = 13910, inside 16 bits, so the cast loses nothing.
    // The loop from 50 to 250 lies within the 300 points.
    for (int i = 0; i < 300; ++i) ramp.points.push_back(static_cast<int16_t>(i * 90 - 13000));
    ramp.loop_start = 50;
    ramp.loop_end = 250;
    SfSample left = ramp, right = ramp;
    // A stereo pair in SoundFont terms: type 4 is the left sample, type 2 the right, and each link
    // is the index of the other in the samples list. Changing the order of that list means
    // changing the links.
    left.type = 4;
    left.link = 1;
    right.type = 2;
    right.link = 0;
    SoundFontBuilder stereo;
    stereo.samples = {left, right};
    // The first zone names no sample, which makes it the instrument's global zone: its coarse tune
    // of 12 semitones is the default for the zones after it. The second covers keys 0 to 64, loops
    // continuously (54 = 1) and ends with sample 0 (53), since the sample generator must come
    // last. No zone names the right sample; only the link leads to it.
    stereo.instruments.push_back({"pair", {SfZone{{{51, 12}}}, SfZone{{SfRange(43, 0, 64), {54, 1}, {53, 0}}}}});
    // Keys 30 to 90 here meet 0 to 64 in the instrument, so only 30 to 64 sound. Of the notes 24,
    // 60 and 100 that the soundfont target plays, just 60 falls inside. The instrument generator
    // (41) must be last in its zone.
    stereo.presets.push_back({"pair", 0, 0, {SfZone{{SfRange(43, 30, 90), {41, 0}}}}});
    // The mono bank loops until release and then plays the rest (54 = 3), with an attack of -2400
    // timecents, which is 2^-2 = 0.25 s, and a sustain 300 centibels, or 30 dB, down.
    return {{"one.sf2", OneSampleBank(ramp, {{54, 3}, {34, -2400}, {37, 300}}).Build()},
            {"stereo.sf2", stereo.Build()}};
}

// Small WAV files: 16-bit mono with a loop, 8-bit stereo with an odd chunk,
// float, and 64-bit float.
std::vector<std::pair<std::string, Bytes>> SmallWaves()
{
    using namespace vn::testkit;
    // Builds a WAV file with a 16-byte fmt chunk. Tag 1 is integer PCM and 3 is float; extra is a
    // finished chunk that goes after the data.
    auto wave = [](uint16_t tag, uint16_t channels, uint16_t bits, const Bytes& data, const Bytes& extra) {
        Bytes fmt;
        PutLe16(fmt, tag);
        PutLe16(fmt, channels);
        PutLe32(fmt, 22050);
        // Bytes per second: 8-bit stereo gives 22050 * 2 * 8 / 8 = 44100, 64-bit mono 176400.
        PutLe32(fmt, 22050u * channels * bits / 8);
        PutLe16(fmt, static_cast<uint32_t>(channels * bits / 8));
        PutLe16(fmt, bits);
        // Chunk needs its full name: the two-argument function of the same name above is found
        // first and would hide the testkit's.
        Bytes file = Riff("WAVE", {vn::testkit::Chunk("fmt ", fmt), vn::testkit::Chunk("data", data)});
        file.insert(file.end(), extra.begin(), extra.end());
        // The extra chunk was appended after the RIFF size was set, so the size at bytes 4 to 7 is
        // written again, low byte first. It counts everything after the first eight bytes; without
        // this the extra chunk would lie outside the RIFF form.
        const uint32_t riff = static_cast<uint32_t>(file.size() - 8);
        for (int i = 0; i < 4; ++i) file[static_cast<size_t>(4 + i)] = static_cast<uint8_t>(riff >> (8 * i));
        return file;
    };
    Bytes pcm16, pcm8, f32, f64;
    for (int i = 0; i < 400; ++i) {
        PutLe16(pcm16, static_cast<uint16_t>(static_cast<int16_t>(i * 150 - 30000)));
        // Wraps at 256: i = 37 gives 259, stored as 3.
        pcm8.push_back(static_cast<uint8_t>(i * 7));
        // A ramp from -0.5 to 0.48 that restarts every 50 values.
        const float f = static_cast<float>(i % 50) / 50.0f - 0.5f;
        uint32_t fb;
        std::memcpy(&fb, &f, 4);
        PutLe32(f32, fb);
        const double d = f;
        uint64_t db;
        std::memcpy(&db, &d, 8);
        // Low half first, which keeps the 64-bit value little-endian as WAV requires.
        PutLe32(f64, static_cast<uint32_t>(db));
        PutLe32(f64, static_cast<uint32_t>(db >> 32));
    }
    // As stereo this is 200 whole frames and one byte over.
    pcm8.push_back(1);  // 401 bytes: an odd chunk with its pad
    // A smpl chunk of 60 bytes: seven zero fields, a loop count of 1, no sampler data, then one
    // 24-byte loop record. That record is a forward loop from frame 100 to 300, within the 400
    // frames, with play count 0 for endless.
    Bytes smpl(28, 0);
    PutLe32(smpl, 1);
    PutLe32(smpl, 0);
    PutLe32(smpl, 0);
    PutLe32(smpl, 0);
    PutLe32(smpl, 100);
    PutLe32(smpl, 300);
    PutLe32(smpl, 0);
    PutLe32(smpl, 0);
    return {{"loop16.wav", wave(1, 1, 16, pcm16, vn::testkit::Chunk("smpl", smpl))},
            {"stereo8.wav", wave(1, 2, 8, pcm8, vn::testkit::Chunk("note", {'a', 'b', 'c'}))},
            {"float.wav", wave(3, 2, 32, f32, {})},
            {"double.wav", wave(3, 1, 64, f64, {})}};
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: vn_fuzz_seeds FOLDER\n");
        return 2;
    }
    const std::filesystem::path root = argv[1];
    vn::fuzz::QuietMessages();
    LevelProject mono;
    mono.channels = 1;
    mono.patchAutomator = false;
    mono.midiThrough = false;
    const std::vector<std::pair<std::string, Bytes>> projects = {
        {"level", vn::fuzz::LevelProjectBytes()},
        {"synth", vn::fuzz::SynthProjectBytes()},
        {"skinned", vn::fuzz::SkinnedProjectBytes()},
        {"mono", mono.Store()},
    };
    bool ok = true;
    // The plugin_run target reads these two bytes as the block size, low byte first, and adds one:
    // 31 gives 32 frames.
    const Bytes block32 = {31, 0};
    for (const auto& [name, bytes] : projects) {
        ok &= Write(root / "project_reader", name, bytes);
        Bytes run = block32;
        run.insert(run.end(), bytes.begin(), bytes.end());
        ok &= Write(root / "plugin_run", name, run);
    }

    vn::fuzz::HostedPlugin plugin(vn::fuzz::LevelProjectBytes());
    const Bytes program = Chunk(plugin, true);
    const Bytes bank = Chunk(plugin, false);
    // Both targets take bit 0 of the first byte as the program form, so the tag must agree with
    // the form of the chunk behind it.
    for (const char* target : {"chunk", "value_block"}) {
        ok &= Write(root / target, "program", Tagged(1, program));
        ok &= Write(root / target, "bank", Tagged(0, bank));
    }
    FxHeader header;
    header.pluginId = FX_ENGINE_PLUGIN_ID;
    header.fileMagic = FxFileMagic(FxFileKind::Program);
    ok &=
        Write(root / "fx_file", "program.fxp", Tagged(1, WriteChunkFile(FxFileKind::Program, header, "Half", program)));
    // The header is reused, so the magic must change with the file kind; the count matches the
    // four programs of the level project.
    header.fileMagic = FxFileMagic(FxFileKind::Bank);
    header.programCount = 4;
    ok &= Write(root / "fx_file", "bank.fxb", Tagged(0, WriteChunkFile(FxFileKind::Bank, header, "", bank)));

    // Formulas and curve texts: the shapers' defaults and a few of every kind.
    {
        int n = 0;
        // Covers an assignment, nested calls, a division by zero, an unclosed bracket and names.
        // The target evaluates each text twice and sets x to 1.5 between the passes.
        for (const char* formula : {"5 * sin(x/PI)", "a=2^3^2", "max(min(x,1),-1)*tanh(2*x)", "1/(x-x)", "((1)",
                                    "_HOME + e", "sgn(x) % 0.5"}) {
            const std::string text(formula);
            ok &= Write(root / "formula", "evaluate" + std::to_string(n++), Tagged(0, Bytes(text.begin(), text.end())));
        }
        auto utf16 = [](uint8_t tag, std::u16string_view text) {
            Bytes out{tag};
            for (char16_t c : text) {
                // Low byte first, since the target copies the bytes straight into char16_t on a
                // little-endian machine: '5' becomes 35 00 in hex.
                out.push_back(static_cast<uint8_t>(c & 0xFF));
                out.push_back(static_cast<uint8_t>(c >> 8));
            }
            return out;
        };
        ok &= Write(root / "formula", "points",
                    utf16(1,
                          u"(-5.0,-5.0)(-4.0,-4.0)(-3.0,-3.0)(-2.0,-2.0)(-1.0,-1.0)(0.0,0.0)(1.0,1.0)(2.0,2.0)(3.0,"
                          u"3.0)(4.0,4.0)(5.0,5.0)"));
        ok &= Write(root / "formula", "curve", utf16(2, u"5 * sin(x/PI)"));
    }

    // XML texts and module descriptions: the fixture library's description
    // and small documents of every node kind.
    {
        std::ifstream in(std::filesystem::path(VN_SOURCE_DIR) / "tests/plugins/mp/mp_fixture.xml", std::ios::binary);
        const std::string description((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The same text goes in twice, as a module description here and as plain XML below.
        ok &= Write(root / "xml", "description", Tagged(2, Bytes(description.begin(), description.end())));
        ok &= Write(root / "xml", "fixture", Tagged(0, Bytes(description.begin(), description.end())));
        // Tag 0x10: UTF-8 with force parse; 2: a description.
        const std::pair<uint8_t, const char*> texts[] = {
            {0, "<?pi a=\"1\"?><!--c--><a x=1 y='2'>t<b/>&amp;&#65;<![CDATA[<z>]]></a>"},
            {0x10, "<a><b></c></b></a>"},
            {0, "<a\\b>x\\<</a>"},
            {2,
             "<PluginList><Module id=\"x\"><Parameters><Parameter id=\"0\" datatype=\"enum\"/></Parameters>"
             "<GUI><Group><Pin id=\"0\" parameterId=\"0\" hostConnect=\"Bender\"/></Group></GUI></Module>"
             "</PluginList>"},
        };
        int n = 0;
        for (const auto& [tag, text] : texts) {
            const std::string t(text);
            ok &= Write(root / "xml", "text" + std::to_string(n++), Tagged(tag, Bytes(t.begin(), t.end())));
        }
    }

    // This target takes the whole input as the file, so no tag goes in front.
    ok &= Write(root / "midi_file", "format0.mid", kMidiFormat0);
    ok &= Write(root / "midi_file", "format1.mid", kMidiFormat1);
    // The player's: an options byte (loop mode on) before the file.
    ok &= Write(root / "midi_player", "format0", Tagged(1, kMidiFormat0));
    // Options 1 also leaves the upper bits zero, so the player target runs with a block of 1 + 0 *
    // 37 = 1 frame.
    ok &= Write(root / "midi_player", "format1", Tagged(1, kMidiFormat1));

    // Real banks and sounds made by others, and small ones of our own.
    for (const auto& [name, bytes] : SmallBanks()) ok &= Write(root / "soundfont", name, bytes);
    // Optional: a system without this bank simply gets fewer seeds, and the exit code is
    // unaffected.
    if (const auto bank = vn::win::ReadWholeFile("/usr/share/sounds/sf2/TimGM6mb.sf2"))
        ok &= Write(root / "soundfont", "TimGM6mb.sf2", *bank);
    for (const auto& [name, bytes] : SmallWaves()) ok &= Write(root / "wave_file", name, bytes);
    std::error_code ec;
    // With the error code given, a missing folder yields an empty walk instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator("/usr/share/sounds/alsa", ec))
        if (const auto bytes = vn::win::ReadWholeFile(entry.path()))
            ok &= Write(root / "wave_file", entry.path().filename().string(), *bytes);
    for (const auto& [name, bytes] : SmallWaves()) ok &= Write(root / "wave_walk", name, bytes);
    for (const auto& entry : std::filesystem::directory_iterator("/usr/share/sounds/alsa", ec))
        if (const auto bytes = vn::win::ReadWholeFile(entry.path()))
            ok &= Write(root / "wave_walk", entry.path().filename().string(), *bytes);
    // The munger's rule files.
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(VN_SOURCE_DIR) / "tests/data/munger", ec))
        if (const auto bytes = vn::win::ReadWholeFile(entry.path()))
            ok &= Write(root / "munger_rules", entry.path().filename().string(), *bytes);

    // The descriptions under version control.
    const std::filesystem::path sources = VN_SOURCE_DIR;
    // Unlike the system sounds these files are required: one that cannot be read makes the exit
    // code 1, but the others are still written.
    for (const auto& description :
         {sources / "deliverables/projects/default.json", sources / "tests/data/projects/level.json",
          sources / "tests/data/projects/skinned.json"}) {
        const auto bytes = vn::win::ReadWholeFile(description);
        if (!bytes) {
            std::fprintf(stderr, "vn_fuzz_seeds: cannot read %s\n", description.c_str());
            ok = false;
            continue;
        }
        ok &= Write(root / "project_description", description.filename().string(), *bytes);
    }
    return ok ? 0 : 1;
}
