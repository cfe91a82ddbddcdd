#pragma once
// The engine's host side of one VST 2 plug-in that a patch runs: loads the
// library under the process-wide VST-loading lock, keeps the effect record,
// offers the dispatcher calls the patch needs by name, answers the
// plug-in's calls to its host through its owner (VST_HostApp), and closes
// and frees the library again.
//
// GUI thread unless a call says otherwise. The host callback comes on any
// thread the plug-in calls from; what it reads is fixed while the plug-in
// is loaded or atomic, and what it hands to the owner the owner answers
// without locking.
#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/text/CString.h"
#include "platform/vst2/AEffect.h"
#include "platform/vst2/VstEvents.h"
#include "platform/vst2/VstHostCallback.h"
#include "platform/vst2/VstPluginLibrary.h"
#include "platform/vst2/VstTimeInfo.h"

// What a hosted plug-in's host calls reach: its document module. The calls
// come on whatever thread the plug-in calls from (its audio thread, a
// thread of its own, the GUI thread); an owner answers them without locking
// and without waiting, and moves GUI-side work to the GUI thread.
class VST_HostApp {
public:
    virtual void StartIdleCalls() = 0;
    virtual void StopIdleCalls() = 0;
    virtual void ProcessEvents(VstEvents* events) = 0;
    virtual intptr_t SetTime(VstTimeInfo* info) = 0;
    // Valid until the calling thread asks again.
    virtual VstTimeInfo* GetTime(int32_t filter) = 0;
    virtual int32_t GetSampleRate() = 0;
    virtual int32_t GetBlockSize() = 0;
    // open: 1 to load, 0 to save; extension without its dot; fileName holds
    // the proposal and receives the choice. Answers the dialog's result.
    virtual int FileSelector(int open, CString& extension, CString& fileName) = 0;
    virtual void Automate(int32_t index, float value) = 0;
    virtual void UpdateDisplay() = 0;

protected:
    ~VST_HostApp() = default;
};

class LoadedVstPlugin final : public VstHostCallback {
public:
    // The host's answer to audioMasterVersion.
    static constexpr intptr_t kHostVstVersion = 2200;
    // Bytes of the folder text answered to audioMasterGetDirectory.
    static constexpr size_t kDirectoryBytes = 300;

    explicit LoadedVstPlugin(VST_HostApp* owner) : owner_(owner) {}
    ~LoadedVstPlugin() override;
    LoadedVstPlugin(const LoadedVstPlugin&) = delete;
    LoadedVstPlugin& operator=(const LoadedVstPlugin&) = delete;

    // 0 when loaded, 1 when not (the reason has been shown in a message box).
    int Load(const CString& fileName);
    // effOpen, the program names, and the program it had selected again.
    void Open();
    // Closes the editor when it is open, then effClose and the library is
    // freed. Answers 0.
    int Unload();

    void SetSampleRate(float rate);
    void SetBlockSize(int32_t frames);
    intptr_t Suspend();
    intptr_t Resume();
    void SetProgram(int32_t program);
    int32_t GetProgram();
    // The plug-in's name of its current program.
    CString GetProgramName();
    void SetProgramName(const CString& name);
    CString GetProgramNameFromList(int index) const;
    const std::vector<CString>& ProgramNames() const { return program_names_; }
    void ReadProgramNames();
    CString GetParameterName(int32_t index);
    CString GetParameterDisplay(int32_t index);
    bool CanBeAutomated(int32_t index);
    // *data stays the plug-in's; answers its byte size (0: none).
    int32_t GetChunk(void** data, bool program);
    intptr_t SetChunk(const void* data, int32_t size, bool program);
    int32_t GetVstVersion();
    bool CanDo(const CString& text);
    CString GetEffectName();
    int32_t GetNumParams();
    // effCopyProgram to program `destination`; false when not done.
    bool CopyProgram(int32_t destination);

    // Any thread while loaded. Index outside [0, GetNumParams()): 0 / nothing.
    float GetParameter(int32_t index) const noexcept;
    void SetParameter(int32_t index, float value) const noexcept;

    void OpenEditor(void* window);
    void CloseEditor();
    struct Rect {
        int32_t left = 0, top = 0, right = 0, bottom = 0;
        bool operator==(const Rect&) const = default;
    };
    Rect GetEditorRect();
    void EditorTop();
    void EditorSleep();
    // The owner's idle work: effEditIdle while the editor is open, effIdle
    // while the plug-in wants it. Answers true.
    bool Idle();

    int32_t GetNumPrograms() const noexcept { return effect_ ? effect_->numPrograms : 0; }
    int32_t GetNumInputs() const noexcept { return effect_ ? effect_->numInputs : 0; }
    int32_t GetNumOutputs() const noexcept { return effect_ ? effect_->numOutputs : 0; }
    int32_t GetUniqueId() const noexcept { return effect_ ? effect_->uniqueID : 0; }
    int32_t GetRecordVersion() const noexcept { return effect_ ? effect_->version : 0; }
    bool HasEditor() const noexcept { return effect_ && (effect_->flags & effFlagsHasEditor); }
    bool CanProcessReplacing() const noexcept
    {
        return effect_ && (effect_->flags & effFlagsCanReplacing) && effect_->processReplacing;
    }
    bool ProgramsAreChunks() const noexcept { return effect_ && (effect_->flags & effFlagsProgramChunks); }
    bool IsLoaded() const noexcept { return effect_ != nullptr; }
    bool IsEditorOpen() const noexcept { return editor_open_; }
    bool NeedsIdle() const noexcept { return needs_idle_.load(std::memory_order_relaxed); }
    // The record, for the processing module's process calls (audio thread).
    AEffect* Effect() const noexcept { return effect_; }
    const CString& GetPath() const { return path_; }
    // Any thread; 0 without a plug-in or when it throws.
    intptr_t Dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0.0f) const noexcept;

    // The host callback (any thread).
    intptr_t OnPluginCall(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                          float opt) noexcept override;

private:
    // A text answer of the plug-in: the opcode writes into a zeroed buffer
    // much larger than the interface's limit (plug-ins overrun it); the text
    // ends at its first zero byte and after at most maxBytes bytes.
    std::string NarrowAnswer(int32_t opcode, int32_t index, size_t maxBytes) const;
    intptr_t HostCall(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);
    intptr_t OpenFileSelector(void* ptr);
    void ShowLoadFailure(const CString& text) const;

    VST_HostApp* owner_;  // not owned
    VstPluginLibrary library_;
    AEffect* effect_ = nullptr;  // the plug-in's; never freed here
    CString path_;
    std::vector<CString> program_names_;
    // The library's folder, narrow, for audioMasterGetDirectory: written while
    // loading, read-only while loaded.
    std::array<char, kDirectoryBytes> directory_{};
    std::atomic<bool> needs_idle_{false};
    bool editor_open_ = false;
};
