#pragma once
// The project the plug-in plays until the document model loads full
// projects: an effect whose audio inputs pass through one level stage each
// ("Level Adj") to the outputs, with MIDI passed from input to output, a
// bank of programs that each hold a level, and the level exported to the
// host. Stored as one archive record (EffectProjectRecord).
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "shell/PluginProject.h"

class CArchive;
class ug_multiplier;
class ug_parameter_source;
class ug_vst_in;
class ug_vst_out;

struct EffectProgram {
    CString name;
    float level = 1.0f;  // normalised 0 to 1 (units of 10 V at the level input)
    bool operator==(const EffectProgram&) const = default;
};

struct EffectProjectRecord {
    static constexpr int32_t kVersion = 1;
    static constexpr int32_t kMaxPrograms = 128;
    static constexpr int32_t kMaxChannels = 16;
    static constexpr int32_t kMaxTextLength = 1024;

    CString title;
    CString uniqueId;
    CString vendor;
    CString product;
    CString parameterName = CString(u"Level");
    int32_t pluginFlags = 0x2;  // stereo outputs
    bool canMono = false;
    int32_t channels = 2;
    bool midiThrough = true;
    // The programs are the host's programs (the patch has patch memory).
    bool patchAutomator = true;
    std::vector<EffectProgram> programs;

    // Both directions; loading checks every count and value and raises
    // CArchiveException for a damaged record.
    void Serialize(CArchive& ar);
    std::vector<uint8_t> Store() const;
    static EffectProjectRecord Load(const std::vector<uint8_t>& bytes);
    // True when the bytes start as this record does (whether or not the
    // rest is sound); other bytes are a document archive.
    static bool StartsRecord(const std::vector<uint8_t>& bytes);
};

class EffectProject final : public PluginProject {
public:
    explicit EffectProject(EffectProjectRecord record);
    ~EffectProject() override;

    void SetServices(PluginProjectServices* services) override { services_ = services; }
    CString GetUniqueIdText() const override { return record_.uniqueId; }
    CString GetVendor() const override { return record_.vendor; }
    CString GetProduct() const override { return record_.product; }
    int32_t GetPluginFlags() const override { return record_.pluginFlags; }
    bool GetCanMono() const override { return record_.canMono; }
    int32_t GetProgramCount() const override { return static_cast<int32_t>(record_.programs.size()); }
    CString GetTitle() const override { return record_.title; }
    bool HasPatchAutomatorInChain() const override { return record_.patchAutomator; }
    int CountAudioPlugs(int /*direction*/) const override { return record_.channels; }
    bool GetAudioPlugName(int direction, int index, CString& name) const override;
    bool HasMidiPlug(int /*direction*/) const override { return record_.midiThrough; }
    int GetProgram() const override { return program_; }
    void SetProgram(int program) override;
    CString GetProgramNameIndexed(int index) const override;
    void SetProgramName(const CString& name) override;
    void CopyCurrentProgram(int first, int last) override;
    int32_t GetChunk(void** data, bool isPreset) override;
    int32_t SetChunk(const void* data, int32_t size, bool isPreset) override;
    std::vector<ExportedParameter*> CreateVstParameters() override;
    ug_container* CreateDspGraph(VnAudioMaster& master) override;
    void DeleteDspGraph() override;
    void ChangeProgramOnAudioThread(int program) noexcept override;

    const EffectProjectRecord& Record() const { return record_; }

private:
    class LevelParameter;
    class LevelTwin;
    friend class LevelParameter;
    void SetLevel(float value, bool report);

    EffectProjectRecord record_;
    int program_ = 0;
    PluginProjectServices* services_ = nullptr;  // not owned
    std::unique_ptr<LevelParameter> level_;
    std::unique_ptr<LevelTwin> twin_;
    std::unique_ptr<ug_container> graph_;
    VnAudioMaster* master_ = nullptr;  // not owned; set while a graph exists
    // The levels as the audio thread reads them on a program change.
    std::array<std::atomic<float>, EffectProjectRecord::kMaxPrograms> audio_levels_{};
    std::vector<uint8_t> chunk_;
};
