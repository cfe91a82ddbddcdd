/*
 * Turns MIDI events into timed records on the audio thread and leaves writing them to a worker
 * thread. HandleEvent pushes each Record into ring_, and Drain pops it and hands it to writer_. A
 * write fault travels back through fault_text_ and fault_ and is reported at the next MIDI event.
 * Close stops the worker before it calls Drain itself, so the ring has one reader at a time.
 */
#include "modules/midi/ug_midi_recorder.h"

#include <unistd.h>

#include "engine/EngineHost.h"
#include "engine/SampleClock.h"
#include "engine/VnAudioMaster.h"
#include "platform/text/CString.h"
#include "platform/win/StoredPath.h"
#include "platform/win/Utf8.h"

namespace {

constexpr uint64_t kMsPerSecond = 1000;

}  // namespace

ug_midi_recorder::ug_midi_recorder()
{
    SetProcessFunction(&ug_base::TrySleep);
}

ug_midi_recorder::~ug_midi_recorder()
{
    // Drain uses members that are destroyed after this body, so the worker must stop here.
    worker_.Stop();
}

void ug_midi_recorder::Open()
{
    ug_base::Open();
    SetProcessFunction(&ug_base::TrySleep);
    title_ = GetModuleName();
    take_path_.clear();
    ring_.Reset();
    fault_.store(false);
    fault_reported_ = false;
    overflowed_.store(false);
    last_clock_ = sample_clock;
    elapsed_ = 0;
    rate_ = static_cast<uint32_t>(GetSampleRate());
    // HandleEvent divides by the rate.
    if (rate_ == 0) rate_ = 1;
    EngineHost* host = AudioMaster() ? AudioMaster()->GetHost() : nullptr;
    enabled_ = false;
    if (!host) return;  // no application to place the file
    const CString resolved = host->ResolveFilename(CString(file_name_), CString(u"mid"));
    const std::filesystem::path path = vn::win::ToOsPath(resolved.str());
    std::filesystem::path folder = path.parent_path();
    if (folder.empty()) folder = ".";
    // The file is made at the first message; a folder that takes no file is
    // reported now, as a file that cannot be made.
    enabled_ = !file_name_.empty() && ::access(folder.c_str(), W_OK | X_OK) == 0;
    if (!enabled_) {
        ShowMessage(u"File open error : " + resolved.str());
        if (AudioMaster()) AudioMaster()->Halt();
        return;
    }
    writer_ = std::make_unique<MidiTakeWriter>(path);
    worker_.Start([this] { Drain(); });
}

void ug_midi_recorder::Close()
{
    worker_.Stop();
    if (writer_) {
        // Writes what the worker had not yet taken from the ring when it stopped.
        Drain();
        const bool wrote = writer_->Finish();
        take_path_ = vn::win::Utf8ToUtf16(writer_->TakePath().string());
        if (!wrote && !fault_reported_) ShowMessage(writer_->Fault());
        if (overflowed_.load())
            ShowMessage(u"Some MIDI came faster than it could be written and is missing from " + take_path_);
        writer_.reset();
    }
    ug_base::Close();
}

std::u16string ug_midi_recorder::TakePath() const
{
    return take_path_;
}

void ug_midi_recorder::HandleEvent(VarnolaEvent* e) noexcept
{
    if (e->event_type != UET_EVENT_MIDI) {
        ug_base::HandleEvent(e);
        return;
    }
    if (fault_.load(std::memory_order_acquire)) ReportFault();
    const int count = e->parm2;
    const uint8_t* bytes = e->Data();
    // System exclusive (more than 4 bytes) and system messages are not kept.
    if (!enabled_ || count <= 0 || count > 4 || !bytes || bytes[0] >= 0xF0) return;
    // A stamp at or before last_clock_ adds nothing, so recorded times never run backwards.
    const int32_t step = ClockDistance(e->time_stamp, last_clock_);
    if (step > 0) {
        elapsed_ += static_cast<uint32_t>(step);
        last_clock_ = e->time_stamp;
    }
    Record r{};
    // Worked out from the total, not summed step by step, so rounding does not build up: 66150
    // samples at 44100 Hz are 1500 ms.
    r.ms = elapsed_ * kMsPerSecond / rate_;
    r.count = static_cast<uint8_t>(count < 3 ? count : 3);
    for (int i = 0; i < r.count; ++i) r.bytes[i] = bytes[i];
    // A record goes in whole or not at all, which Drain relies on. Close tells the user about the
    // loss.
    if (ring_.FreeSpace() < static_cast<int>(sizeof r)) {
        overflowed_.store(true, std::memory_order_relaxed);
        return;
    }
    ring_.Push(static_cast<int>(sizeof r), &r);
    ring_.Commit();
}

void ug_midi_recorder::Drain()
{
    while (ring_.ReadableBytes() >= static_cast<int>(sizeof(Record))) {
        Record r;
        ring_.Pop(static_cast<int>(sizeof r), &r);
        // After a failure the ring is still emptied, so that it does not fill up and count as an
        // overflow too.
        if (!writer_ || writer_->Failed()) continue;
        if (!writer_->Write(r.ms, r.bytes, r.count) && !fault_.load(std::memory_order_relaxed)) {
            // Written once, before the release store, so ReportFault can read it without a lock.
            fault_text_ = title_ + u" : " + writer_->Fault();
            fault_.store(true, std::memory_order_release);
        }
    }
}

void ug_midi_recorder::ReportFault() noexcept
{
    // fault_ stays raised for the rest of the run, so this flag keeps later events from reporting
    // it again.
    if (fault_reported_) return;
    fault_reported_ = true;
    if (VnAudioMaster* master = AudioMaster()) {
        master->SendMessageBox(fault_text_, 0);
        master->Halt();
    }
}
