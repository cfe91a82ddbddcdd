#pragma once
// The application object of one plug-in instance: opens the project, owns
// the engine (audio master and processing graph), the audio-to-GUI queue,
// the shared lookup tables and the idle clients, and gives the instance its
// idle turn. Everything runs on the instance's GUI thread unless a call says
// otherwise.
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "engine/EngineHost.h"
#include "engine/HostParameterQueue.h"
#include "engine/LookupTableRegistry.h"
#include "engine/interThreadQue.h"
#include "engine/interThreadQueUser.h"
#include "platform/win/Thread.h"
#include "shell/CVarnolaAppBase.h"
#include "shell/PluginFiles.h"

class CFile;
class IdleClient;
class imbedded_file;
class PluginProject;
class VnAudioMaster;
class VnException;
class VnVst;
class ug_container;

// Opens the project an instance plays, for the application that will own
// its document; null (with a reason) when there is none. The default reads
// the project embedded in the plug-in's library.
using ProjectOpener = std::function<std::unique_ptr<PluginProject>(CVarnolaAppBase* app, std::u16string& error)>;

class CVarnolaAppVST final : public CVarnolaAppBase, public EngineHost, public interThreadQueUser {
public:
    static constexpr int kPendingIdleSlots = 64;

    CVarnolaAppVST();
    ~CVarnolaAppVST() override;
    CVarnolaAppVST(const CVarnolaAppVST&) = delete;
    CVarnolaAppVST& operator=(const CVarnolaAppVST&) = delete;

    // Replaces the process-wide opener (tests); an empty one restores the
    // default. Only while no instance is being constructed.
    static void SetProjectOpener(ProjectOpener opener);

    void SetPlugin(VnVst* plugin) { plugin_ = plugin; }
    // Records the calling thread as the GUI thread and opens the project.
    // False when there is none; the reason has been shown.
    bool InitInstance();
    PluginProject* GetDocument() const { return project_.get(); }
    void DeleteDocument();
    // Gives up the engine and the document without deleting them: for a
    // shutdown while the audio thread may still be inside the engine.
    void ReleaseForUnsafeShutdown();
    bool IsGuiThread() const;

    // Engine.
    void SetSampleRate(float rate) { sample_rate_ = rate; }
    bool StartEngine();
    // The message for a feedback loop met while the graph was sorted.
    static std::u16string FeedbackMessage(const VnException& e);
    void StartAndAttach();
    void PauseEngine();
    void StopEngine();
    void StopEngineIfRootExists();
    bool IsEngineRunning() const;
    VnAudioMaster* GetAudioMaster() const { return master_.get(); }
    // Host parameter changes from threads other than the GUI thread; lives as
    // long as the application, any thread may push.
    HostParameterQueue& HostParameters() noexcept { return host_parameters_; }
    ug_container* GetDspGraph() const { return graph_; }

    // Idle work: the shared timer's turn for this instance.
    void OnIdle();
    // Any thread. On the GUI thread the client gets one call at once and is
    // kept while it wants more; from any other thread it is handed over
    // through a lock-free slot table and added on the next idle turn.
    void AddIdleClient(IdleClient* client) override { (void)TryAddIdleClient(client); }
    // As AddIdleClient; false when the hand-over table is full: the client
    // is then not added, and the next idle turn says so (once).
    bool TryAddIdleClient(IdleClient* client);
    void RemoveIdleClient(IdleClient* client) override;
    size_t IdleClientCount() const { return IdleClients().size(); }

    // Files the project carries (called once per document load): module
    // libraries go to the data folder while the module registry is not yet
    // initialised; the rest stays in memory for OpenFile.
    void AddEmbeddedFiles(std::vector<std::unique_ptr<imbedded_file>> files);
    // The document reader's form: takes the files off the list on the first
    // load; a later load leaves them on the list for the reader to delete.
    void AddEmbeddedFiles(CObList& files) override;
    // A file on disk or, failing that, an embedded one; null when neither.
    std::unique_ptr<CFile> OpenFile(const CString& name, const CString& defaultExtension, unsigned openFlags) const;

    // interThreadQueUser (GUI thread, from OnIdle).
    void OnQueMessage(int32_t handle, int32_t id, my_input_stream& stream) override;

    // EngineHost.
    float GetSampleRate() const override { return sample_rate_; }
    // Names without a folder go into the plug-in's data folder.
    CString ResolveFilename(const CString& name, const CString& default_extension) override;
    CString GetVendorText() override;
    std::unique_ptr<CFile> OpenReadFile(const CString& name, const CString& default_extension) override;
    interThreadQue& GetDspToGuiQueue() override { return dsp_to_gui_; }
    LookupTableRegistry& GetLookupTables() override { return tables_; }
    HostParameterQueue* GetHostParameterQueue() override { return &host_parameters_; }
    void SetInputModule(ug_vst_in* module) override;
    void SetOutputModule(ug_vst_out* module) override;
    bool IsReplacing() const override;
    const VstTimeInfo* GetHostTimeInfo(int32_t filter) override;
    intptr_t CallHost(int32_t opcode, intptr_t index, intptr_t value, void* ptr, float opt) override;
    // DocumentApp: a module panel's host call goes the same way.
    intptr_t CallVstHost(int32_t opcode, intptr_t index, intptr_t value, void* ptr, float opt) override
    {
        return CallHost(opcode, index, value, ptr, opt);
    }

protected:
    // The instance's editor while it is open, so that its presenter shows
    // the dialog; otherwise none.
    vn::wnd::HWND DialogOwner() const override;

private:
    void HandleAppMessage(int32_t id, my_input_stream& stream);
    void ReportRefusedIdleClients();

    VnVst* plugin_ = nullptr;  // not owned
    std::unique_ptr<PluginProject> project_;
    // Declared before the engine that drains it: host calls on any thread
    // queue here while the engine is rebuilt.
    HostParameterQueue host_parameters_;
    std::unique_ptr<VnAudioMaster> master_;
    ug_container* graph_ = nullptr;  // owned by the project
    interThreadQue dsp_to_gui_{kDspToGuiQueueBytes};
    LookupTableRegistry tables_;
    std::array<std::atomic<IdleClient*>, kPendingIdleSlots> pending_idle_{};
    std::atomic<uint32_t> refused_idle_clients_{0};
    bool reported_refused_idle_clients_ = false;
    EmbeddedFiles embedded_{GetPluginDataFolder()};
    vn::win::ThreadId gui_thread_ = 0;
    float sample_rate_ = 44100.0f;
    bool in_idle_ = false;
};
