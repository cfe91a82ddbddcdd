/*
 * Keeps a grid of steps for each pattern, edits it, and turns one pattern into a bar of timed MIDI
 * messages. Edits store single atomic fields and BuildMidiPattern loads them one by one, so the
 * two share the grid without a lock. Pattern lengths and the current pattern number come from the
 * base class, which the overrides call alongside their own step work. Serialize uses a layout that
 * depends on the project version.
 */
#include "controls/CStepSeq2.h"

#include <algorithm>

#include "document/ProjectFileVersion.h"
#include "modules/midi/MidiBar.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CException.h"

IMPLEMENT_SERIAL(CStepSeq2, CPattSeq, 1)

namespace {

constexpr uint32_t kNoteOn = 0x90;
constexpr uint32_t kNoteOff = 0x80;
constexpr uint32_t kControlChange = 0xB0;
// A note lasts five of its step's six clocks.
constexpr int32_t kNoteClocks = 5;
// A tied note at the end of the pattern stops one clock after the last step.
constexpr int32_t kTailClocks = 7;

// Data bytes are masked to seven bits so that a large or negative value cannot spill into its
// neighbour. Pack(kNoteOn, 48, 100) gives 0x643090: the status in the low byte, then 0x30, then
// 0x64.
constexpr uint32_t Pack(uint32_t status, int32_t d1, int32_t d2) noexcept
{
    return status | static_cast<uint32_t>(d1 & 0x7F) << 8 | static_cast<uint32_t>(d2 & 0x7F) << 16;
}

// Appends events given at absolute clocks as the deltas the bar keeps.
struct BarWriter {
    MidiBar& bar;
    // Clock of the latest event. Add needs times that never fall, or the delta turns negative.
    int32_t last = 0;
    void Add(int32_t time, uint32_t message) noexcept
    {
        bar.Add(time - last, message);
        last = time;
    }
};

}  // namespace

// Atomics cannot be copied as a whole, so each field goes by itself. A reader running at the same
// moment may see old and new fields mixed.
StepRecord& StepRecord::operator=(const StepRecord& other)
{
    note.store(other.note.load(std::memory_order_relaxed), std::memory_order_relaxed);
    velocity.store(other.velocity.load(std::memory_order_relaxed), std::memory_order_relaxed);
    value2.store(other.value2.load(std::memory_order_relaxed), std::memory_order_relaxed);
    controller.store(other.controller.load(std::memory_order_relaxed), std::memory_order_relaxed);
    tie.store(other.tie.load(std::memory_order_relaxed), std::memory_order_relaxed);
    return *this;
}

// Leaves value2 alone; ClearPattern and Serialize store it separately.
void StepRecord::Set(int32_t n, int32_t vel, int32_t ctrl, bool tied) noexcept
{
    note.store(n, std::memory_order_relaxed);
    velocity.store(vel, std::memory_order_relaxed);
    controller.store(ctrl, std::memory_order_relaxed);
    tie.store(tied ? 1 : 0, std::memory_order_relaxed);
}

CStepSeq2::CStepSeq2()
{
    ClearAll();
}

CStepSeq2::CStepSeq2(Module_Info* type) : CPattSeq(type, KIND_STEP)
{
    ClearAll();
}

void CStepSeq2::ClearAll()
{
    for (int p = kPatterns - 1; p >= 0; --p) {
        // ClearPattern works on the current pattern, so each one has to be made current first.
        current_pattern_.store(p, std::memory_order_relaxed);
        ClearPattern(true);
    }
    current_pattern_.store(1, std::memory_order_relaxed);
}

void CStepSeq2::ClearPattern(bool flag)
{
    const int32_t p = GetCurrentPattern();
    if (!IsPattern(p)) return;
    CPattSeq::ClearPattern(flag);
    for (StepRecord& s : steps_[static_cast<size_t>(p)]) {
        // Resets the slots past the pattern's length too. A cleared step holds a playable note,
        // not a rest.
        s.Set(kClearNote, kClearVelocity, 0, false);
        s.value2.store(1, std::memory_order_relaxed);
    }
    ShowPattern();
}

void CStepSeq2::SetPatternLength(int steps)
{
    // Pulls the edit step inside the new length: step 20 becomes 15 when the length drops to 16. A
    // length of 0 gives 0, not -1.
    edit_step_ = std::max(std::min(edit_step_, steps - 1), 0);
    CPattSeq::SetPatternLength(steps);
}

void CStepSeq2::CopyPattern(int from, int first, int last)
{
    CPattSeq::CopyPattern(from, first, last);
    if (first > last || !IsPattern(from)) return;
    for (int p = std::max(first, 0); p <= std::min(last, kPatterns - 1); ++p)
        if (p != from) steps_[static_cast<size_t>(p)] = steps_[static_cast<size_t>(from)];
}

