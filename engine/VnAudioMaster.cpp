/*
 * Cuts each host block into passes that end at engine sub-block boundaries and, in each pass,
 * walks a linked run list from the highest sort order down. An object's own sample clock, compared
 * with the start of the pass, decides whether it runs, starts late or has already run; insertion
 * and group runs set that clock to match. AttachTopContainer has to reset clocks and list before
 * the graph opens. The same object routes GUI messages to targets by handle and shifts the host's
 * time to the sub-block start.
 */
#include "engine/VnAudioMaster.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "engine/DenormalGuard.h"
#include "engine/EngineHost.h"
#include "engine/FileWorker.h"
#include "engine/HostParameterEntry.h"
#include "engine/HostParameterQueue.h"
#include "engine/SampleClock.h"
#include "engine/my_input_stream.h"
#include "engine/my_msg_que_output_stream.h"
#include "engine/ug_container.h"
#include "platform/mfc/CFile.h"
#include "platform/text/CString.h"

VnAudioMaster::VnAudioMaster(EngineHost* host) : EventProcessor(nullptr), host_(host)
{
    handle = ENGINE_HANDLE;
    handles_[ENGINE_HANDLE] = this;
    if (host_) sample_rate_ = host_->GetSampleRate();
    host_parameters_ = host ? host->GetHostParameterQueue() : nullptr;
    time_info_.tempo = 120.0;
}

VnAudioMaster::~VnAudioMaster()
{
    run_flag_.store(0, std::memory_order_release);
    handles_.clear();
}

// Looks for a divisor of n near 96, so that sub-blocks and host blocks end together. The first
// loop finds the smallest one of at least 96, the second a smaller one that lies closer to 96. For
// n = 441, 441 / 3 gives 147, t becomes 45 and 441 / 7 then gives 63; for 512 the result stays
// 128.
int VnAudioMaster::CalcBlockSize(int n) noexcept
{
    // A host block of 0 (or a negative size) would leave the block loop
    // without progress; the smallest sub-block is one sample.
    if (n < 1) return 1;
    if (n < 96) return n;
    const int q = n / 96;
    int size = n;
    for (int c = q; c >= 1; --c) {
        if (n % c == 0) {
            size = n / c;
            break;
        }
    }
    if (size > kMaxBlockSize) {
        // A huge host block without a divisor in range would give sample
        // blocks of that size for every audio output: take the bound (the
        // sub-blocks then straddle host blocks, which the block loop handles).
        return kMaxBlockSize;
    }
    // t mirrors size about 96 (147 gives 45), and d < limit keeps n / d above t. The floor of 30
    // keeps the divisor positive when size is 192 or more.
    int t = 192 - size;
    if (t <= 30) t = 30;
    const int limit = n / t;
    for (int d = q + 1; d < limit; ++d) {
        if (n % d == 0) {
            size = n / d;
            break;
        }
    }
    return size;
}

void VnAudioMaster::SetBlockSize(int host_block_size)
{
    block_size_ = CalcBlockSize(host_block_size);
}

void VnAudioMaster::AttachTopContainer(ug_container* top)
{
    // Cleared before Open, because objects joining the run list take their clock from position_
    // and run_end_.
    position_ = sub_block_start_ = run_end_ = host_block_start_ = 0;
    sample_clock = 0;
    halted_.store(0);
    run_flag_.store(0);
    run_head_ = nullptr;
    last_inserted_ = nullptr;
    audio_master = this;
    top->audio_master = this;
    top->Open();
}

void VnAudioMaster::Process(int frames) noexcept
{
    const DenormalGuard denormals;
    // Drained every block: entries queued while the run flag was clear must
    // not wait for a later change.
    ApplyHostParameters();

    host_block_start_ = position_;
    // The last call may have left a sub-block unfinished. With block size 96 and host blocks of
    // 64, the first call runs 64 samples; the second runs the missing 32 at offset 64, then begins
    // a new sub-block and runs 32 of it.
    uint32_t boundary = sub_block_start_ + static_cast<uint32_t>(block_size_);
    while (frames > 0) {
        uint32_t n;
        if (boundary == position_) {
            sub_block_start_ = position_;
            boundary = position_ + static_cast<uint32_t>(block_size_);
            n = static_cast<uint32_t>(block_size_);
        } else {
            n = boundary - position_;
        }
        n = std::min(n, static_cast<uint32_t>(frames));
        run_end_ = position_ + n;
        const int offset = static_cast<int>(position_ - sub_block_start_);
        for (EventProcessor* p = run_head_; p; p = p->run_next) {
            // With n = 64, a distance of 64 means done, and 16 means the object runs 48 samples
            // from offset + 16.
            const int32_t late = ClockDistance(p->sample_clock, position_);
            if (late >= static_cast<int32_t>(n)) continue;  // it ran in this pass with its group
            // An object that joined inside this pass starts at its own clock.
            if (late > 0)
                p->Process(offset + late, static_cast<int>(n) - late);
            else if (late == 0 && p->group_process && p->NoEventWithin(static_cast<int>(n)))
                RunGroup(p, offset, static_cast<int>(n));
            else
                p->Process(offset, static_cast<int>(n));
        }
        // Moves only after the walk, since objects inserted during it are timed by the start of
        // the pass.
        position_ += n;
        sample_clock = position_;
        frames -= static_cast<int>(n);
    }
}

