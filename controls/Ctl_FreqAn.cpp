/*
 * Turns the newest frame of a shared spectrum exchange into a curve at each paint. CreateDspModule
 * links the two sides: it keeps the processing module's exchange and copies its sample rate, which
 * places the linear grid. OnPaint measures and clips the face, then PaintFace draws ground, grids
 * and curve in that order, so the curve lies on top. Grid and curve positions come from separate
 * formulas that must stay in step when a scale changes.
 */
#include "controls/Ctl_FreqAn.h"

#include <algorithm>
#include <cmath>

#include "document/OwnerDrawnPanels.h"
#include "modules/utility/ug_freq_anal.h"
#include "platform/gdi/CGdiObject.h"
#include "platform/mfc/CArchive.h"
#include "registry/IPlug.h"

IMPLEMENT_SERIAL(Ctl_FreqAn, Ctl_SelfDrawing, 1)

namespace {

namespace gdi = vn::gdi;

constexpr gdi::COLORREF kSpectrumColour = gdi::RGB(0, 255, 0);
constexpr gdi::COLORREF kGridColour = gdi::RGB(0, 80, 0);
constexpr int kTransparentBit = 0x1;
constexpr int kOctaves = 11;
constexpr float kLowestFrequency = 10.0f;

// Maps decibels to rows: 5 dB is the top edge and -70 dB the bottom, 75 dB in all. With height
// 150, 0 dB gives row 10 and -100 dB gives 210, so callers must expect rows outside the face.
int DecibelY(float value, int height)
{
    return static_cast<int>((5.0f - value) * static_cast<float>(height) / 75.0f + 0.5f);
}

}  // namespace

Ctl_FreqAn::Ctl_FreqAn()
{
    // Both constructors need this: serialization creates the object through the default one,
    // CreateInstance through the other.
    SetUseWindow(false);
}

Ctl_FreqAn::Ctl_FreqAn(Module_Info* type) : Ctl_SelfDrawing(type)
{
    SetUseWindow(false);
}

void Ctl_FreqAn::CreatePanelObject(CVisualOb* parent, GuiPinOwnerMap* unused)
{
    if (OwnerDrawnPanels* panels = GetOwnerDrawnPanels(); panels && parent)
        panels->SetResizable(*static_cast<CVisualOb*>(parent));
    Ctl_SelfDrawing::CreatePanelObject(parent, unused);
}

ug_base* Ctl_FreqAn::CreateDspModule()
{
    ug_base* dsp = Ctl_SelfDrawing::CreateDspModule();
    // A null or different module fails the cast and leaves the previous source and rate in place.
    // The shared pointer keeps the exchange alive for painting even if the module goes first.
    if (auto* analyser = dynamic_cast<ug_freq_anal*>(dsp)) {
        source_ = analyser->Exchange();
        SetSampleRate(static_cast<int>(analyser->GetSampleRate()));
    }
    return dsp;
}

void Ctl_FreqAn::PassPlugValueToDsp(IPlug* pin)
{
    Ctl_SelfDrawing::PassPlugValueToDsp(pin);
    // PaintFace looks the scale up at each paint, so a repaint is all a change needs.
    if (pin && pin->GetName() == u"Freq Scale") Refresh();
}

bool Ctl_FreqAn::Logarithmic() const
{
    return PinSettingAsInt(u"Freq Scale", 1) != 0;
}

std::vector<int> Ctl_FreqAn::LinearGridFrequencies(int sample_rate)
{
    std::vector<int> out;
    // The integer division comes first, rounding the top line down to a multiple of 5 kHz: 44100
    // gives 4 * 5000 = 20000, then 19000 and so on to 1000. Rates below 10000 give no lines.
    for (int f = sample_rate / 10000 * 5000; f > 10; f -= 1000) out.push_back(f);
    return out;
}

std::vector<int> Ctl_FreqAn::LogarithmicGridFrequencies()
{
    std::vector<int> out;
    for (int f = 20000; f > 10;) {
        out.push_back(f);
        // The step shrinks with the frequency: 2000, 1000, 900, ... 200, 100, 90, ... 20. The loop
        // ends at 10, the left edge of the logarithmic axis.
        f -= f > 1000 ? 1000 : f > 100 ? 100 : 10;
    }
    return out;
}

CString Ctl_FreqAn::FrequencyLabel(int frequency)
{
    CString text;
    if (frequency > 999) {
        text.Format(u"%.1f", static_cast<double>(frequency) / 1000.0);
        if (text.view().ends_with(u".0")) text = text.Left(text.GetLength() - 2);
        text += u"k";
    } else {
        text.Format(u"%.0f", static_cast<double>(frequency));
    }
    return text;
}

void Ctl_FreqAn::OnPaint(CVisualOb* face, CDC& dc)
{
    OwnerDrawnPanels* panels = GetOwnerDrawnPanels();
    if (!face || !panels) return;
    const CRect rect = panels->GetRect(*face);
    // At least one pixel each way keeps the range 0 to h - 1 valid for the clamp in PaintFace.
    const int w = std::max(1, rect.Width());
    const int h = std::max(1, rect.Height());
    // A painted object draws straight on the panel: the curve's low end must
    // not reach below it.
    PaintClipped(dc, w, h, [&] { PaintFace(*face, *panels, dc, w, h); });
}

