/*
 * Plays a parsed MIDI file by scheduling its own wake-ups on the sample clock. A file name goes
 * from the pin through RequestLoad to LoaderWork on the loader thread and comes back as an image
 * through OnLoadPoll to TakeUp; load_state_ decides which thread may touch the request and result
 * fields. TakeUp rewinds the tracks and starts OnWake, which sends what is due and schedules
 * itself for the next clock or event. Replaced images go back through retired_, so that the loader
 * frees them.
 */
#include "modules/midi/ug_midi_player.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

#include "engine/EngineHost.h"
#include "engine/VnAudioMaster.h"
#include "engine/interThreadQue.h"

namespace {

// Greater than any real position, so std::min prefers whatever is really due.
constexpr uint64_t kNever = std::numeric_limits<uint64_t>::max();
constexpr uint32_t kMidiClock = 0xF8;
constexpr uint32_t kMidiStart = 0xFA;
constexpr uint32_t kMidiStop = 0xFC;
constexpr uint8_t kSysexStart = 0xF0;
constexpr uint32_t kMicrosecondsPerMinute = 60000000;
constexpr int kMidiChannels = 16;
constexpr double kSecondsPerMinute = 60.0;
// The Tempo pin carries volts / 10, and 10 V is 100 bpm.
constexpr double kBpmPerUnit = 100.0;
constexpr double kPinBpmSteps = 1000.0;
// A change of the Tempo input counts only after the first few samples.
constexpr uint32_t kTempoPinSettle = 10;

}  // namespace

ug_midi_player::ug_midi_player()
{
    SetProcessFunction(&ug_base::TrySleep);
}

ug_midi_player::~ug_midi_player()
{
    // LoaderWork uses loaded_ and retired_, so the loader stops before they are deleted here.
    loader_.Stop();
    delete loaded_;
    for (auto& slot : retired_) delete slot.exchange(nullptr);
}

void ug_midi_player::Open()
{
    ug_base::Open();
    SetProcessFunction(&ug_base::TrySleep);
    image_.reset();
    track_count_ = 0;
    // Left true, scheduled_ would keep TakeUp from starting OnWake, and polling_ would keep
    // RequestLoad from scheduling a poll. The relaxed store below is enough because the loader
    // starts only at the end of Open.
    scheduled_ = polling_ = load_pending_ = false;
    load_state_.store(LOAD_IDLE, std::memory_order_relaxed);
    title_ = GetModuleName();
    host_ = AudioMaster() ? AudioMaster()->GetHost() : nullptr;
    // The file named now is read here, while the engine is stopped; the
    // name's first arrival on the audio thread takes it up.
    preloaded_ = LoadMidiFileImage(host_, file_name_, title_);
    // Seeded with the messages of the preloaded file, so that LoaderWork drops them if the same
    // complaint comes up again.
    last_reported_.clear();
    if (preloaded_)
        for (const std::u16string& m : preloaded_->messages) last_reported_ += m;
    loader_.Start([this] { LoaderWork(); });
}

void ug_midi_player::Close()
{
    loader_.Stop();
    delete loaded_;
    // Cleared because the destructor deletes loaded_ too. image_ stays until the next Open or the
    // destructor.
    loaded_ = nullptr;
    for (auto& slot : retired_) delete slot.exchange(nullptr);
    stranded_.reset();
    preloaded_.reset();
    ug_base::Close();
}

void ug_midi_player::OnPlugStateChange(uint32_t /*time*/, Connector* from, int /*state*/) noexcept
{
    if (!from || !from->to) return;
    switch (from->to->index) {
    case PN_TEMPO:
        // An early change can be passed over because TakeUp reads the pin itself when playback
        // starts.
        if (sample_clock > kTempoPinSettle) SetTempoFromPin();
        return;
    case PN_FILE_NAME:
        // The name may have changed since Open, so the preloaded image is used only if it still
        // matches. The move empties preloaded_, so the same name arriving again goes to the
        // loader.
        if (preloaded_ && preloaded_->name == file_name_) {
            TakeUp(std::move(preloaded_));
            return;
        }
        if (preloaded_) Retire(std::move(preloaded_));
        RequestLoad();
        return;
    default:
        return;
    }
}

// ---------------------------------------------------------------- loading