// Calls the routine once for all members, then advances their clocks, which makes Process skip
// them when the walk reaches them. Process has already checked the first, so count is at least 1.
void VnAudioMaster::RunGroup(EventProcessor* first, int offset, int samples) noexcept
{
    // The members share the first one's sort order, so none feeds another;
    // the others of that sort order run after them, in their turn.
    std::array<EventProcessor*, kMaxGroup> members;
    int count = 0;
    for (EventProcessor* q = first; q && q->sort_order == first->sort_order && count < kMaxGroup; q = q->run_next) {
        if (q->group_process == first->group_process && q->sample_clock == position_ && q->NoEventWithin(samples))
            members[static_cast<size_t>(count++)] = q;
    }
    first->group_process(members.data(), count, offset, samples);
    for (int i = 0; i < count; ++i) members[static_cast<size_t>(i)]->sample_clock += static_cast<uint32_t>(samples);
}

// Keeps descending sort order, placing p behind its equals: a 5 put into 9, 5, 2 lands before the
// 2. p must not be listed already, since its links are overwritten unchecked.
void VnAudioMaster::InsertInRunList(EventProcessor* p) noexcept
{
    EventProcessor* prev = nullptr;
    EventProcessor* cur = run_head_;
    if (last_inserted_ && last_inserted_->sort_order >= p->sort_order) {
        prev = last_inserted_;
        cur = last_inserted_->run_next;
    }
    while (cur && cur->sort_order >= p->sort_order) {
        prev = cur;
        cur = cur->run_next;
    }
    p->run_prev = prev;
    p->run_next = cur;
    if (prev)
        prev->run_next = p;
    else
        run_head_ = p;
    if (cur) cur->run_prev = p;
    last_inserted_ = p;
    // A predecessor short of run_end_ means the walk has yet to reach p, which then starts with
    // this pass. Otherwise, or at the head, p waits for the next pass. Between passes both values
    // are equal.
    if (prev && prev->sample_clock != run_end_)
        p->SetClock(position_);
    else
        p->SetClock(run_end_);
}

void VnAudioMaster::InsertInRunListFrom(EventProcessor* p, uint32_t time) noexcept
{
    InsertInRunList(p);
    // Only an object that runs in this pass can start late in it.
    if (p->sample_clock == position_ && ClockBefore(position_, time) && ClockBefore(time, run_end_)) p->SetClock(time);
}

void VnAudioMaster::RemoveFromRunList(EventProcessor* p) noexcept
{
    // It may be p itself, and a later search must not start from an object outside the list.
    last_inserted_ = nullptr;
    if (p == run_head_) {
        run_head_ = p->run_next;
        if (run_head_) run_head_->run_prev = nullptr;
    } else if (p->run_prev) {
        p->run_prev->run_next = p->run_next;
        if (p->run_next) p->run_next->run_prev = p->run_prev;
    } else {
        return;
    }
    // run_next stays, so the walk in Process can step on from an object removed while it runs.
    p->run_prev = nullptr;
}

int VnAudioMaster::RunListLength() const noexcept
{
    int n = 0;
    for (EventProcessor* p = run_head_; p; p = p->run_next) ++n;
    return n;
}

bool VnAudioMaster::IsInRunList(const EventProcessor* q) const noexcept
{
    for (EventProcessor* p = run_head_; p; p = p->run_next)
        if (p == q) return true;
    return false;
}

void VnAudioMaster::RegisterMsgTarget(dsp_msg_target* target, int32_t h)
{
    handles_.emplace(h, target);
    target->handle = h;
}

void VnAudioMaster::AssignHandle(dsp_msg_target* target)
{
    // Counts down from -20: the first target gets -20, the next -21, which keeps clear of
    // ENGINE_HANDLE at -4.
    const int32_t h = next_handle_--;
    handles_.emplace(h, target);
    target->handle = h;
}

dsp_msg_target* VnAudioMaster::FindMsgTarget(int32_t h) const noexcept
{
    auto it = handles_.find(h);
    return it == handles_.end() ? nullptr : it->second;
}

bool VnAudioMaster::QueueHostParameter(HostParameterEntry* p) noexcept
{
    return host_parameters_ && host_parameters_->Push(p);
}

void VnAudioMaster::ApplyHostParameters() noexcept
{
    if (host_parameters_) host_parameters_->Drain();
}

void VnAudioMaster::Halt() noexcept
{
    halted_.store(1, std::memory_order_relaxed);
}

void VnAudioMaster::ServiceQueues() noexcept
{
    gui_to_dsp_.DispatchMessages(*this);
    if (host_) host_->GetDspToGuiQueue().Pump();
}

