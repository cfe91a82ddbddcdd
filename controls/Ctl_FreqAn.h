#pragma once
// Document side and panel face of "Freq Analyser": the spectrum the
// processing module publishes, drawn in decibels over a decibel grid and a
// linear or logarithmic frequency grid ("Freq Scale"). The face is a painted
// object, not a window. GUI thread only.
#include <array>
#include <memory>

#include "controls/SelfDrawingBases.h"
#include "modules/utility/SpectrumExchange.h"

class OwnerDrawnPanels;

class Ctl_FreqAn : public Ctl_SelfDrawing {
    DECLARE_SERIAL(Ctl_FreqAn)
public:
    static constexpr float kNoLevel = -100.0f;
    static constexpr int kLinearEntries = 1024;
    static constexpr int kDefaultSampleRate = 44100;

    Ctl_FreqAn();
    explicit Ctl_FreqAn(Module_Info* type);
    static CUG* CreateInstance(Module_Info* type) { return new Ctl_FreqAn(type); }

    void CreatePanelObject(CVisualOb* parent, GuiPinOwnerMap* unused) override;
    ug_base* CreateDspModule() override;
    void PassPlugValueToDsp(IPlug* pin) override;
    void OnPaint(CVisualOb* face, CDC& dc) override;
    CSize GetDefaultSize() override { return CSize(128, 50); }

    // The grid lines of each axis, highest frequency first.
    static std::vector<int> LinearGridFrequencies(int sample_rate);
    static std::vector<int> LogarithmicGridFrequencies();
    // "1k", "1.5k", "900".
    static CString FrequencyLabel(int frequency);
    // The processing side's results (null before a processing module was made).
    void SetSpectrumSource(std::shared_ptr<SpectrumExchange> source) { source_ = std::move(source); }
    void SetSampleRate(int rate) { sample_rate_ = rate > 0 ? rate : kDefaultSampleRate; }

private:
    bool Logarithmic() const;
    void PaintFace(CVisualOb& face, OwnerDrawnPanels& panels, CDC& dc, int w, int h);

    std::shared_ptr<SpectrumExchange> source_;
    int sample_rate_ = kDefaultSampleRate;
};