void ug_midi_player::RequestLoad() noexcept
{
    // The audio thread may write the request fields only in LOAD_IDLE. While the loader is busy
    // only a flag is set; OnLoadPoll calls here again later, and as file_name_ is read then,
    // several names given meanwhile come down to the last one.
    if (load_state_.load(std::memory_order_acquire) != LOAD_IDLE) {
        load_pending_ = true;
    } else {
        // The fixed array spares the audio thread an allocation; a name beyond kMaxNameChars is
        // cut.
        request_length_ = std::min(file_name_.size(), request_name_.size());
        std::copy_n(file_name_.data(), request_length_, request_name_.data());
        load_pending_ = false;
        // The release store publishes the name and its length to the acquire load in LoaderWork,
        // so it must come after both.
        load_state_.store(LOAD_REQUESTED, std::memory_order_release);
    }
    if (!polling_) {
        polling_ = true;
        ScheduleCall(sample_clock + kLoadPollSamples, &PollThunk);
    }
}

void ug_midi_player::OnLoadPoll() noexcept
{
    polling_ = false;
    // If name B arrives while A is being read, this poll finds A done, retires it unplayed and
    // requests B.
    if (load_state_.load(std::memory_order_acquire) == LOAD_DONE) {
        std::unique_ptr<MidiFileImage> image(loaded_);
        // Ownership is taken and the pointer cleared before the state returns to idle, since from
        // then on a new request can make the loader write loaded_.
        loaded_ = nullptr;
        load_state_.store(LOAD_IDLE, std::memory_order_release);
        if (load_pending_)
            Retire(std::move(image));  // a newer name has come: read that instead
        else
            TakeUp(std::move(image));
    }
    if (load_pending_ && load_state_.load(std::memory_order_acquire) == LOAD_IDLE) RequestLoad();
    // RequestLoad may just have scheduled a poll, hence the second look at polling_: one poll at a
    // time is enough.
    if (!polling_ && load_state_.load(std::memory_order_acquire) != LOAD_IDLE) {
        polling_ = true;
        ScheduleCall(sample_clock + kLoadPollSamples, &PollThunk);
    }
}

void ug_midi_player::LoaderWork()
{
    // Runs on each turn of the worker, with or without a request, so retired images free their
    // slots soon.
    for (auto& slot : retired_) delete slot.exchange(nullptr, std::memory_order_acq_rel);
    if (load_state_.load(std::memory_order_acquire) != LOAD_REQUESTED) return;
    std::unique_ptr<MidiFileImage> image;
    try {
        const std::u16string name(request_name_.data(), request_length_);
        image = LoadMidiFileImage(host_, name, title_);
        if (!image) image = std::make_unique<MidiFileImage>();
        // The same complaint about the same file is not repeated.
        std::u16string said;
        for (const std::u16string& m : image->messages) said += m;
        // Only the messages are dropped; image->halt stays as read. A file without messages
        // empties last_reported_, so an old complaint can be given again after a good file.
        if (said == last_reported_)
            image->messages.clear();
        else
            last_reported_ = said;
    } catch (const std::exception&) {
        // Out of memory: an empty image plays nothing.
    }
    // Null after an exception, which TakeUp accepts. LOAD_DONE is set even then; otherwise the
    // request would be tried again on each turn.
    loaded_ = image.release();
    load_state_.store(LOAD_DONE, std::memory_order_release);
}

void ug_midi_player::Retire(std::unique_ptr<MidiFileImage> image) noexcept
{
    if (!image) return;
    for (auto& slot : retired_) {
        MidiFileImage* expected = nullptr;
        // The exchange succeeds only on an empty slot, so an image still waiting there is not
        // overwritten. After it the slot owns the image, and the unique_ptr must let go.
        if (slot.compare_exchange_strong(expected, image.get(), std::memory_order_acq_rel)) {
            (void)image.release();
            return;
        }
    }
    // Both slots still wait for the loader: keep it until the engine closes.
    if (!stranded_) stranded_ = std::move(image);
}

void ug_midi_player::Report(const MidiFileImage& image) noexcept
{
    VnAudioMaster* master = AudioMaster();
    if (!master) return;
    EngineHost* host = master->GetHost();
    for (const std::u16string& text : image.messages) {
        // Never into the queue's heap-grown overflow from the audio thread.
        if (host) {
            interThreadQue& q = host->GetDspToGuiQueue();
            const int bytes = interThreadQue::kHeaderBytes + 8 + 2 * static_cast<int>(text.size());
            // A message that would not leave the required free space in the ring is dropped, not
            // delayed; a shorter one after it may still go out.
            if (!q.InFifoMode() || q.RingFreeSpace() < bytes + interThreadQue::kClientMinFreeBytes) continue;
        }
        master->SendMessageBox(text, 0);
    }
    if (image.halt) master->Halt();
}