void CStepSeq2::OnPatternChanged(bool invalid)
{
    CPattSeq::OnPatternChanged(invalid);
    edit_step_ = 0;
}

void CStepSeq2::NotifyDsp(int /*pattern*/)
{
    OnSequenceChanged();
}

// Walks the steps in order, carrying at most one tied note. Controllers aside, a tied 48 followed
// by an untied 50 gives note-on 48 at clock 0, note-on 50 and note-off 48 at 6, and note-off 50 at
// 11, in a bar of 12 clocks.
void CStepSeq2::BuildMidiPattern(int32_t pattern, MidiBar& bar) noexcept
{
    if (!IsPattern(pattern)) {
        bar.SetLength(kEmptyBarClocks);
        return;
    }
    const int32_t length = GetPatternLength(pattern);
    if (length <= 0) {
        bar.SetLength(0);
        return;
    }
    const auto& steps = steps_[static_cast<size_t>(pattern)];
    BarWriter out{bar};
    bool pending = false;  // a tied note still sounding
    int32_t pending_note = 0;
    int32_t pending_velocity = 0;
    // Outside the MIDI range, so the first step sends its controller value even when that is 0.
    int32_t previous_controller = -1;
    for (int32_t i = 0; i < length; ++i) {
        const StepRecord& s = steps[static_cast<size_t>(i)];
        const int32_t note = s.note.load(std::memory_order_relaxed);
        const int32_t velocity = s.velocity.load(std::memory_order_relaxed);
        const int32_t controller = s.controller.load(std::memory_order_relaxed);
        const int32_t t = kStepClocks * i;
        if (controller != previous_controller)
            out.Add(t, Pack(kControlChange, static_cast<int32_t>(kStepController), controller));
        if (note >= 0) {
            // A tied note that meets the same pitch sounds on without a new note-on. For another
            // pitch the new note starts before the old one stops, at the same clock, so no gap
            // opens between them.
            if (!pending || pending_note != note) {
                out.Add(t, Pack(kNoteOn, note, velocity));
                if (pending) out.Add(t, Pack(kNoteOff, pending_note, pending_velocity));
                pending = false;
            }
            if (s.Tied()) {
                pending = true;
                pending_note = note;
                pending_velocity = velocity;
            } else {
                // Falls one clock before the next step, which keeps the writer's times in order.
                out.Add(t + kNoteClocks, Pack(kNoteOff, note, velocity));
                pending = false;
            }
        } else if (pending) {
            out.Add(t, Pack(kNoteOff, pending_note, pending_velocity));
            pending = false;
        }
        previous_controller = controller;
    }
    if (pending) {
        // For 16 steps this is 6 * 15 + 7 = 97, so the bar runs one clock past the usual 96 to
        // take in the last note-off.
        const int32_t end = kStepClocks * (length - 1) + kTailClocks;
        out.Add(end, Pack(kNoteOff, pending_note, pending_velocity));
        bar.SetLength(end);
    } else {
        bar.SetLength(kStepClocks * length);
    }
}

void CStepSeq2::Serialize(CArchive& ar)
{
    CPattSeq::Serialize(ar);
    const int32_t version = GetProjectFileVersion();
    if (ar.IsStoring()) {
        for (int p = 0; p < kPatterns; ++p) {
            const int32_t count = GetPatternLength(p);
            ar << count;
            for (int32_t i = 0; i < count; ++i) {
                const StepRecord& s = steps_[static_cast<size_t>(p)][static_cast<size_t>(i)];
                // The controller goes before value2, unlike in StepRecord; the loading loop reads
                // in the same order.
                ar << s.note.load() << s.velocity.load() << s.controller.load() << s.value2.load();
                if (version >= kTieVersion) ar << s.tie.load();
                if (version == kExtraWordVersion) ar << int32_t{0};
            }
        }
        return;
    }
    for (int p = 0; p < kPatterns; ++p) {
        int32_t count = 0;
        ar >> count;
        if (count < 0) AfxThrowArchiveException(CArchiveException::badIndex);
        StoreLength(p, count);
        // Steps beyond the 32 kept are read, to keep the archive's place.
        for (int32_t i = 0; i < count; ++i) {
            int32_t note = 0, velocity = 0, controller = 0, value2 = 0, tie = 0, extra = 0;
            ar >> note >> velocity >> controller >> value2;
            if (version >= kTieVersion) ar >> tie;
            if (version == kExtraWordVersion) ar >> extra;
            if (i >= kMaxSteps) continue;
            StepRecord& s = steps_[static_cast<size_t>(p)][static_cast<size_t>(i)];
            // Projects older than kTieVersion leave tie at 0, so their steps load untied.
            s.Set(note, velocity, controller, tie != 0);
            s.value2.store(value2, std::memory_order_relaxed);
        }
    }
}
