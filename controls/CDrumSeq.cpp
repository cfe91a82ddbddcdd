/*
 * Stores drum patterns as one bit word per step and renders a pattern as a bar of MIDI events. GUI
 * edits write the atomic words and then call NotifyDsp, which marks the audio side's bars for
 * reloading; the audio thread comes back through FillBar to BuildMidiPattern and reads the same
 * words. Pattern lengths live in CPattSeq, so copying, clearing and serializing call the base
 * version before handling the steps.
 */
#include "controls/CDrumSeq.h"

#include <algorithm>

#include "modules/midi/MidiBar.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CException.h"

IMPLEMENT_SERIAL(CDrumSeq, CPattSeq, 1)

namespace {

constexpr uint32_t kNoteOn = 0x90;
constexpr uint32_t kNoteOff = 0x80;

}  // namespace

CDrumSeq::CDrumSeq()
{
    SetKind(KIND_DRUM);
    Init();
}

CDrumSeq::CDrumSeq(Module_Info* type) : CPattSeq(type, KIND_DRUM)
{
    Init();
}

void CDrumSeq::Init()
{
    for (size_t row = 0; row < drum_notes_.size(); ++row) drum_notes_[row] = kDrumTable[row].note;
    for (int p = 0; p < kPatterns; ++p) {
        // The default table spells out 16 of its 32 words and the rest are zero, so lengthening a
        // new pattern adds silent steps.
        for (int s = 0; s < kMaxSteps; ++s)
            steps_[static_cast<size_t>(p)][static_cast<size_t>(s)].store(kDefaultPattern[static_cast<size_t>(s)],
                                                                         std::memory_order_relaxed);
        StoreLength(p, kDefaultLength);
    }
    // Stored directly, because SetCurrentPattern would reach SelectDrum and mark the document
    // modified during construction.
    current_pattern_.store(1, std::memory_order_relaxed);
}

uint32_t CDrumSeq::GetStep(int pattern, int step) const
{
    // at() throws for an index outside the arrays; a negative one turns into a huge size_t and
    // throws as well.
    return steps_.at(static_cast<size_t>(pattern)).at(static_cast<size_t>(step)).load(std::memory_order_relaxed);
}

void CDrumSeq::SetStep(int pattern, int step, uint32_t word)
{
    steps_.at(static_cast<size_t>(pattern)).at(static_cast<size_t>(step)).store(word, std::memory_order_relaxed);
    NotifyDsp(pattern);
}

void CDrumSeq::OnPatternChanged(bool /*invalid*/)
{
    SelectDrum(selected_drum_);
}

void CDrumSeq::SelectDrum(int row)
{
    selected_drum_ = row;
    SetDocumentModified();
    NotifyDsp(GetCurrentPattern());
}

void CDrumSeq::NotifyDsp(int /*pattern*/)
{
    OnSequenceChanged();
}

void CDrumSeq::CopyPattern(int from, int first, int last)
{
    CPattSeq::CopyPattern(from, first, last);
    // The base returns nothing when it rejects its arguments, so the same test is repeated before
    // the steps are touched.
    if (last < first || !IsPattern(from)) return;
    for (int p = std::max(first, 0); p <= std::min(last, kPatterns - 1); ++p)
        for (int s = 0; s < kMaxSteps; ++s)
            steps_[static_cast<size_t>(p)][static_cast<size_t>(s)].store(GetStep(from, s), std::memory_order_relaxed);
}

void CDrumSeq::ClearPattern(bool flag)
{
    const int32_t p = GetCurrentPattern();
    if (!IsPattern(p)) return;
    CPattSeq::ClearPattern(flag);
    for (auto& word : steps_[static_cast<size_t>(p)]) word.store(0, std::memory_order_relaxed);
    // The base call already notified, but before the words were zeroed; this second call makes the
    // audio side fetch the cleared steps.
    NotifyDsp(p);
}

void CDrumSeq::BuildMidiPattern(int32_t pattern, MidiBar& bar) noexcept
{
    if (!IsPattern(pattern)) {
        bar.SetLength(kEmptyBarClocks);
        return;
    }
    const int32_t length = GetPatternLength(pattern);
    // t is the clock where the step starts and last the clock of the latest event, since bar.Add
    // takes distances between events. With the default pattern the kick starts at 0 and ends at 1,
    // so the hi-hat of step 2 (t = 12) is added with distance 11.
    int32_t t = 0;
    int32_t last = 0;
    for (int32_t s = 0; s < length; ++s) {
        const uint32_t word =
            steps_[static_cast<size_t>(pattern)][static_cast<size_t>(s)].load(std::memory_order_relaxed);
        const uint32_t velocity = (word & kAccentBit) ? kAccentVelocity : kVelocity;
        // Bits above the drum rows name no drum and play nothing.
        for (int row = 1; row < kRows; ++row) {
            if (!(word & (1u << row))) continue;
            const auto note = static_cast<uint32_t>(drum_notes_[static_cast<size_t>(row)] & 0x7F);
            // Status sits in the low byte, then note, then velocity: a kick (35) at velocity 90
            // packs to 0x5A2390.
            bar.Add(t - last, kNoteOn | note << 8 | velocity << 16);
            last = t;
        }
        // Note-offs wait until all the step's note-ons are in, which keeps every distance from
        // going negative. For two drums the offs get distances 1 and 0.
        for (int row = 1; row < kRows; ++row) {
            if (!(word & (1u << row))) continue;
            const auto note = static_cast<uint32_t>(drum_notes_[static_cast<size_t>(row)] & 0x7F);
            bar.Add(t - last + 1, kNoteOff | note << 8 | velocity << 16);
            last = t + 1;
        }
        t += kStepClocks;
    }
    bar.SetLength(length > 0 ? t : kEmptyBarClocks);
}

void CDrumSeq::Serialize(CArchive& ar)
{
    CPattSeq::Serialize(ar);
    if (ar.IsStoring()) {
        for (int p = 0; p < kPatterns; ++p) {
            const int32_t length = GetPatternLength(p);
            ar << length;
            // Steps past the length are not saved; after loading they keep what the object already
            // held.
            for (int32_t s = 0; s < length; ++s) ar << GetStep(p, s);
        }
        return;
    }
    for (int p = 0; p < kPatterns; ++p) {
        int32_t length = 0;
        ar >> length;
        if (length < 0) AfxThrowArchiveException(CArchiveException::badIndex);
        StoreLength(p, length);
        // Words beyond the 32 steps are read, to keep the archive's place.
        for (int32_t s = 0; s < length; ++s) {
            uint32_t word = 0;
            ar >> word;
            if (s < kMaxSteps)
                steps_[static_cast<size_t>(p)][static_cast<size_t>(s)].store(word, std::memory_order_relaxed);
        }
    }
}