void ug_midi_player::TakeUp(std::unique_ptr<MidiFileImage> image) noexcept
{
    // Sent first, so that notes held by the old file end before its image goes.
    SendAllNotesOff();
    if (image) Report(*image);
    Retire(std::move(image_));
    image_ = std::move(image);
    // The readers in tracks_ still point into the old image's bytes; a count of 0 keeps OnWake
    // from using them if the new file is not playable.
    track_count_ = 0;
    if (!image_ || !image_->playable) return;
    Rewind();
    // A new file starts at the pin's tempo, whereas a loop calls Rewind alone and keeps the tempo
    // in use.
    SetTempoFromPin();
    // A wake already scheduled will play from tick 0 when it comes; a second one would start a
    // parallel chain of wakes.
    if (!scheduled_) OnWake();
    midi_out_.SendShortMsg(sample_clock, kMidiStart);
}

// ---------------------------------------------------------------- playback

void ug_midi_player::SendAllNotesOff() noexcept
{
    for (int c = 0; c < kMidiChannels; ++c)
        midi_out_.SendShortMsg(sample_clock, static_cast<uint32_t>(0xB0 + c) | uint32_t{CC_ALL_NOTES_OFF} << 8);
}

void ug_midi_player::Rewind() noexcept
{
    track_count_ = 0;
    // With all three at 0, the next OnWake finds both a clock and the events of tick 0 due.
    current_ = next_clock_ = next_event_ = 0;
    fraction_ = 0.0;
    if (!image_ || !image_->playable) return;
    const uint8_t* bytes = image_->bytes.data();
    track_count_ = std::min(image_->layout.tracks.size(), tracks_.size());
    for (size_t t = 0; t < track_count_; ++t) {
        const smf::TrackSpan& span = image_->layout.tracks[t];
        Track& track = tracks_[t];
        track.reader = smf::TrackReader(bytes + span.begin, bytes + span.end);
        track.next_tick = 0;
        uint32_t delta = 0;
        // The first delta time is read ahead, as next_tick must always name the event the reader
        // stands at. An empty or unreadable track is done at once.
        track.done = track.reader.AtEnd() || track.reader.ReadDelta(delta) != smf::Problem::kNone;
        track.next_tick = delta;
    }
    // The tempo stays, but the step sizes must be worked out for this file's division.
    SetTempo(bpm_);
}

void ug_midi_player::SetTempoFromPin() noexcept
{
    const int at = GetBlockPosition();
    // Outside the block there is no sample to read, and the tempo stays as it was.
    if (!tempo_in_ || at < 0 || at >= GetBlockSize()) return;
    // To a thousandth of a bpm: a float input gives 119.999995 bpm for 12 V,
    // and a tempo that far off would move every event by a sample in time.
    SetTempo(std::nearbyint(static_cast<double>(tempo_in_[at]) * kBpmPerUnit * kPinBpmSteps) / kPinBpmSteps);
}

// Clamps the tempo and derives the tick length and clock spacing from it. bpm_ is kept even
// without a file, for the next Rewind. A wait already scheduled keeps its length; the new values
// count from the next wait.
void ug_midi_player::SetTempo(double bpm) noexcept
{
    if (!(bpm >= kMinBpm)) bpm = kMinBpm;  // also not a number
    if (bpm > kMaxBpm) bpm = kMaxBpm;
    bpm_ = bpm;
    if (!image_ || !image_->playable) return;
    const smf::Division& division = image_->layout.division;
    const double rate = GetSampleRate();
    if (division.IsSmpte()) {
        // Ticks are time itself; only the clock follows the tempo.
        const double per_second = division.TicksPerSecond();
        samples_per_tick_ = rate / per_second;
        // This is ticks per quarter note; the 24 fine units per tick and 24 clocks per quarter
        // cancel out. At 1000 ticks a second and 120 bpm a clock comes every 500 fine units.
        const double step = std::nearbyint(per_second * kSecondsPerMinute / bpm);
        clock_step_ = step < 1.0 ? 1 : static_cast<uint64_t>(step);
    } else {
        const int per_quarter = division.TicksPerQuarter();
        // With 96 ticks a quarter, 120 bpm and 48000 Hz there are 192 ticks a second, so 250
        // samples a tick. The clock step is then 96 fine units, or 4 ticks.
        samples_per_tick_ = rate / (per_quarter * bpm / kSecondsPerMinute);
        clock_step_ = static_cast<uint64_t>(per_quarter) * kFinePerTick / kClocksPerQuarter;
    }
}

