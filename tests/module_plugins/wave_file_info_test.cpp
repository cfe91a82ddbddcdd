// zt_wavefileinfo: the chunk walk against libsndfile for real files and
// sox variants, hand-made fixtures for every status, and the whole module
// in the engine with its panel part setting the output pins.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "document/CPlugin.h"
#include "document/GuiBindingTypes.h"
#include "module_plugins/zt_wavefileinfo/WaveFileWalk.h"
#include "registry/IPlug.h"
#include "testkit/EngineHarness.h"
#include "testkit/ModuleLibraries.h"
#include "testkit/ProjectBuilder.h"
#include "testkit/TempFolder.h"
#include "testkit/ToolProcess.h"

namespace {

using wave_info::WaveFacts;
using Bytes = std::vector<uint8_t>;

// Tests a WAVE chunk walk at three levels: against libsndfile on installed and sox-made files, on
// hand-built byte strings, and through the whole module in an engine. Files and byte strings alike
// reach ExamineWave as a stream; in most tests its facts then go through MakeRecord and
// ReadRecord, so the packed record is checked along with the walk. The fixture helpers build from
// the inside out: a chunk's body, the chunk, then the RIFF header around them. InfoModule ties the
// module's panel outputs to variables and passes engine messages to the panel until a status text
// appears.
WaveFacts WalkFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return wave_info::ExamineWave(file);
}

WaveFacts WalkBytes(const Bytes& bytes)
{
    std::istringstream file(std::string(bytes.begin(), bytes.end()));
    return wave_info::ExamineWave(file);
}

// Reads the little-endian size at bytes 4 to 7 directly, so the expected length does not depend on
// the walk under test. Bytes that cannot be read count as 0.
uint32_t RiffSize(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    uint8_t h[8] = {};
    file.read(reinterpret_cast<char*>(h), 8);
    return static_cast<uint32_t>(h[4] | h[5] << 8 | h[6] << 16 | h[7] << 24);
}

// What libsndfile says of a file; bits from its subformat.
struct Reference {
    int channels = 0, rate = 0, bits = 0;
    int64_t frames = 0;
};
// sf_open fills info, so the handle can be closed at once. On failure r is left as it was; a
// subformat other than 16 or 24 bit PCM gives 0 bits.
bool ReadReference(const std::string& path, Reference& r)
{
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) return false;
    sf_close(f);
    r.channels = info.channels;
    r.rate = info.samplerate;
    r.frames = info.frames;
    const int sub = info.format & SF_FORMAT_SUBMASK;
    r.bits = sub == SF_FORMAT_PCM_16 ? 16 : sub == SF_FORMAT_PCM_24 ? 24 : 0;
    return true;
}

// An ASSERT here returns from this helper only, so the calling test goes on with its next file.
void ExpectAsLibsndfileReads(const std::string& path)
{
    SCOPED_TRACE(path);
    Reference ref;
    ASSERT_TRUE(ReadReference(path, ref));
    const WaveFacts f = WalkFile(path);
    // Any other status ends the helper here, before the division by block_align below.
    ASSERT_EQ(f.status, wave_info::kOk);
    EXPECT_EQ(f.channels, ref.channels);
    EXPECT_EQ(f.sample_rate, ref.rate);
    EXPECT_EQ(f.bits, ref.bits);
    EXPECT_EQ(f.data_size / f.block_align, ref.frames);
    wave_info::RecordView r;
    const wave_info::Record record = wave_info::MakeRecord(path, f);
    ASSERT_TRUE(wave_info::ReadRecord(record.data(), record.size(), r));
    // The RIFF size leaves out the first 8 bytes, the id and the size field itself.
    EXPECT_EQ(static_cast<uint32_t>(r.file_length), RiffSize(path) + 8);
    EXPECT_EQ(r.frames, ref.frames);
    // For example, 4410 frames at 22050 Hz play for 200 ms.
    EXPECT_FLOAT_EQ(r.play_ms, static_cast<float>(static_cast<double>(ref.frames) * 1000.0 / ref.rate));
    EXPECT_EQ(r.name, std::filesystem::path(path).filename().string());
}

TEST(WaveFileInfo, TheAlsaSoundsAreReadAsLibsndfileReadsThem)
{
    std::error_code ec;
    int files = 0;
    // With ec a missing directory gives an empty loop instead of an exception; the count after the
    // loop then fails the test, which would otherwise pass with nothing checked.
    for (const auto& entry : std::filesystem::directory_iterator("/usr/share/sounds/alsa", ec)) {
        if (entry.path().extension() != ".wav") continue;
        ExpectAsLibsndfileReads(entry.path().string());
        ++files;
    }
    EXPECT_GT(files, 0);
}

