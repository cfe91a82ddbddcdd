#pragma once
// "VST Plugin", document side: owns one hosted VST 2 plug-in, found by file
// name among the project's files; gives the module one audio pin per
// plug-in input and output; makes the plug-in's programs the module's;
// answers the plug-in's calls to its host; offers the plug-in's parameters
// and five program parameters to GUI clients. GUI thread, except the host
// answers (VST_HostApp), which come on whatever thread the plug-in calls
// from: they read atomics and hand GUI work to the idle turn.
//
// The module stays on the application's idle list while a plug-in is
// loaded, so that what other threads queue is taken up there; the plug-in's
// own idle calls run only while it or its editor asked for them.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "document/CUG_with_patches.h"
#include "document/VstHostParameter.h"
#include "document/parameter_vst.h"
#include "parameters/IGuiHostParameter.h"
#include "platform/win/Thread.h"
#include "registry/LoadedVstPlugin.h"

class ug_vst_plugin;

class Ctl_VST_Plugin : public CUG_with_patches, public VST_HostApp, public IGuiHost {
    DECLARE_SERIAL(Ctl_VST_Plugin)

public:
    // Archive gates of the record (file versions).
    static constexpr int32_t kCugPartVersion = 49;
    static constexpr int32_t kPluginIdVersion = 54;
    static constexpr int32_t kBankChunkVersion = 38;  // above: one bank chunk before the programs
    static constexpr int32_t kAssignmentsVersion = 41;
    static constexpr int32_t kFirstAssignmentUseVersion = 63;
    static constexpr int32_t kLastAssignmentUseVersion = 111000;
    static constexpr int32_t kPanelRectVersion = 110999;
    // The host's answer to audioMasterGetBlockSize.
    static constexpr int32_t kAnsweredBlockSize = 96;
    // Handles below the program parameters' are the plug-in's parameters.
    static constexpr int32_t kMaxHostedParameters = VstHostParameter::kProgram;
    static constexpr const char16_t* kTemporaryProgramFile = u"vn.tmp";

    Ctl_VST_Plugin();
    explicit Ctl_VST_Plugin(Module_Info* type);
    ~Ctl_VST_Plugin() override;
    static CUG* CreateInstance(Module_Info* type) { return new Ctl_VST_Plugin(type); }

    // Loading follows the record's version gates; storing (tools, tests)
    // writes the plug-in's state under the same gates.
    void Serialize(CArchive& ar) override;
    void Attach(bool loaded) override;
    // data: the view mask of the visual the command came from.
    void OnMenuCommand(int data, int commandId) override;
    DocRect GetRect(int viewKind) override;
    void SetRect(int viewKind, const DocRect& rect) override;
    ug_base* CreateDspModule() override;
    void ForgetDspModule() override;
    bool IsDisabled() override;
    bool OnIdle() override;
    void Refresh() override;

    void OnProgramsChanged() override;
    bool UsesChunks() override;
    void OpenEditorWindow() override;
    void CopyCurrentProgram(int first, int last) override;
    void SaveProgramFile(bool program, const CString& fileName) override;
    void LoadProgramFile(bool program, const CString& fileName) override;
    int32_t GetUniqueId() override;
    int32_t GetVersion() override;
    int GetProgram() override;
    void SetProgram(int program) override;
    void SetProgramName(const CString& name) override;
    CString GetProgramName() override;
    CString GetProgramNameIndexed(int index) override;
    int GetNumPrograms() override;
    int GetChunk(void** data, bool program) override;
    int SetChunk(const void* data, int size, bool program) override;

    void SetEditorActive(bool active);

    // In a panel view the plug-in's panel; elsewhere the program face,
    // which shows "LOAD ERROR" while no plug-in is loaded.
    void CreatePanelObject(CVisualOb* parent, GuiPinOwnerMap* owners) override;
    void OnLButtonUp(CVisualOb* face, unsigned flags, int x, int y) override;
    void OnPaint(CVisualOb* face, CDC& dc) override;
    // The plug-in's editor, or the table of its parameters when it has
    // none; once at a time.
    void CreatePanelView(CVisualOb* host) override;

