/*
 * Holds the state that the pattern sequencers share and keeps it in step with the processing
 * object. Edits go into atomics and then through the virtual NotifyDsp, which a subclass routes to
 * OnSequenceChanged to request a reload and hand over the tempo. In the other direction Refresh
 * polls the beat and the song position and moves the current pattern along the chain.
 * SetCurrentPattern is where both directions meet, and in song mode it writes to the chain at
 * song_position_, so that index must be right before the call.
 */
#include "controls/CPattSeq.h"

#include <algorithm>

#include "controls/ctl_step_seq.h"
#include "document/DocumentCodes.h"
#include "document/ProjectFileVersion.h"
#include "gui/CVisualOb.h"
#include "modules/midi/MidiBar.h"
#include "modules/midi/ug_step_sequencer.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CException.h"

IMPLEMENT_SERIAL(CPattSeq, CControl, 1)

namespace {

constexpr int32_t kEmptyChain = -1;
constexpr int32_t kFirstSongPattern = 1;
constexpr size_t kRectBytes = 16;

void ReadExactly(CArchive& ar, void* out, unsigned n)
{
    // Read reports a shortfall only through its return value, so it is turned into an exception
    // here instead of leaving the buffer partly filled.
    if (ar.Read(out, n) != n) AfxThrowArchiveException(CArchiveException::endOfFile);
}

}  // namespace

CPattSeq::CPattSeq()
{
    // A count of 0 means no values per program: GetPatchCount stays 0, GetCurrentPatch returns 0
    // and SetFirstPatchValueText does nothing.
    patch_count_ = 0;
    for (auto& entry : chain_) entry.store(kEmptyChain, std::memory_order_relaxed);
    chain_[0].store(kFirstSongPattern, std::memory_order_relaxed);
}

CPattSeq::CPattSeq(Module_Info* type, int32_t kind) : CControl(type), kind_(kind)
{
    patch_count_ = 0;
    for (auto& entry : chain_) entry.store(kEmptyChain, std::memory_order_relaxed);
    chain_[0].store(kFirstSongPattern, std::memory_order_relaxed);
}

int32_t CPattSeq::GetChainEntry(int position) const noexcept
{
    // Positions off the chain read as -1, which IsPattern rejects, so callers need no range check
    // of their own.
    if (position < 0 || position >= kChainLength) return kEmptyChain;
    return chain_[static_cast<size_t>(position)].load(std::memory_order_relaxed);
}

void CPattSeq::SetChainEntry(int position, int32_t pattern) noexcept
{
    if (position < 0 || position >= kChainLength) return;
    chain_[static_cast<size_t>(position)].store(pattern, std::memory_order_relaxed);
}

int32_t CPattSeq::GetPatternLength(int pattern) const noexcept
{
    return IsPattern(pattern) ? lengths_[static_cast<size_t>(pattern)].load(std::memory_order_relaxed) : 0;
}

void CPattSeq::StoreLength(int pattern, int32_t steps) noexcept
{
    // Clamping here keeps loops over a pattern's length inside the step arrays: a request for 40
    // steps stores 32.
    if (IsPattern(pattern))
        lengths_[static_cast<size_t>(pattern)].store(std::clamp(steps, 0, kMaxSteps), std::memory_order_relaxed);
}

void CPattSeq::SetTempo(float bpm)
{
    // The tempo is stored first because OnSequenceChanged reads it back through GetTempo.
    tempo_.store(bpm, std::memory_order_relaxed);
    NotifyDsp(GetCurrentPattern());
}

void CPattSeq::SetCurrentPattern(int32_t n)
{
    const int32_t old = GetCurrentPattern();
    if (n == old) return;
    // Only the upper end is limited: 40 becomes 31, while a negative number is kept and means that
    // no pattern is current.
    if (n > kPatterns - 1) n = kPatterns - 1;
    const bool invalid = n < 0 || old < 0;
    current_pattern_.store(n, std::memory_order_relaxed);
    // In song mode the choice edits the song: picking pattern 5 at song position 3 makes chain
    // entry 3 equal 5.
    if (GetSongMode())
        SetChainEntry(song_position_, n);
    else
        NotifyDsp(n);
    OnPatternChanged(invalid);
}

void CPattSeq::CopyPattern(int from, int first, int last)
{
    if (last < first || !IsPattern(from)) return;
    for (int p = std::max(first, 0); p <= std::min(last, kPatterns - 1); ++p) StoreLength(p, GetPatternLength(from));
}

void CPattSeq::SetPatternLength(int steps)
{
    const int32_t p = GetCurrentPattern();
    if (p < 0) return;
    StoreLength(p, steps);
    NotifyDsp(p);
}

void CPattSeq::ClearPattern(bool /*flag*/)
{
    // Going through SetPatternLength also sends the NotifyDsp call.
    if (IsPattern(GetCurrentPattern())) SetPatternLength(kDefaultLength);
}

