#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/lock_free_fifo.h"
#include "engine/ug_module.h"
#include "modules/midi/BackgroundWorker.h"
#include "modules/midi/MidiTakeWriter.h"
#include "registry/ModuleTypeRecord.h"

// "MIDI Recorder": writes the short channel messages reaching its input to a
// Standard MIDI File, one take per engine run, times in milliseconds since
// the engine started (see MidiTakeWriter for the file). System messages
// (clock, start, stop, system exclusive) are not recorded.
//
// The audio thread only time-stamps each message into a lock-free ring; a
// writer thread of the module appends them to the file, and the GUI thread
// finishes the file when the engine stops. A run that records nothing leaves
// no file; an earlier take is never overwritten.
class ug_midi_recorder : public ug_module<ug_midi_recorder> {
public:
    enum Pin { PN_FILE_NAME, PN_MIDI_IN, PN_CHANNEL, PN_COUNT };
    static constexpr const char* kClassName = "ug_midi_recorder";
    static constexpr auto Pins()
    {
        using M = ug_midi_recorder;
        return std::array{
            ModulePin<M>{PN_FILE_NAME,
                         {.name = u"File Name",
                          .datatype = DT_TEXT,
                          .default_text = u"varnol",
                          .enum_list = u"mid",
                          .flags = IO_FILENAME,
                          .notes = u"A MIDI (*.mid) file."},
                         &M::file_name_},
            MidiIn<M>(PN_MIDI_IN, &M::midi_in_),
            ChannelIn<M>(PN_CHANNEL, &M::channel_),
        };
    }
    static constexpr ModuleTypeRecord kType{u"MIDI Recorder", NAME_MIDI_RECORDER, GROUP_HIDDEN, MI_STRUCTURE_VIEW,
                                            &CreateInstance};
    // Messages the ring holds between two turns of the writer.
    static constexpr int kRingMessages = 32768;

    ug_midi_recorder();
    ~ug_midi_recorder() override;

    // The file name is read here, once; a new name counts from the next run.
    void Open() override;
    void Close() override;
    void HandleEvent(VarnolaEvent* e) noexcept override;

    // The file of the finished take; empty when the run recorded nothing
    // (GUI thread, after Close).
    std::u16string TakePath() const;

private:
    struct Record {
        uint64_t ms;
        uint8_t bytes[3];
        uint8_t count;
        uint8_t pad[4];
    };

    void Drain();
    void ReportFault() noexcept;

    std::u16string file_name_ = u"varnol";
    uint8_t midi_in_ = 0;
    int16_t channel_ = -1;  // stored; records every channel

    lock_free_fifo ring_{static_cast<int>(sizeof(Record)) * kRingMessages + 1};
    std::unique_ptr<MidiTakeWriter> writer_;  // writer thread while running; GUI thread at open and close
    std::u16string take_path_;                // of the finished take
    BackgroundWorker worker_{std::chrono::milliseconds(20)};
    std::u16string title_;
    std::u16string fault_text_;            // "title : fault", set before fault_ is raised
    std::atomic<bool> fault_{false};       // the writer failed
    bool fault_reported_ = false;          // audio thread
    std::atomic<bool> overflowed_{false};  // the ring was full: messages lost
    bool enabled_ = false;
    // Sample time since the engine started, past the 32-bit clock's wrap.
    uint32_t last_clock_ = 0;
    uint64_t elapsed_ = 0;
    uint32_t rate_ = 44100;
};

static_assert(PinTableIsValid(ug_midi_recorder::Pins(), ug_midi_recorder::PN_COUNT));
