#pragma once

class VnAudioMaster;

// What the audio master's host-parameter ring holds: a host parameter whose
// new value waits to be applied on the audio thread. Implemented by the
// plug-in's host parameters; not owned by the ring.
class HostParameterEntry {
public:
    virtual void ApplyOnAudioThread(VnAudioMaster& master) noexcept = 0;

protected:
    ~HostParameterEntry() = default;
};
