#pragma once
#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/EngineHost.h"
#include "engine/HostParameterQueue.h"
#include "engine/LookupTableRegistry.h"
#include "engine/interThreadQue.h"
#include "platform/mfc/CMemFile.h"
#include "platform/text/CString.h"
#include "platform/vst2/Opcodes.h"
#include "platform/vst2/VstTimeInfo.h"

// The application object and the plug-in object as the engine sees them,
// without a host or a GUI: a fixed sample rate, the audio-to-GUI queue, the
// records of the plug-in's IO modules and the host's process entry kind.
class HeadlessHost : public EngineHost {
public:
    explicit HeadlessHost(float sample_rate = 44100.0f) : sample_rate_(sample_rate) {}

    float GetSampleRate() const override { return sample_rate_; }
    interThreadQue& GetDspToGuiQueue() override { return dsp_to_gui_; }
    LookupTableRegistry& GetLookupTables() override { return tables_; }
    HostParameterQueue* GetHostParameterQueue() override { return &host_parameters_; }
    const VstTimeInfo* GetHostTimeInfo(int32_t filter) override
    {
        last_time_filter = filter;
        ++time_queries;
        return has_time_info ? &time_info : nullptr;
    }
    // Names without an extension get the default one; names without a folder
    // go into data_folder (which ends with a separator when set).
    CString ResolveFilename(const CString& name, const CString& default_extension) override
    {
        std::u16string n = EngineHost::ResolveFilename(name, default_extension).str();
        const bool has_folder = !n.empty() && (n[0] == u'/' || n.find(u':') != std::u16string::npos);
        return CString(has_folder ? n : data_folder + n);
    }
    // A file on disk, or failing that one of embedded_files by its bare name
    // (case-insensitive), as the plug-in serves the files a project carries.
    std::unique_ptr<CFile> OpenReadFile(const CString& name, const CString& default_extension) override
    {
        if (auto file = EngineHost::OpenReadFile(name, default_extension)) return file;
        const std::u16string full = ResolveFilename(name, default_extension).str();
        const std::u16string bare = full.substr(full.find_last_of(u"/\\") + 1);
        auto same = [](std::u16string_view a, std::u16string_view b) {
            return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) {
                       auto lower = [](char16_t c) {
                           return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
                       };
                       return lower(x) == lower(y);
                   });
        };
        for (auto& [file_name, bytes] : embedded_files)
            if (same(file_name, bare))
                return std::make_unique<CMemFile>(bytes.data(), static_cast<unsigned>(bytes.size()));
        return nullptr;
    }
    void SetInputModule(ug_vst_in* m) override { input_module_ = m; }
    void SetOutputModule(ug_vst_out* m) override { output_module_ = m; }
    bool IsReplacing() const override { return replacing_; }
    intptr_t CallHost(int32_t opcode, intptr_t, intptr_t, void*, float) override
    {
        // Asked on the audio thread by a file module that would have to
        // wait: not recorded (no allocation there).
        if (opcode == audioMasterGetCurrentProcessLevel) return process_level;
        host_calls.push_back(opcode);
        return 0;
    }

    void SetSampleRate(float rate) { sample_rate_ = rate; }
    void SetReplacing(bool on) { replacing_ = on; }
    ug_vst_in* InputModule() const { return input_module_; }
    ug_vst_out* OutputModule() const { return output_module_; }

    std::vector<int32_t> host_calls;  // opcodes passed to CallHost, in order
    int32_t last_time_filter = 0;     // request flags of the last time query
    long time_queries = 0;            // asked on the audio thread: counted, not recorded
    VstTimeInfo time_info{};          // what the host answers to time queries
    bool has_time_info = true;
    intptr_t process_level = kVstProcessLevelUnknown;               // audioMasterGetCurrentProcessLevel
    std::u16string data_folder;                                     // where relative file names resolve
    std::map<std::u16string, std::vector<uint8_t>> embedded_files;  // by bare name

private:
    float sample_rate_;
    bool replacing_ = true;
    interThreadQue dsp_to_gui_{kDspToGuiQueueBytes};
    HostParameterQueue host_parameters_;
    LookupTableRegistry tables_;
    ug_vst_in* input_module_ = nullptr;
    ug_vst_out* output_module_ = nullptr;
};
