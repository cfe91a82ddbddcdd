// Writes the seed corpora of the fuzz targets from the project's own files:
// stored projects, the chunks and program files the plug-in makes of them,
// and small MIDI files. Usage: vn_fuzz_seeds FOLDER (one subfolder a target).
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "document/ProgramFile.h"
#include "platform/vst2/Opcodes.h"
#include "platform/win/Files.h"
#include "testkit/LevelProject.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Tagged(uint8_t tag, const Bytes& body)
{
    Bytes out{tag};
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

Bytes Chunk(vn::fuzz::HostedPlugin& plugin, bool program)
{
    void* data = nullptr;
    const intptr_t size = plugin.Dispatch(effGetChunk, program ? 1 : 0, 0, &data);
    if (size <= 0 || data == nullptr) return {};
    const auto* p = static_cast<const uint8_t*>(data);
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

bool Write(const std::filesystem::path& folder, const std::string& name, const Bytes& bytes)
{
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::string error;
    if (!vn::win::WriteWholeFile(folder / name, bytes, &error)) {
        std::fprintf(stderr, "vn_fuzz_seeds: %s\n", error.c_str());
        return false;
    }
    return true;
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
        {"mono", mono.Store()},
    };
    bool ok = true;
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
    for (const char* target : {"chunk", "value_block"}) {
        ok &= Write(root / target, "program", Tagged(1, program));
        ok &= Write(root / target, "bank", Tagged(0, bank));
    }
    FxHeader header;
    header.pluginId = FX_ENGINE_PLUGIN_ID;
    header.fileMagic = FxFileMagic(FxFileKind::Program);
    ok &=
        Write(root / "fx_file", "program.fxp", Tagged(1, WriteChunkFile(FxFileKind::Program, header, "Half", program)));
    header.fileMagic = FxFileMagic(FxFileKind::Bank);
    header.programCount = 4;
    ok &= Write(root / "fx_file", "bank.fxb", Tagged(0, WriteChunkFile(FxFileKind::Bank, header, "", bank)));

    ok &= Write(root / "midi_file", "format0.mid", kMidiFormat0);
    ok &= Write(root / "midi_file", "format1.mid", kMidiFormat1);
    // The player's: an options byte (loop mode on) before the file.
    ok &= Write(root / "midi_player", "format0", Tagged(1, kMidiFormat0));
    ok &= Write(root / "midi_player", "format1", Tagged(1, kMidiFormat1));

    // The descriptions under version control.
    const std::filesystem::path sources = VN_SOURCE_DIR;
    for (const auto& description :
         {sources / "deliverables/projects/default.json", sources / "tests/data/projects/level.json"}) {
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