void CPattSeq::BuildMidiPattern(int32_t /*pattern*/, MidiBar& bar) noexcept
{
    bar.SetLength(kEmptyBarClocks);
}

ug_step_sequencer* CPattSeq::Sequencer() const
{
    // The result is null when there is no processing object or it is of another type, so each
    // caller tests it.
    return dynamic_cast<ug_step_sequencer*>(GetDspModule());
}

void CPattSeq::OnSequenceChanged()
{
    // Without a processing object the edit simply stays in the document; CreateDspModule calls
    // NotifyDsp once one exists.
    if (ug_step_sequencer* s = Sequencer()) {
        s->MarkReload();
        s->SetTempo(GetTempo());
    }
}

ug_base* CPattSeq::CreateDspModule()
{
    ug_base* dsp = CUG::CreateDspModule();
    if (auto* s = dynamic_cast<ug_step_sequencer*>(dsp)) {
        s->SetPatternSource(this);
        if (GetSongMode() && song_position_ != 0) {
            // The position is reset before the pattern is set. The other way round,
            // SetCurrentPattern would write entry 0's pattern over the entry where the song last
            // stood.
            song_position_ = 0;
            SetCurrentPattern(GetChainEntry(0));
        }
        NotifyDsp(GetCurrentPattern());
    }
    return dsp;
}

void CPattSeq::Refresh()
{
    ug_step_sequencer* s = Sequencer();
    if (!s) return;
    beat_level_ = s->BeatIndicator() == ug_step_sequencer::kBeatOn ? 1.0f : 0.0f;
    if (GetSongMode() && s->SongPosition() != song_position_) {
        // As in CreateDspModule, the position moves first, so that SetCurrentPattern writes the
        // entry back to its own slot and not over the previous one.
        song_position_ = std::clamp(s->SongPosition(), 0, kChainLength - 1);
        SetCurrentPattern(GetChainEntry(song_position_));
    }
}

void CPattSeq::CreatePanelObject(CVisualOb* parent, GuiPinOwnerMap*)
{
    if (!parent || parent->GetViewMask() != VIEW_PANEL) return;
    parent->AddOwnedChild(new ctl_step_seq(this, static_cast<uint8_t>(kind_)));
}

void CPattSeq::Serialize(CArchive& ar)
{
    // Not CControl's: the panel rectangle sits at the end of these fields.
    CUG::Serialize(ar);
    // Both branches test this version against the same limits in the same order; a field added to
    // one must be added to the other at the same place.
    const int32_t version = GetProjectFileVersion();
    if (ar.IsStoring()) {
        if (version < kRectFirstVersion) {
            const uint8_t zeros[kRectBytes] = {};
            ar.Write(zeros, kRectBytes);
        }
        ar << int32_t{0};
        ar << GetTempo();
        ar << static_cast<int32_t>(GetSongMode() ? 1 : 0);
        ar << static_cast<int32_t>(kStoredValues);
        for (int i = 0; i < kChainLength; ++i) ar << GetChainEntry(i);
        for (int p = 0; p < kPatterns; ++p) ar << GetPatternLength(p);
        if (version >= kCurrentPatternVersion) ar << GetCurrentPattern();
        // The rectangle is written as raw memory, so the size and member order of DocRect are part
        // of the file format.
        if (version >= kPanelRectVersion) ar.Write(&panel_rect_, sizeof panel_rect_);
        return;
    }
    if (version < kRectFirstVersion) {
        uint8_t skipped[kRectBytes];
        ReadExactly(ar, skipped, kRectBytes);
    }
    int32_t ignored = 0;
    ar >> ignored;
    float tempo = kDefaultTempo;
    ar >> tempo;
    tempo_.store(tempo, std::memory_order_relaxed);
    int32_t song_mode = 0;
    ar >> song_mode;
    SetSongMode(song_mode != 0);
    int32_t count = 0;
    ar >> count;
    // A negative count is rejected as corrupt. A count below kStoredValues is accepted and leaves
    // the remaining entries and lengths as they were.
    if (count < 0) AfxThrowArchiveException(CArchiveException::badIndex);
    // Values beyond the chain and the lengths are read, to keep the
    // archive's place, and dropped.
    for (int32_t i = 0; i < count; ++i) {
        int32_t value = 0;
        ar >> value;
        if (i < kChainLength)
            SetChainEntry(i, value);
        else if (i < kStoredValues)
            StoreLength(i - kChainLength, value);
    }
    if (version >= kCurrentPatternVersion) {
        int32_t current = 0;
        ar >> current;
        // Stored directly, since SetCurrentPattern in song mode would overwrite a chain entry that
        // has just been loaded.
        current_pattern_.store(std::min(current, kPatterns - 1), std::memory_order_relaxed);
    }
    if (version >= kPanelRectVersion) ReadExactly(ar, &panel_rect_, sizeof panel_rect_);
}