void Ctl_FreqAn::PaintFace(CVisualOb& face, OwnerDrawnPanels& panels, CDC& dc, int w, int h)
{
    const bool logarithmic = Logarithmic();

    OwnerDrawnFontStyle style;
    const bool has_style = panels.GetFontStyle(face, u"tty", style);
    // Without an opaque style colour nothing is filled and the panel shows through.
    if (has_style && !(style.style_bits & kTransparentBit) && style.background_colour >= 0) {
        CBrush ground(static_cast<gdi::COLORREF>(style.background_colour));
        const gdi::RECT all{0, 0, w, h};
        dc.FillRect(&all, &ground);
    }
    CPen bright(gdi::PS_SOLID, 1, kSpectrumColour);
    CPen dark(gdi::PS_SOLID, 1, kGridColour);
    CPen* old_pen = dc.SelectObject(&dark);
    gdi::HGDIOBJ old_font = nullptr;
    const bool has_font = has_style && style.font != 0;
    if (has_font) {
        old_font = dc.SelectObject(reinterpret_cast<gdi::HGDIOBJ>(style.font));
        dc.SetTextColor(static_cast<gdi::COLORREF>(style.colour));
    }
    dc.SetBkMode(gdi::TRANSPARENT);
    dc.SetTextAlign(gdi::TA_LEFT | gdi::TA_TOP);

    // Decibel grid.
    for (int k = 0; k < 4; ++k) {
        // Same scale as DecibelY, for 0, -20, -40 and -60 dB: a height of 75 puts the lines at 5,
        // 25, 45 and 65.
        const int y = (5 * h + k * 20 * h) / 75;
        dc.MoveTo(15, y);
        dc.LineTo(w, y);
        if (has_font) {
            CString label;
            label.Format(u"%d", -20 * k);
            dc.TextOut(5, y - 5, label);
        }
    }

    // Frequency grid, from the highest line down; labels that would overlap
    // the one to their right are left out.
    const std::vector<int> lines = logarithmic ? LogarithmicGridFrequencies() : LinearGridFrequencies(sample_rate_);
    // Starts beyond the right edge so that the first, highest line can get its label.
    int limit = w + 100;
    for (const int f : lines) {
        // The logarithmic axis spans 11 octaves from 10 Hz, so the right edge is 20480 Hz. The
        // linear axis ends at half the sample rate; its product is formed in 64 bits to avoid
        // overflow.
        const int x =
            logarithmic ? static_cast<int>(static_cast<float>(w) * std::log2(static_cast<float>(f) / kLowestFrequency) /
                                               static_cast<float>(kOctaves) +
                                           0.5f)
                        : static_cast<int>(static_cast<int64_t>(f) * w * 2 / sample_rate_);
        int top = h - 8;
        if (x < limit) {
            const CString label = FrequencyLabel(f);
            const CSize extent = has_font ? dc.GetTextExtent(label) : CSize(0, 0);
            int left = x - extent.cx / 2;
            if (left + extent.cx > w) left = w - extent.cx;
            if (has_font) dc.TextOut(left, 0, label);
            top = extent.cy;
            // The next label is centred on its line, hence the extra width. A label 20 wide at x =
            // 300 starts at 290 and sets the limit to 270. Lines at or beyond the limit get only a
            // short tick at the bottom.
            limit = left - extent.cx;
        }
        dc.MoveTo(x, h - 1);
        dc.LineTo(x, top);
    }
    if (has_font) dc.SelectObject(old_font);

    // The spectrum; -100 dB before any analysis.
    dc.SelectObject(&bright);
    dc.MoveTo(-1, h);
    const SpectrumFrame* frame = source_ ? &source_->Latest() : nullptr;
    // A frame whose analysis count is 0 holds no result yet and is treated like a missing source.
    if (frame && frame->analysis == 0) frame = nullptr;
    if (logarithmic) {
        for (int i = 0; i < SpectrumFrame::kBands; ++i) {
            const float v = frame ? frame->bands[static_cast<size_t>(i)] : kNoLevel;
            const int x = i * w / SpectrumFrame::kBands;
            // Non-finite levels are replaced before the conversion, because casting them to int is
            // undefined.
            const int y = std::clamp(DecibelY(std::isfinite(v) ? v : kNoLevel, h), 0, h - 1);
            if (i == 0)
                dc.MoveTo(x, y);
            else
                dc.LineTo(x, y);
        }
    } else {
        for (int k = 0; k < SpectrumFrame::kBins; ++k) {
            const float v = frame ? frame->spectrum[static_cast<size_t>(k)] : kNoLevel;
            int y = DecibelY(std::isfinite(v) ? v : kNoLevel, h);
            // Rows are bounded to 0 to 1000 here, not to the face, so low levels run past the
            // bottom and are cut by the clipping in OnPaint.
            if (y > 999) y = 1000;
            if (y < 1) y = 0;
            dc.LineTo(k * 2 * w / kLinearEntries, y);
        }
    }
    // The pens are locals, so the old one must be back in the context before they are destroyed.
    dc.SelectObject(old_pen);
}
