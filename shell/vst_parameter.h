#pragma once
// One host-visible parameter of the plug-in. A parameter changed on a thread
// other than the instance's GUI thread waits in the audio master's
// host-parameter ring and is applied at the start of the next host block.
#include <atomic>
#include <cstdint>

#include "engine/HostParameterEntry.h"
#include "platform/text/CString.h"

class HostParameterQueue;
class VnAudioMaster;
class VnVst;

class vst_parameter : public HostParameterEntry {
public:
    virtual ~vst_parameter() = default;
    virtual CString GetName() const = 0;
    virtual CString GetDisplay() const = 0;
    virtual CString GetLabel() const { return CString(); }
    // Any thread, without a lock.
    virtual float GetValue() const = 0;
    virtual bool CanBeAutomated() const = 0;
    virtual bool IsAutomationLocked() const { return false; }
    virtual bool IsPersistent() const = 0;
    void ApplyOnAudioThread() noexcept override = 0;
    virtual void Bind(VnVst* plugin, int32_t index) = 0;
    // GUI thread.
    virtual void SetFromHost(float value) = 0;
    // Any thread but the GUI thread. False when the queue was full.
    virtual bool QueueForAudioThread(float value, HostParameterQueue& queue) = 0;
    // GUI thread: the engine was built (master) or is about to go (null).
    virtual void BindEngine(VnAudioMaster* /*master*/) {}

protected:
    // Puts this entry in the queue unless it is there already, so later
    // changes before the queue is drained only update the stored value and
    // the latest one is applied. False when the queue was full.
    bool QueueOnce(HostParameterQueue& queue);
    // Audio thread, first thing in ApplyOnAudioThread: a change queued while
    // it runs is applied next block.
    void ClearQueued() noexcept { queued_.store(0); }

private:
    std::atomic<int32_t> queued_{0};
};
