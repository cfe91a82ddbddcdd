#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string_view>
#include <utility>

#include "engine/AudioMasterBase.h"
#include "engine/EventPool.h"
#include "engine/EventProcessor.h"
#include "engine/interThreadQue.h"
#include "engine/interThreadQueUser.h"
#include "engine/que_automation_to_dsp.h"
#include "platform/vst2/VstTimeInfo.h"

class CFile;
class CString;
class EngineHost;
class FileWorker;
class HostParameterEntry;
class HostParameterQueue;
class ModuleFactory;
class ug_base;
class ug_container;

// Object handles of the audio side.
enum : int32_t { ENGINE_HANDLE = -4, FIRST_ENGINE_ASSIGNED_HANDLE = -20 };

// The root scheduler: cuts host blocks into engine sub-blocks and runs every
// object of the run list once per sub-block in sort order. Constructed and
// attached on the GUI thread while nothing runs; Process and the run-list
// operations run on the audio thread.
class VnAudioMaster final : public EventProcessor, public AudioMasterBase, public interThreadQueUser {
public:
    static constexpr int kMaxBlockSize = 8192;  // samples per engine sub-block at most

    explicit VnAudioMaster(EngineHost* host);
    ~VnAudioMaster() override;

    // Engine sub-block size from the host's block size (GUI thread).
    void SetBlockSize(int host_block_size);
    static int CalcBlockSize(int host_block_size) noexcept;
    int GetBlockSize() const noexcept { return block_size_; }

    // Opens the graph below the container and fills the run list (GUI thread).
    void AttachTopContainer(ug_container* top);

    // One host block of `frames` samples (audio thread).
    void Process(int frames) noexcept;
    void InsertInRunList(EventProcessor* p) noexcept override;
    void InsertInRunListFrom(EventProcessor* p, uint32_t time) noexcept override;
    void RemoveFromRunList(EventProcessor* p) noexcept;

    // Handles (GUI thread while building; lookups on the audio thread).
    void RegisterMsgTarget(dsp_msg_target* target, int32_t handle);
    void AssignHandle(dsp_msg_target* target);
    dsp_msg_target* FindMsgTarget(int32_t handle) const noexcept;

    // Host parameters, through the host's queue. Queue: any thread; false
    // when the queue is full or there is none. Apply: audio thread.
    bool QueueHostParameter(HostParameterEntry* p) noexcept;
    void ApplyHostParameters() noexcept;

    // Messages. ServiceQueues: audio thread; reads the GUI-to-audio queue and
    // pumps the writer side of the host's audio-to-GUI queue.
    void ServiceQueues() noexcept;
    void OnQueMessage(int32_t handle, int32_t id, my_input_stream& stream) override;
    // GUI thread: asks the module to act on a panel notification ("noti").
    void PostUiNotify(ug_base* module, int code, int value);
    // Audio side of "noti".
    void OnUiNotify(ug_base* module, my_input_stream& stream);
    // Audio thread: "mbox" to the application.
    void SendMessageBox(std::u16string_view text, int type);
    // The text in parts, written one after the other.
    void SendMessageBox(std::span<const std::u16string_view> parts, int type);
    interThreadQue& GuiToDspQueue() noexcept { return gui_to_dsp_; }
    // The automation ring.
    que_automation_to_dsp& AutomationQueue() noexcept { return automation_; }

    // Host time for modules, with the sample and musical positions moved to
    // the start of the current sub-block; null when the host gives none
    // (audio thread). Valid until the next call.
    const VstTimeInfo* GetTimeInfo(int32_t filter) noexcept;
    intptr_t CallHost(int32_t opcode, intptr_t index, intptr_t value, void* ptr, float opt);
    // Opens the file object under the resolved name; true on success (the
    // recorders' files; GUI thread or while the module opens).
    bool OpenFile(CFile& file, const CString& name, const CString& default_extension, unsigned open_flags);

    // The maker of the registered modules the engine asks for by type while
    // the graph is built (not owned; GUI thread, engine stopped).
    void SetModuleFactory(ModuleFactory* factory) noexcept { module_factory_ = factory; }
    ModuleFactory* GetModuleFactory() const noexcept { return module_factory_; }

    // The thread for the modules' file work, started on first use (GUI
    // thread, engine stopped). Shared: each module keeps it while it uses it.
    std::shared_ptr<FileWorker> GetFileWorker();
    // Gives the modules this worker instead (GUI thread, before any module
    // has asked for one).
    void SetFileWorker(std::shared_ptr<FileWorker> worker) { file_worker_ = std::move(worker); }

    void Halt() noexcept;
    bool IsHalted() const noexcept { return halted_.load(std::memory_order_relaxed) != 0; }

    void SetRunFlag(bool on) noexcept { run_flag_.store(on ? 1 : 0, std::memory_order_release); }
    bool GetRunFlag() const noexcept { return run_flag_.load(std::memory_order_acquire) != 0; }

    uint32_t Position() const noexcept { return position_; }
    uint32_t SubBlockStart() const noexcept override { return sub_block_start_; }
    EventPool* GetEventPool() noexcept override { return &events_; }
    uint32_t RunEnd() const noexcept { return run_end_; }
    uint32_t HostBlockStart() const noexcept { return host_block_start_; }
    float GetSampleRate() const noexcept { return sample_rate_; }
    EngineHost* GetHost() const noexcept { return host_; }
    EventProcessor* RunListHead() const noexcept { return run_head_; }
    int RunListLength() const noexcept;
    bool IsInRunList(const EventProcessor* p) const noexcept;

private:
    // Objects run side by side by one group routine at most.
    static constexpr int kMaxGroup = 64;
    // Runs `first` and the objects after it that share its sort order and
    // group routine and are due at the same samples, through that routine.
    void RunGroup(EventProcessor* first, int offset, int samples) noexcept;

    uint32_t position_ = 0;
    uint32_t sub_block_start_ = 0;
    uint32_t run_end_ = 0;
    uint32_t host_block_start_ = 0;
    std::atomic<uint8_t> halted_{0};
    std::atomic<uint8_t> run_flag_{0};

    HostParameterQueue* host_parameters_ = nullptr;  // the host's; not owned

    // Declared first of the engine's storage: the events of every object the
    // master runs come from it and go back to it.
    EventPool events_;
    interThreadQue gui_to_dsp_{kGuiToDspQueueBytes};
    que_automation_to_dsp automation_{nullptr};
    VstTimeInfo time_info_{};
    EventProcessor* run_head_ = nullptr;
    EngineHost* host_;                         // not owned
    ModuleFactory* module_factory_ = nullptr;  // not owned
    int block_size_ = 96;
    float sample_rate_ = 44100.0f;
    std::map<int32_t, dsp_msg_target*> handles_;
    int32_t next_handle_ = FIRST_ENGINE_ASSIGNED_HANDLE;
    EventProcessor* last_inserted_ = nullptr;
    std::shared_ptr<FileWorker> file_worker_;
};
