#pragma once
// A pattern sequencer's place on the panel: a childless group that stands
// for the sequencer (its module for menus and selection) and stores the
// rectangle it is given back in the sequencer. GUI thread only.
#include <cstdint>

#include "gui/CGroup.h"

class CPattSeq;

class ctl_step_seq : public CGroup {
public:
    // sequencer may be null (a place that stands for nothing).
    ctl_step_seq(CPattSeq* sequencer, uint8_t kind);

    CUG* GetUG() const override;
    // Only starts listening to the sequencer, so that the place goes with it.
    void Open() override;
    // The group's layout, then the rectangle into the sequencer for this view.
    void SetRect(const CRect& rect) override;
    void OnNotify(Notifier* sender, int code, void* data) override;

    CPattSeq* GetSequencer() const { return sequencer_; }
    uint8_t GetKind() const { return kind_; }

private:
    CPattSeq* sequencer_;  // not owned
    uint8_t kind_;
    bool listening_ = false;
};
