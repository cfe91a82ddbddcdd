#pragma once

// What the host-parameter queue holds: a host parameter whose new value
// waits to be applied on the audio thread. Implemented by the plug-in's host
// parameters; not owned by the queue.
class HostParameterEntry {
public:
    virtual void ApplyOnAudioThread() noexcept = 0;

protected:
    ~HostParameterEntry() = default;
};