class WaveFileVariants : public testing::Test {
protected:
    // sox synthesises 0.2 s of sine without an input file, 4410 frames at 22050 Hz. It applies
    // options to the file name that follows them, so the format goes before the path and the
    // effect after it. A failed run is reported with EXPECT because ASSERT cannot be used in a
    // function that returns a value; the path is returned either way.
    std::string Make(const std::string& name, const std::vector<std::string>& format, int channels)
    {
        const std::string path = (folder_ / (name + ".wav")).string();
        std::vector<std::string> args = {"-n", "-r", "22050", "-c", std::to_string(channels)};
        args.insert(args.end(), format.begin(), format.end());
        args.insert(args.end(), {path, "synth", "0.2", "sine", "440"});
        const tooltest::ProcessResult r = tooltest::Run("/usr/bin/sox", args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return path;
    }
    vn::testkit::TempFolder folder_;
};

TEST_F(WaveFileVariants, SixteenAndTwentyFourBitMonoAndStereoAreTakenAndTheOthersRefused)
{
    struct Variant {
        const char* name;
        std::vector<std::string> format;
        int channels;
        bool supported;
    };
    // sox writes 24 bits as the extensible format, "wavpcm" as plain PCM.
    const Variant kVariants[] = {
        {"pcm16_mono", {"-b", "16"}, 1, true},
        {"pcm16_stereo", {"-b", "16"}, 2, true},
        {"pcm24_extensible_mono", {"-b", "24"}, 1, true},
        {"pcm24_extensible_stereo", {"-b", "24"}, 2, true},
        {"pcm24_plain", {"-t", "wavpcm", "-b", "24"}, 2, true},
        {"pcm8", {"-b", "8"}, 1, false},
        {"pcm32", {"-b", "32"}, 2, false},
        {"float32", {"-e", "floating-point", "-b", "32"}, 1, false},
        {"four_channels", {"-b", "16"}, 4, false},
    };
    for (const Variant& v : kVariants) {
        SCOPED_TRACE(v.name);
        const std::string path = Make(v.name, v.format, v.channels);
        if (v.supported)
            ExpectAsLibsndfileReads(path);
        else
            EXPECT_EQ(WalkFile(path).status, wave_info::kUnsupported);
    }
}

TEST_F(WaveFileVariants, TheLengthComesFromTheRiffHeaderNotTheFileSize)
{
    const std::string path = Make("padded", {"-b", "16"}, 1);
    const uint32_t riff = RiffSize(path);
    // The temporary stream is destroyed at the end of this statement, which writes out and closes
    // the file before the walk opens it. The header keeps its old size, so the file is now 1000
    // bytes longer than before while the expected length stays the same.
    std::ofstream(path, std::ios::binary | std::ios::app) << std::string(1000, 'x');
    const WaveFacts f = WalkFile(path);
    ASSERT_EQ(f.status, wave_info::kOk);
    wave_info::RecordView r;
    const wave_info::Record record = wave_info::MakeRecord(path, f);
    ASSERT_TRUE(wave_info::ReadRecord(record.data(), record.size(), r));
    EXPECT_EQ(static_cast<uint32_t>(r.file_length), riff + 8);
    EXPECT_NE(static_cast<uintmax_t>(r.file_length), std::filesystem::file_size(path));
}

// ---------------------------------------------------------------- fixtures

void Put16(Bytes& b, uint32_t v)
{
    // Low byte first, as RIFF stores numbers: 0x1234 becomes 34 12. Bits above the sixteenth are
    // dropped.
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(Bytes& b, uint32_t v)
{
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
// size_field is separate from the body so that a fixture can claim a size its body does not have.
// The id must supply four characters, hence the space in "fmt ".
void Chunk(Bytes& b, const char* id, const Bytes& body, uint32_t size_field)
{
    b.insert(b.end(), id, id + 4);
    Put32(b, size_field);
    b.insert(b.end(), body.begin(), body.end());
    // RIFF pads an odd body to an even length without counting the pad: 3 bytes are announced as 3
    // but take up 4.
    if (body.size() % 2) b.push_back(0);
}
void Chunk(Bytes& b, const char* id, const Bytes& body)
{
    Chunk(b, id, body, static_cast<uint32_t>(body.size()));
}
// Builds the 16-byte format body. Two channels of 16 bits at 44100 Hz give a byte rate of 176400
// and a block alignment of 4. Tag 1 is PCM.
Bytes Format(uint16_t channels, uint32_t rate, uint16_t bits, uint16_t tag = 1)
{
    Bytes f;
    Put16(f, tag);
    Put16(f, channels);
    Put32(f, rate);
    Put32(f, rate * channels * bits / 8);
    Put16(f, static_cast<uint16_t>(channels * bits / 8));
    Put16(f, bits);
    return f;
}
// The fixed part is 36 bytes: 28 zeros, the loop count and a length of 0. A loop record adds 24
// bytes, with start and end at its offsets 8 and 12. At most one record is written whatever the
// count says, so callers pass 0 or 1.
Bytes Sampler(uint32_t loops, uint32_t start, uint32_t end)
{
    Bytes s(28, 0);
    Put32(s, loops);
    Put32(s, 0);  // sampler data
    if (loops > 0) {
        Put32(s, 0);  // cue point
        Put32(s, 0);  // type
        Put32(s, start);
        Put32(s, end);
        Put32(s, 0);
        Put32(s, 0);
    }
    return s;
}
// The size counts "WAVE" and the chunks but not the first 8 bytes: a lone 24-byte format chunk
// gives 28 in a file of 36 bytes.
Bytes Riff(const Bytes& chunks)
{
    Bytes b = {'R', 'I', 'F', 'F'};
    Put32(b, static_cast<uint32_t>(chunks.size() + 4));
    b.insert(b.end(), {'W', 'A', 'V', 'E'});
    b.insert(b.end(), chunks.begin(), chunks.end());
    return b;
}

TEST(WaveFileInfo, FixturesGiveEachStatus)
{
    struct Case {
        const char* what;
        Bytes bytes;
        int32_t status;
        // The zero defaults are expectations as well: a case that names only a status requires
        // zero frames, play length and loop points.
        int32_t frames = 0;
        float play_ms = 0.0f;
        float loop_start = 0.0f, loop_end = 0.0f;
    };
    // Takes a function that appends chunks and wraps them in a RIFF header. The outer size always
    // fits the bytes present, even where a chunk's own size field does not.
    const auto build = [](auto&& add) {
        Bytes chunks;
        add(chunks);
        return Riff(chunks);
    };
    // As 16-bit mono this is 200 frames, or 25 ms at 8000 Hz.
    const Bytes kData(400, 0);
    std::vector<Case> cases;
    // 441000 data bytes of 16-bit stereo at 44.1 kHz.
    cases.push_back({"two and a half seconds", build([](Bytes& c) {
                         Chunk(c, "fmt ", Format(2, 44100, 16));
                         // 441000 / 4 = 110250 frames, and 110250 x 1000 / 44100 = 2500 ms.
                         Chunk(c, "data", Bytes(441000, 0));
                     }),
                     wave_info::kOk, 110250, 2500.0f});
    cases.push_back({"an odd-sized chunk before the data", build([&](Bytes& c) {
                         Chunk(c, "fmt ", Format(1, 8000, 16));
                         // Three bytes plus a pad byte. A walk that moved on by only 3 would read
                         // the next header one byte early and miss the data chunk.
                         Chunk(c, "junk", Bytes(3, 7));
                         Chunk(c, "data", kData);
                     }),
                     wave_info::kOk, 200, 25.0f});
    cases.push_back({"a sampler loop before the data", build([&](Bytes& c) {
                         Chunk(c, "fmt ", Format(1, 8000, 16));
                         Chunk(c, "smpl", Sampler(1, 10, 150));
                         Chunk(c, "data", kData);
                     }),
                     wave_info::kOk, 200, 25.0f, 10.0f, 150.0f});
    cases.push_back({"a sampler loop after the data", build([&](Bytes& c) {
                         Chunk(c, "fmt ", Format(1, 8000, 16));
                         Chunk(c, "data", kData);
                         // Loop points behind the data count too, so the walk has to go on after
                         // it has found the data chunk.
                         Chunk(c, "smpl", Sampler(1, 20, 30));
                     }),
                     wave_info::kOk, 200, 25.0f, 20.0f, 30.0f});
    cases.push_back({"a sampler chunk without loops", build([&](Bytes& c) {
                         Chunk(c, "fmt ", Format(1, 8000, 16));
                         Chunk(c, "data", kData);
                         // With a count of 0 no loop record is written, so 20 and 30 appear
                         // nowhere in the file and the loop points stay 0.
                         Chunk(c, "smpl", Sampler(0, 20, 30));
                     }),
                     wave_info::kOk, 200, 25.0f});
    cases.push_back({"data before the format", build([&](Bytes& c) {
                         // The same two chunks are accepted in the other order; data has to follow
                         // a format chunk.
                         Chunk(c, "data", kData);
                         Chunk(c, "fmt ", Format(1, 8000, 16));
                     }),
                     wave_info::kInvalid});
    cases.push_back({"no data", build([](Bytes& c) { Chunk(c, "fmt ", Format(1, 8000, 16)); }), wave_info::kInvalid});
    // A rate of 0 would make the play length a division by 0.
    cases.push_back({"a sample rate of 0", build([&](Bytes& c) {
                         Chunk(c, "fmt ", Format(1, 0, 16));
                         Chunk(c, "data", kData);
                     }),
                     wave_info::kUnsupported});
    cases.push_back({"a format tag of 3", build([&](Bytes& c) {
                         Chunk(c, "fmt ", Format(1, 8000, 32, 3));
                         Chunk(c, "data", kData);
                     }),
                     wave_info::kUnsupported});
    cases.push_back({"a format chunk of 4 bytes", build([&](Bytes& c) {
                         // Holds only the tag and the channel count; the rate and the bits are
                         // missing.
                         Chunk(c, "fmt ", Bytes{1, 0, 1, 0});
                         Chunk(c, "data", kData);
                     }),
                     wave_info::kUnsupported});
    cases.push_back({"a negative chunk size after the data", build([&](Bytes& c) {
                         Chunk(c, "fmt ", Format(1, 8000, 16));
                         Chunk(c, "data", kData);
                         // 0x80000000 is negative when taken as a signed 32-bit size. The facts
                         // found before it still stand, so the status is kOk with 200 frames.
                         Chunk(c, "LIST", {}, 0x80000000u);
                     }),
                     wave_info::kOk, 200, 25.0f});
    const std::string text = "This is a text file, not a sound.\n";
    cases.push_back({"a text file", Bytes(text.begin(), text.end()), wave_info::kNotWave});
    cases.push_back({"an empty file", Bytes{}, wave_info::kNotWave});
    // Three bytes cannot fill the 8-byte chunk header, which is a read failure. The "no data" case
    // ends on a chunk boundary instead and is invalid.
    Bytes cut = build([&](Bytes& c) {
        Chunk(c, "fmt ", Format(1, 8000, 16));
        c.insert(c.end(), {'d', 'a', 't'});
    });
    cases.push_back({"a chunk header cut short", cut, wave_info::kReadFailed});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const WaveFacts f = WalkBytes(c.bytes);
        EXPECT_EQ(f.status, c.status);
        wave_info::RecordView r;
        // A record is made for failed walks too, and it has to stay readable and carry the file
        // name. The path mixes both separators to test how the name is cut out.
        const wave_info::Record record = wave_info::MakeRecord("C:\\Sounds/x\\take.wav", f);
        ASSERT_TRUE(wave_info::ReadRecord(record.data(), record.size(), r));
        EXPECT_EQ(r.name, "take.wav");  // after the last separator of either kind
        EXPECT_EQ(r.frames, c.frames);
        EXPECT_FLOAT_EQ(r.play_ms, c.play_ms);
        EXPECT_FLOAT_EQ(r.loop_start, c.loop_start);
        EXPECT_FLOAT_EQ(r.loop_end, c.loop_end);
        if (c.status != wave_info::kOk) EXPECT_EQ(r.file_length, 0);
    }
}

TEST(WaveFileInfo, EachStatusHasItsText)
{
    // The statuses are written as plain numbers, so renumbering the constants would not go
    // unnoticed. 5 and 6 share one text.
    const std::pair<int32_t, const char*> kTexts[] = {{0, "OK"},
                                                      {1, "File open error"},
                                                      {2, "Not a WAVE file"},
                                                      {3, "Unsupported WAVE file format"},
                                                      {4, "Invalid WAVE file format"},
                                                      {5, "Unknown error opening file"},
                                                      {6, "Unknown error opening file"}};
    for (const auto& [status, text] : kTexts) EXPECT_STREQ(wave_info::StatusText(status), text);
}

// ---------------------------------------------------------------- the module

// Pins 1 to 11 are the panel part's outputs: the document's inputs, each
// observing a value of the test's.
struct InfoModule {
    // Registers the module libraries before asking the document for the module. If that yields no
    // CPlugin2, module stays null and nothing is connected, so a test has to check it before
    // calling Examine.
    InfoModule()
    {
        vn::testkit::RegisterBuiltModuleLibraries();
        module = dynamic_cast<CPlugin2*>(b.AddModule(b.Root(), CString(u"mivosta ZT_WaveFileInfo module ")));
        if (!module) return;
        for (int i : {1, 2, 11}) module->GetPlug(i)->GetGuiControl()->ConnectTo(&texts[i]);
        for (int i = 3; i <= 10; ++i) module->GetPlug(i)->GetGuiControl()->ConnectTo(&numbers[i]);
    }
    // Runs the engine until the panel shows a status (the file is read on a
    // thread of the module's own), for at most a few seconds.
    bool Examine(const std::string& path)
    {
        // Set before BuildFromDocument, so that the engine is built from a document that already
        // names the file.
        module->GetPlug(0)->SetDefault(CString::FromUtf8(path));
        EngineHarness h;
        h.BuildFromDocument(b.Root());
        h.AddVstIn(1);
        h.AddVstOut(1);
        h.Start();
        AudioChannels outputs(1, std::vector<float>(256));
        // 400 rounds with a pause of 5 ms allow at least 2 s. The status text at pin 11 ends the
        // loop and is not cleared first, so an InfoModule serves one Examine: a second call would
        // return at once with the old values.
        for (int i = 0; i < 400 && texts[11].GetValue().IsEmpty(); ++i) {
            h.ProcessBlock({std::vector<float>(256)}, outputs, 256);
            // The panel is updated here, on the test's thread. The whole batch is delivered before
            // the status is looked at again, so values that arrive along with it are in place when
            // the loop ends.
            for (const GuiMessage& m : h.TakeGuiMessages())
                if (m.handle == module->GetHandle()) DeliverGuiMessage(m, *module);
            // Blocks render much faster than real time; without the pause the rounds could be used
            // up before the module's thread has read the file.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return !texts[11].GetValue().IsEmpty();
    }
    vn::testkit::ProjectBuilder b;
    CPlugin2* module = nullptr;
    // Both arrays are indexed by pin number: texts uses 1, 2 and 11, numbers uses 3 to 10, and the
    // other slots stay unconnected.
    variable<CString, MetaData_filename> texts[12];
    variable<float, MetaData_ranged<float>> numbers[12];
};

TEST(WaveFileInfoThreads, ThePanelShowsTheFactsOfTheNamedFile)
{
    const std::string alsa = "/usr/share/sounds/alsa/Front_Center.wav";
    Reference ref;
    ASSERT_TRUE(ReadReference(alsa, ref));
    InfoModule m;
    ASSERT_NE(m.module, nullptr);
    ASSERT_TRUE(m.Examine(alsa));
    EXPECT_EQ(m.texts[11].GetValue(), u"OK");
    EXPECT_EQ(m.texts[1].GetValue(), u"Front_Center.wav");
    EXPECT_EQ(m.texts[2].GetValue(), CString::FromUtf8(alsa));
    // The pin carries a float, so the expected integer is cast the same way; a float holds whole
    // numbers exactly up to 2^24.
    EXPECT_EQ(m.numbers[3].GetValue(), static_cast<float>(RiffSize(alsa) + 8));
    EXPECT_EQ(m.numbers[4].GetValue(), static_cast<float>(ref.bits));
    EXPECT_EQ(m.numbers[5].GetValue(), static_cast<float>(ref.rate));
    EXPECT_EQ(m.numbers[6].GetValue(), static_cast<float>(ref.channels));
    EXPECT_EQ(m.numbers[7].GetValue(), static_cast<float>(ref.frames));
    EXPECT_FLOAT_EQ(m.numbers[8].GetValue(), static_cast<float>(ref.frames * 1000.0 / ref.rate));
}

TEST(WaveFileInfoThreads, AMissingFileShowsTheOpenError)
{
    vn::testkit::TempFolder folder;
    InfoModule m;
    ASSERT_NE(m.module, nullptr);
    // Nothing is ever created in the folder, so the open fails. The name comes from the path alone
    // and is shown all the same, while the sample rate reads 0.
    ASSERT_TRUE(m.Examine((folder / "nothing here.wav").string()));
    EXPECT_EQ(m.texts[11].GetValue(), u"File open error");
    EXPECT_EQ(m.texts[1].GetValue(), u"nothing here.wav");
    EXPECT_EQ(m.numbers[5].GetValue(), 0.0f);
}

}  // namespace