void ug_midi_player::PlayEvent(const smf::Event& e) noexcept
{
    switch (e.kind) {
    case smf::Event::kChannel:
    case smf::Event::kSystem:
        // The status goes in the lowest byte: 90 3C 64 is sent as 0x643C90.
        midi_out_.SendShortMsg(
            sample_clock, e.status | static_cast<uint32_t>(e.data[0]) << 8 | static_cast<uint32_t>(e.data[1]) << 16);
        return;
    case smf::Event::kSysexData:
    case smf::Event::kEscapeData:
        // Both go out as a system-exclusive message: 0xF0 and the stored bytes.
        midi_out_.Send(sample_clock, &kSysexStart, 1, e.payload, static_cast<int>(e.payload_size));
        return;
    case smf::Event::kMetaData:
        if (e.meta_type == smf::kMetaTempo && e.payload_size >= 3 && !ignore_tempo_) {
            // High byte first: 07 A1 20 is 500000 microseconds a quarter note, which gives 120
            // bpm.
            const uint32_t t =
                static_cast<uint32_t>(e.payload[0]) << 16 | static_cast<uint32_t>(e.payload[1]) << 8 | e.payload[2];
            // A tempo of 0 microseconds a quarter note has no meaning.
            if (t > 0) SetTempo(static_cast<double>(kMicrosecondsPerMinute / t));
        }
        return;
    }
}

void ug_midi_player::OnWake() noexcept
{
    scheduled_ = false;
    // current_ was set to this wake's position when it was scheduled, so testing for equality is
    // exact. The clock goes out before events at the same position.
    if (next_clock_ == current_) {
        midi_out_.SendShortMsg(sample_clock, kMidiClock);
        next_clock_ += clock_step_;
    }
    if (next_event_ == current_) {
        next_event_ = kNever;
        for (size_t t = 0; t < track_count_; ++t) {
            Track& track = tracks_[t];
            // Plays each event due by now, including those with a delta of 0. An unreadable event
            // ends its own track only; the others play on.
            while (!track.done && track.next_tick * kFinePerTick <= current_) {
                smf::Event e;
                if (track.reader.ReadEvent(e) != smf::Problem::kNone) {
                    track.done = true;
                    break;
                }
                PlayEvent(e);
                uint32_t delta = 0;
                if (track.reader.AtEnd() || track.reader.ReadDelta(delta) != smf::Problem::kNone) {
                    track.done = true;
                    break;
                }
                track.next_tick += delta;
            }
            if (!track.done) next_event_ = std::min(next_event_, track.next_tick * kFinePerTick);
        }
        // Each track is done. Without a loop nothing more is scheduled, and scheduled_ stays false
        // so that the next TakeUp can start again.
        if (next_event_ == kNever) {
            // A sequence of no length would restart at this sample for ever.
            const bool can_loop = loop_mode_ && track_count_ > 0 && image_ && image_->last_tick > 0;
            if (!can_loop) {
                midi_out_.SendShortMsg(sample_clock, kMidiStop);
                return;
            }
            // All positions are 0 again, so the wait below is 0 and tick 0 plays at this same
            // sample.
            Rewind();
        }
    }
    const uint64_t next = std::min(next_clock_, next_event_);
    if (next == kNever || clock_step_ == 0) return;  // nothing can come
    // The part of a sample cut off is carried into the next wait so that rounding does not add up:
    // waits of 100.4 samples come out as 100, 100 and 101.
    const double u = static_cast<double>(next - current_) / kFinePerTick * samples_per_tick_ + fraction_;
    double whole = std::floor(u);
    // Written to catch NaN as well; with the cap below it keeps the cast to uint32_t in range.
    if (!(whole >= 0.0)) whole = 0.0;
    if (whole > kMaxWait) whole = kMaxWait;
    fraction_ = std::isfinite(u) ? u - std::floor(u) : 0.0;
    ScheduleCall(sample_clock + static_cast<uint32_t>(whole), &WakeThunk);
    scheduled_ = true;
    current_ = next;
}
