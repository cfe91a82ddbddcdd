#pragma once
// Base of a legacy-entry module (a library that exports only main). The
// module keeps its own sample clock and its own time-ordered event list:
// before each stretch of samples the engine hands it every event due in the
// stretch (DSP_ADD_EVENT), and the base splits the stretch at the events.
// There is no panel part. Audio thread, except construction, the pin list
// and DSP_OPEN/DSP_CLOSE, which run while the engine is stopped.
//
// A library exports its one module type with
//
//   VN_SDK_LEGACY_EXPORT(Module)
//
// which defines main; every call makes a new module (a voice copy is a
// further call), and no library-wide variable keeps any of them.
#include <cstdint>
#include <memory>
#include <type_traits>

#include "vn_sdk/ModuleInterface.h"
#include "vn_sdk/PinBase.h"

namespace vn::sdk::legacy {

class VNModule_base;

class VNPin : public PinBase<VNModule_base> {
public:
    // As the current generation's, without own storage for DT_INT pins.
    void Init(VNModule_base* module, int32_t pin_index, int32_t datatype, void* pin_variable);
    // A pin event: state, then the value word by datatype (DT_STRING: the
    // engine repoints the module's text from its handle), then the module
    // is told; a one-off change settles to ST_STOP afterwards.
    void LegacyUpdate(int32_t state, int32_t value);
};

class VNModule_base {
public:
    using ProcessMember = int32_t (VNModule_base::*)(int32_t buffer_offset, int32_t sample_frames);

    explicit VNModule_base(HostCallback callback);
    virtual ~VNModule_base();
    VNModule_base(const VNModule_base&) = delete;
    VNModule_base& operator=(const VNModule_base&) = delete;

    // The order differs from the current generation's, as published.
    virtual void OnPlugStateChange(VNPin* pin);
    virtual void LegacyProcess(int32_t buffer_offset, int32_t sample_frames);
    virtual intptr_t LegacyDispatcher(int32_t opcode, intptr_t index, intptr_t value, void* pointer, float opt);
    // Reads the clock and builds the pins; an override calls it first.
    virtual void LegacyOpen();
    virtual void Close();
    virtual void ReservedSlot6(int32_t) {}
    virtual void SetSampleRate(float rate);
    virtual void SetBlockSize(int32_t size);
    virtual float SampleRate();
    virtual int32_t BlockSize();
    virtual void HandleEvent(VNEvent* e);
    // Name, unique ID and about text of the module type (the engine asks
    // with DSP_GET_MODULE_PROPERTIES: the library has no properties export).
    virtual bool GetModuleProperties(ModuleInfoRecord* record);
    virtual bool GetPinProperties(int32_t index, VNPinProperties* properties);
    virtual bool GetName(char* buffer);
    virtual bool GetUniqueId(char* buffer);
    virtual void Resume();
    virtual void OnMidiData(int32_t time_stamp, int32_t msg, int16_t midi_input);

    intptr_t CallHost(int32_t opcode, intptr_t index = 0, intptr_t value = 0, void* pointer = nullptr,
                      float opt = 0.0f);
    // The module's own clock: read at open and resume, advanced by the
    // stretches it processes.
    int32_t SampleClock() const { return sample_clock_; }
    VNPin* GetPin(int32_t index);
    int32_t PinCount() const { return pin_count_; }
    bool QueryPinProperties(int32_t index, VNPinProperties* properties);
    // Inserted after every queued event whose time is not later: equal
    // times keep their arrival order.
    void QueueEvent(const VNEvent& event);
    bool HasEvents() const { return head_ != nullptr; }
    // Calls the member function void () of the module at that time.
    template <auto F>
    void RunAt(int32_t time_stamp)
    {
        using M = typename MemberClass<decltype(F)>::Class;
        static_assert(std::is_base_of_v<VNModule_base, M>);
        QueueEvent(VNEvent{time_stamp, MET_LEGACY_CALL, 0, 0, reinterpret_cast<intptr_t>(&CallThunk<M, F>)});
    }
    // The base calls the process function itself; nothing is sent.
    template <auto F>
    void SetSubProcess()
    {
        using M = typename MemberClass<decltype(F)>::Class;
        static_assert(std::is_base_of_v<VNModule_base, M>);
        process_ = static_cast<ProcessMember>(F);
    }
    // Leaves the run list when no event is queued here (HOST_SLEEP).
    void Sleep();

    LegacyEntryBlock* EntryBlock() { return &block_; }

protected:
    int32_t ProcessNothing(int32_t, int32_t) { return 0; }

    std::unique_ptr<VNPin[]> m_pins;

private:
    template <class T>
    struct MemberClass;
    template <class C, class R, class... A>
    struct MemberClass<R (C::*)(A...)> {
        using Class = C;
    };
    template <class M, auto F>
    static void CallThunk(VNModule_base* module)
    {
        (static_cast<M*>(module)->*F)();
    }
    struct EventNode {
        VNEvent event;
        EventNode* next = nullptr;
    };
    EventNode* TakeNode();
    void GiveBack(EventNode* node) noexcept;
    void RunProcess(int32_t buffer_offset, int32_t sample_frames);

    static intptr_t DispatcherThunk(void* block, int32_t opcode, intptr_t index, intptr_t value, void* pointer,
                                    float opt) noexcept;
    static int32_t ProcessThunk(void* block, int32_t buffer_offset, int32_t sample_frames) noexcept;

    HostCallback callback_;
    LegacyEntryBlock block_;
    int32_t pin_count_ = 0;
    int32_t sample_clock_ = 0;
    ProcessMember process_;
    // The event list and its cells: a pool made with the module, so that
    // queueing on the audio thread does not allocate while it lasts.
    std::unique_ptr<EventNode[]> pool_;
    EventNode* free_ = nullptr;
    EventNode* head_ = nullptr;
};

// main of a legacy library: a new module, or null when it cannot be made.
template <class M>
void* MakeLegacyModule(HostCallback callback) noexcept
{
    try {
        return (new M(callback))->EntryBlock();
    } catch (...) {
        return nullptr;
    }
}

}  // namespace vn::sdk::legacy

// A C++ function cannot be named main and answer a pointer: the entry has
// another name and the assembler name "main".
#define VN_SDK_LEGACY_EXPORT(ModuleClass)                                                     \
    VN_SDK_EXPORT void* vn_sdk_legacy_main(::vn::sdk::HostCallback callback) __asm__("main"); \
    VN_SDK_EXPORT void* vn_sdk_legacy_main(::vn::sdk::HostCallback callback)                  \
    {                                                                                         \
        return ::vn::sdk::legacy::MakeLegacyModule<ModuleClass>(callback);                    \
    }
