// A stereo gain on AudioEffectX, for tests of the VST 2 layer and of the
// test host: one parameter (gain = 2 x value), three programs, a bank
// chunk and a program chunk.

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/vst2/PluginEntry.h"
#include "platform/vst2/Vst2.h"

namespace {

// Scales two channels by the current program's value and keeps all of its state in three small
// programs. Parameter, name and audio calls go through programs_[curProgram], so the index must
// always be valid; setProgram and setChunk check it before storing it. ChunkWriter and ChunkReader
// turn the programs into bytes and back and must change together. The audio routines share Run,
// which differs only in whether it overwrites or adds to the output.
constexpr int32_t kPrograms = 3;
constexpr int32_t kParams = 1;
constexpr int32_t kGain = 0;
// Stored low byte first, so the tag's letters appear reversed in the chunk, as BTnV.
constexpr uint32_t kBankMagic = 0x566E5442;     // 'VnTB'
constexpr uint32_t kProgramMagic = 0x566E5450;  // 'VnTP'
// setChunk accepts exactly this number, so raising it makes it refuse chunks saved before.
constexpr uint32_t kChunkVersion = 1;

struct Program {
    float value = 0.5f;
    std::array<char, kVstMaxProgNameLen> name{};
};

// Chunk layout, little-endian: magic, version, then for a bank the
// program count, the current program and each program; for a program
// chunk the one program. A program is its float value and 24 name bytes.
class ChunkWriter {
public:
    void U32(uint32_t v)
    {
        // Shifting out one byte at a time keeps the layout independent of the machine's byte
        // order.
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void F32(float f)
    {
        uint32_t v;
        // Copies the float's bits unchanged, so a value survives saving and loading exactly.
        std::memcpy(&v, &f, 4);
        U32(v);
    }
    void Prog(const Program& p)
    {
        F32(p.value);
        bytes.insert(bytes.end(), p.name.begin(), p.name.end());
    }
    std::vector<uint8_t> bytes;
};

// Reads from memory it does not own, which must outlive the reader. pos never passes size, so size
// - pos cannot wrap around.
class ChunkReader {
public:
    ChunkReader(const uint8_t* d, size_t n) : data(d), size(n) {}
    bool U32(uint32_t& v)
    {
        if (size - pos < 4) return false;
        v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(data[pos + i]) << (8 * i);
        pos += 4;
        return true;
    }
    bool Prog(Program& p)
    {
        uint32_t v;
        // A failure here or below may leave the program partly written, so callers read into a
        // temporary one.
        if (!U32(v) || size - pos < kVstMaxProgNameLen) return false;
        std::memcpy(&p.value, &v, 4);
        // Written as a negated range test so that NaN, which fails every comparison, is refused
        // too.
        if (!(p.value >= 0.0f && p.value <= 1.0f)) return false;
        std::memcpy(p.name.data(), data + pos, kVstMaxProgNameLen);
        // The stored name may fill all its bytes, so the last is forced to zero before the name is
        // used as a string.
        p.name.back() = '\0';
        pos += kVstMaxProgNameLen;
        return true;
    }
    bool AtEnd() const { return pos == size; }

private:
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
};

class TestGain : public AudioEffectX {
public:
    explicit TestGain(audioMasterCallback host) : AudioEffectX(host, kPrograms, kParams)
    {
        setNumInputs(2);
        setNumOutputs(2);
        setUniqueID(VstFourCC('V', 'n', 'T', 'g'));
        canProcessReplacing();
        programsAreChunks();
        canMono();
        const char* names[kPrograms] = {"Unity", "Quiet", "Mute"};
        // With gain = 2 x value these are gains of 1, 0.5 and 0.
        const float values[kPrograms] = {0.5f, 0.25f, 0.0f};
        for (int32_t i = 0; i < kPrograms; ++i) {
            programs_[i].value = values[i];
            CopyVstString(programs_[i].name.data(), names[i], kVstMaxProgNameLen - 1);
        }
    }

    // Asks for idle calls, as a plug-in with timer work does.
    void resume() override { needIdle(); }
    int32_t fxIdle() override { return 1; }

    void setProgram(int32_t program) override
    {
        // An index out of range leaves the current program as it was.
        if (program >= 0 && program < kPrograms) curProgram = program;
    }
    void setProgramName(char* name) override
    {
        CopyVstString(programs_[curProgram].name.data(), name, kVstMaxProgNameLen - 1);
    }
    void getProgramName(char* name) override
    {
        CopyVstString(name, programs_[curProgram].name.data(), kVstMaxProgNameLen - 1);
    }
    bool getProgramNameIndexed(int32_t, int32_t index, char* text) override
    {
        if (index < 0 || index >= kPrograms) return false;
        CopyVstString(text, programs_[index].name.data(), kVstMaxProgNameLen - 1);
        return true;
    }