void VnAudioMaster::OnQueMessage(int32_t h, int32_t id, my_input_stream& stream)
{
    if (dsp_msg_target* target = FindMsgTarget(h)) target->ReceiveMessage(id, stream);
}

void VnAudioMaster::PostUiNotify(ug_base* module, int code, int value)
{
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
    my_msg_que_output_stream s(gui_to_dsp_, module->handle, "noti");
    // Payload size in bytes: five 4-byte words follow, in the order in which OnUiNotify reads
    // them.
    s << int32_t{20};
    s << static_cast<uint32_t>(ms.count()) << uint32_t{0};
    // The 32-bit module word is not read by the receiver, which is the module.
    s << static_cast<uint32_t>(reinterpret_cast<uintptr_t>(module));
    s << int32_t{code} << int32_t{value};
    s.Send();
}

void VnAudioMaster::OnUiNotify(ug_base* module, my_input_stream& stream)
{
    uint32_t sent = 0, ignored = 0, pointer_word = 0;
    int32_t code = 0, value = 0;
    stream >> sent >> ignored >> pointer_word >> code >> value;
    // A short message is dropped whole, before a half-read value is used.
    if (stream.Failed()) return;
    // With the run flag clear the module is called at once; otherwise the event is timed at the
    // end of the current pass, so it does not fall behind the samples handed out.
    if (!GetRunFlag())
        module->HandleUiNotify(code, value);
    else
        module->AddEvent(module->NewEvent(run_end_, UET_UI_NOTIFY, code, value));
}

void VnAudioMaster::SendMessageBox(std::u16string_view text, int type)
{
    SendMessageBox(std::span(&text, 1), type);
}

void VnAudioMaster::SendMessageBox(std::span<const std::u16string_view> parts, int type)
{
    if (!host_) return;
    size_t length = 0;
    for (std::u16string_view part : parts) length += part.size();
    my_msg_que_output_stream s(host_->GetDspToGuiQueue(), ENGINE_HANDLE, "mbox");
    // Bytes that follow: 4 for the length, 4 for the type and 2 for each UTF-16 unit, so a text of
    // 3 units gives 14.
    s << static_cast<int32_t>(8 + 2 * length);
    s << static_cast<int32_t>(length);
    for (std::u16string_view part : parts)
        if (!part.empty()) s.Write(part.data(), static_cast<int>(part.size() * 2));
    s << int32_t{type};
    s.Send();
}

const VstTimeInfo* VnAudioMaster::GetTimeInfo(int32_t filter) noexcept
{
    if (!host_) return nullptr;
    const VstTimeInfo* t = host_->GetHostTimeInfo(filter | kVstPpqPosValid | kVstBarsValid);
    if (!t) return nullptr;
    // The shifts below go into a copy, so repeated calls do not add them up in the host's
    // structure.
    std::memcpy(&time_info_, t, sizeof time_info_);
    // Negative when the current sub-block began in an earlier host block; the
    // signed distance survives the wrap of the sample clock.
    const double offset = ClockDistance(sub_block_start_, host_block_start_);
    time_info_.samplePos += offset;
    if (filter & kVstPpqPosValid) {
        // Clock ticks (1/24 quarter note) per sample; a host tempo or rate of
        // 0 (or not a number) gives no tick length and leaves the clock alone.
        const double k = time_info_.tempo * 24.0 / (static_cast<double>(sample_rate_) * 60.0);
        if ((time_info_.flags & kVstTransportPlaying) && std::isfinite(k) && k > 0.0 &&
            std::isfinite(time_info_.ppqPos)) {
            const double p = time_info_.ppqPos * 24.0 + offset * k;
            time_info_.ppqPos = p / 24.0;
            if (filter & kVstBarsValid) time_info_.barStartPos = std::floor(time_info_.ppqPos);
            // Zero or negative, as it points back to the last tick: (24 - 24.096) / 0.001 gives
            // about -96.
            const double to_clock = std::trunc((std::floor(p) - p) / k);
            // A tiny k can push the quotient out of the int32 range, where the conversion would be
            // undefined.
            time_info_.samplesToNextClock = std::fabs(to_clock) < 2147483647.0 ? static_cast<int32_t>(to_clock) : 0;
        }
        time_info_.flags |= kVstPpqPosValid;
    }
    return &time_info_;
}

intptr_t VnAudioMaster::CallHost(int32_t opcode, intptr_t index, intptr_t value, void* ptr, float opt)
{
    return host_ ? host_->CallHost(opcode, index, value, ptr, opt) : 0;
}

std::shared_ptr<FileWorker> VnAudioMaster::GetFileWorker()
{
    // The check takes no lock, so calls must come from one thread at a time.
    if (!file_worker_) file_worker_ = std::make_shared<FileWorker>();
    return file_worker_;
}

bool VnAudioMaster::OpenFile(CFile& file, const CString& name, const CString& default_extension, unsigned open_flags)
{
    if (!host_) return false;
    return file.Open(host_->ResolveFilename(name, default_extension), open_flags);
}
