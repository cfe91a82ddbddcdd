#pragma once
// Base of the processing part of a current-generation module (a library
// derives its own as Module). It owns the module's entry block, answers the
// engine's dispatcher, builds the pins from the pin list the module
// describes, hands events to the module in the engine's order and wraps the
// host calls a module needs. Audio thread, except construction, the pin
// list and DSP_OPEN/DSP_CLOSE, which run while the engine is stopped.
//
// Process functions are member functions int32_t (int32_t buffer_offset,
// int32_t sample_frames) of the module; the engine calls them as plain
// functions through a thunk made for each one:
//
//   SetSubProcess<&Module::ProcessRunning>();
//   RunAt<&Module::OnTimer>(SampleClock() + 100);
#include <cstdint>
#include <memory>
#include <type_traits>

#include "vn_sdk/ModuleInterface.h"
#include "vn_sdk/VNPin.h"

namespace vn::sdk {

namespace detail {
template <class T>
struct MemberOf;
template <class C, class R, class... A>
struct MemberOf<R (C::*)(A...)> {
    using Class = C;
};
}  // namespace detail

class VNModule_base {
public:
    using ProcessMember = int32_t (VNModule_base::*)(int32_t buffer_offset, int32_t sample_frames);

    // callback may be null: every host call then answers 0.
    VNModule_base(HostCallback callback, void* host_object);
    virtual ~VNModule_base();
    VNModule_base(const VNModule_base&) = delete;
    VNModule_base& operator=(const VNModule_base&) = delete;

    // Called when a pin's state or value changed.
    virtual void OnPlugStateChange(VNPin* pin);
    // Events arrive in time order, each at SampleClock().
    virtual void HandleEvent(VNEvent* e);
    virtual intptr_t Dispatcher(int32_t opcode, intptr_t index, intptr_t value, void* pointer, float opt);
    // Builds the pins (sample rate and block size are set by then). An
    // override calls it first, then chooses its process function.
    virtual void Open();
    virtual void Close();
    // Reserved slots keep the published order of the virtual operations.
    virtual void ReservedSlot6(int32_t, int32_t) {}
    virtual void SetSampleRate(float rate);
    virtual void SetBlockSize(int32_t size);
    virtual float SampleRate();
    virtual int32_t BlockSize();
    // The module's pin list; false past the last pin.
    virtual bool GetPinProperties(int32_t index, VNPinProperties* properties);
    virtual bool ReservedSlot12(void*) { return false; }
    virtual bool ReservedSlot13(void*) { return false; }
    virtual void Resume();
    virtual void ResumeVoice(int32_t reason);
    virtual void OnMidiData(int32_t time_stamp, int32_t msg, int16_t midi_input);
    virtual void OnGuiData(int32_t id, int32_t size, void* data);

    // The host callback with this module's block; 0 without a callback.
    intptr_t CallHost(int32_t opcode, intptr_t index = 0, intptr_t value = 0, void* pointer = nullptr,
                      float opt = 0.0f);
    int32_t SampleClock();
    // Null outside the pins made at open.
    VNPin* GetPin(int32_t index);
    int32_t PinCount() const { return pin_count_; }
    // Zeroes the record, then asks GetPinProperties.
    bool QueryPinProperties(int32_t index, VNPinProperties* properties);
    // An event the engine hands back through HandleEvent at that time.
    void AddEvent(int32_t time_stamp, int32_t event_type, int32_t int_parm1 = 0, int32_t int_parm2 = 0,
                  intptr_t ptr_parm1 = 0);
    // Leaves the engine's run list until the next event (HOST_SLEEP).
    void Sleep() { CallHost(HOST_SLEEP); }

    // Calls the member function void () of the module at that time.
    template <auto F>
    void RunAt(int32_t time_stamp)
    {
        using M = typename detail::MemberOf<decltype(F)>::Class;
        static_assert(std::is_base_of_v<VNModule_base, M>);
        AddEvent(time_stamp, MET_CALL, 0, 0, reinterpret_cast<intptr_t>(&CallThunk<M, F>));
    }
    // Makes F the process function the engine calls; the same function
    // again changes nothing and sends nothing.
    template <auto F>
    void SetSubProcess()
    {
        using M = typename detail::MemberOf<decltype(F)>::Class;
        static_assert(std::is_base_of_v<VNModule_base, M>);
        SetProcess(static_cast<ProcessMember>(F), &ProcessThunk<M, F>);
    }
    ProcessMember GetSubProcess() const { return process_; }

    ModuleEntryBlock* EntryBlock() { return &block_; }

protected:
    // The initial process function: computes nothing.
    int32_t ProcessNothing(int32_t, int32_t) { return 0; }

    std::unique_ptr<VNPin[]> m_pins;  // made at open; null before and without processing pins

private:
    void SetProcess(ProcessMember member, ProcessFunction thunk);

    template <class M, auto F>
    static int32_t ProcessThunk(void* object, int32_t buffer_offset, int32_t sample_frames) noexcept
    {
        try {
            return (static_cast<M*>(static_cast<VNModule_base*>(object))->*F)(buffer_offset, sample_frames);
        } catch (...) {
            return 0;  // nothing crosses into the engine
        }
    }
    template <class M, auto F>
    static void CallThunk(VNModule_base* module)
    {
        (static_cast<M*>(module)->*F)();
    }
    static intptr_t DispatcherThunk(void* block, int32_t opcode, intptr_t index, intptr_t value, void* pointer,
                                    float opt) noexcept;
    static int32_t EventThunk(void* object, VNEvent* event) noexcept;

    HostCallback callback_;
    ModuleEntryBlock block_;
    int32_t pin_count_ = 0;
    ProcessMember process_;
};

}  // namespace vn::sdk