    void setParameter(int32_t index, float value) override
    {
        // Values outside 0 to 1, NaN included, are ignored and not clamped.
        if (index == kGain && value >= 0.0f && value <= 1.0f) programs_[curProgram].value = value;
    }
    float getParameter(int32_t index) override { return index == kGain ? programs_[curProgram].value : 0.0f; }
    void getParameterName(int32_t index, char* text) override
    {
        CopyVstString(text, index == kGain ? "Gain" : "", kVstMaxParamStrLen - 1);
    }
    void getParameterLabel(int32_t index, char* text) override
    {
        CopyVstString(text, index == kGain ? "dB" : "", kVstMaxParamStrLen - 1);
    }
    void getParameterDisplay(int32_t index, char* text) override
    {
        if (index == kGain)
            dB2string(2.0f * programs_[curProgram].value, text);
        else
            CopyVstString(text, "", 0);
    }
    bool string2parameter(int32_t index, char* text) override
    {
        (void)index;
        (void)text;
        return false;
    }

    void processReplacing(float** in, float** out, int32_t frames) override { Run(in, out, frames, false); }
    void process(float** in, float** out, int32_t frames) override { Run(in, out, frames, true); }

    int32_t getChunk(void** data, bool isPreset) override
    {
        ChunkWriter w;
        if (isPreset) {
            w.U32(kProgramMagic);
            w.U32(kChunkVersion);
            w.Prog(programs_[curProgram]);
        } else {
            w.U32(kBankMagic);
            w.U32(kChunkVersion);
            w.U32(kPrograms);
            w.U32(static_cast<uint32_t>(curProgram));
            for (const Program& p : programs_) w.Prog(p);
        }
        // The caller gets a pointer into this member, valid until the next getChunk or the
        // plug-in's destruction. With 24 name bytes a program takes 28, so a program chunk is 8 +
        // 28 = 36 bytes and a bank 16 + 3 x 28 = 100.
        chunk_ = std::move(w.bytes);
        *data = chunk_.data();
        return static_cast<int32_t>(chunk_.size());
    }

    // A chunk that does not parse completely changes nothing and answers 0.
    int32_t setChunk(void* data, int32_t byteSize, bool isPreset) override
    {
        ChunkReader r(static_cast<const uint8_t*>(data), static_cast<size_t>(byteSize));
        uint32_t magic = 0, version = 0;
        if (!r.U32(magic) || !r.U32(version) || version != kChunkVersion) return 0;
        if (isPreset) {
            Program p;
            // The magic must fit the requested kind, so a bank is not taken for a program.
            if (magic != kProgramMagic || !r.Prog(p) || !r.AtEnd()) return 0;
            programs_[curProgram] = p;
            return 1;
        }
        uint32_t count = 0, current = 0;
        if (magic != kBankMagic || !r.U32(count) || count != kPrograms || !r.U32(current) || current >= kPrograms)
            return 0;
        // All programs are read here first and copied over together, so a bad third program cannot
        // leave the first two replaced.
        std::array<Program, kPrograms> loaded;
        for (Program& p : loaded)
            if (!r.Prog(p)) return 0;
        // Leftover bytes also refuse the chunk: 101 bytes fail where 100 pass.
        if (!r.AtEnd()) return 0;
        programs_ = loaded;
        curProgram = static_cast<int32_t>(current);
        return 1;
    }

    bool getEffectName(char* name) override { return CopyVstString(name, "Test Gain", kVstMaxEffectNameLen - 1); }
    bool getVendorString(char* text) override { return CopyVstString(text, "Quorvel", kVstMaxVendorStrLen - 1); }
    bool getProductString(char* text) override { return CopyVstString(text, "vn test gain", kVstMaxProductStrLen - 1); }
    int32_t getVendorVersion() override { return 1; }
    bool getOutputProperties(int32_t index, VstPinProperties* p) override
    {
        if (index < 0 || index > 1) return false;
        CopyVstString(p->label, index == 0 ? "Gain Left" : "Gain Right", kVstMaxLabelLen - 1);
        CopyVstString(p->shortLabel, index == 0 ? "L" : "R", kVstMaxShortLabelLen - 1);
        // Only the first output carries the stereo flag, marking it as the start of the pair.
        p->flags = kVstPinIsActive | (index == 0 ? kVstPinIsStereo : 0);
        p->arrangementType = kSpeakerArrStereo;
        return true;
    }
    int32_t getPlugCategory() override { return kPlugCategEffect; }
    int32_t canDo(char* text) override { return std::string(text) == "plugAsChannelInsert" ? 1 : -1; }

private:
    void Run(float** in, float** out, int32_t frames, bool accumulate)
    {
        // The gain is read once per call, so both channels of a block use the same value.
        const float gain = 2.0f * programs_[curProgram].value;
        for (int32_t c = 0; c < 2; ++c) {
            for (int32_t i = 0; i < frames; ++i) {
                // The input is read before the output is written, so a channel may be processed in
                // place.
                const float v = in[c][i] * gain;
                out[c][i] = accumulate ? out[c][i] + v : v;
            }
        }
    }

    std::array<Program, kPrograms> programs_;
    std::vector<uint8_t> chunk_;
};

AEffect* Entry(audioMasterCallback host)
{
    return CreateVstEffect<TestGain>(host);
}

}  // namespace

VN_VST2_EXPORT_ENTRY(Entry)
