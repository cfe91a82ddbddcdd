#pragma once
#include <cstdint>

class EventPool;
class EventProcessor;

// What an EventProcessor needs of the audio master that schedules it. The
// audio master implements it; tests implement it with a small stand-in.
class AudioMasterBase {
public:
    // Audio thread (GUI thread while the engine is built and not running).
    // Links the object into the run list and sets its sample clock.
    virtual void InsertInRunList(EventProcessor* object) = 0;
    // The same for an object that starts at `time` inside the current run
    // (a voice starting at its note): it processes from there, wherever the
    // host's block began.
    virtual void InsertInRunListFrom(EventProcessor* object, uint32_t /*time*/) { InsertInRunList(object); }

    // Absolute sample clock at which the current engine sub-block began.
    virtual uint32_t SubBlockStart() const noexcept = 0;

    // The storage of the events its objects post; null: the heap.
    virtual EventPool* GetEventPool() noexcept { return nullptr; }

protected:
    ~AudioMasterBase() = default;
};