    // VST_HostApp (any thread).
    void StartIdleCalls() override;
    void StopIdleCalls() override;
    void ProcessEvents(VstEvents* events) override;
    intptr_t SetTime(VstTimeInfo* info) override;
    VstTimeInfo* GetTime(int32_t filter) override;
    int32_t GetSampleRate() override;
    int32_t GetBlockSize() override { return kAnsweredBlockSize; }
    int FileSelector(int open, CString& extension, CString& fileName) override;
    void Automate(int32_t index, float value) override;
    void UpdateDisplay() override;

    // IGuiHost
    int32_t RegisterClient(IPluginGui* client) override;
    int32_t UnregisterClient(IPluginGui* client) override;
    int32_t GetParameter(int32_t handle, IGuiHostParameter*& parameter) override;
    int32_t CreateParameterIterator(int32_t handle, IGuiHostParameterIterator*& iterator) override;

    // The library named `fileName` among the registry's files; `pluginId` is
    // not used. A name that no file carries leaves the module without
    // plug-in, said once per name in a message box.
    void FindAndLoad(const CString& fileName, int32_t pluginId);
    void LoadFromEntry(const CString& entry);
    // Loads the library at `path`; the file name the archive keeps is set
    // by the caller. A failure keeps the earlier parameters.
    void LoadPlugin(const CString& path);
    void SetFileName(const CString& name) { file_name_ = name; }
    const CString& GetFileName() const { return file_name_; }
    int32_t GetPluginId() const { return plugin_id_; }
    // Keeps the first `count` audio pins of the direction, or adds pins.
    void AdjustAudioPins(int direction, int count);
    void DeleteParameters();
    void NotifyClients(int32_t handle, int32_t field, const void* bytes, int32_t size);
    void NotifyHostParameterChanged(int32_t handle);
    void OnControllerAssignmentChanged();
    // Takes up what the plug-in's calls queued from any thread: automation
    // for the clients, display updates (also done by OnIdle).
    void TakeQueuedWork();

    LoadedVstPlugin& Plugin() { return plugin_; }
    int32_t HostedParameterCount() const { return static_cast<int32_t>(parameters_.size()); }
    parameter_vst* HostedParameter(int32_t index) const;
    bool WantsIdleCalls() const { return idle_wanted_.load(std::memory_order_relaxed); }

private:
    // Automation from the plug-in waiting for the GUI thread: the latest
    // value per parameter.
    struct AutomationSlot {
        std::atomic<uint32_t> value_bits{0};
        std::atomic<bool> pending{false};
    };

    void SerializeLoad(CArchive& ar);
    void SerializeStore(CArchive& ar);
    void ApplyProgramName(int program, const CString& name);
    // Answers the chosen name completed with the extension and placed in the
    // folder of the plug-in's library when it has none.
    CString ResolveChoice(const CString& name, const CString& extension) const;
    CString LibraryFolder() const;
    bool OnGuiThread() const { return vn::win::GetCurrentThreadId() == gui_thread_; }

    LoadedVstPlugin plugin_{this};
    CString file_name_;
    int32_t plugin_id_ = 0;
    CString library_path_;
    std::vector<std::unique_ptr<parameter_vst>> parameters_;
    std::vector<IPluginGui*> clients_;  // not owned
    std::array<VstHostParameter, 5> program_parameters_{{{this, VstHostParameter::kProgram},
                                                         {this, VstHostParameter::kProgramName},
                                                         {this, VstHostParameter::kProgramNamesList},
                                                         {this, VstHostParameter::kMidiChannelIn},
                                                         {this, VstHostParameter::kPatchCommands}}};
    DocRect panel_rect_;

    // Reached from any thread.
    std::atomic<ug_vst_plugin*> processing_{nullptr};
    std::unique_ptr<AutomationSlot[]> automation_;
    std::atomic<int32_t> automation_count_{0};
    std::atomic<bool> automation_pending_{false};
    std::atomic<bool> display_pending_{false};
    std::atomic<bool> idle_wanted_{false};
    vn::win::ThreadId gui_thread_ = vn::win::GetCurrentThreadId();
    bool reading_names_ = false;
};
