/*
 * Draws a mask image in a single colour worked out from six pins. UpdateTint picks each component
 * from its output or input pin and has TintFromHsv turn the three into tint_. It runs when the
 * face opens and again whenever one of the six pins reports a change, followed by a forced
 * repaint; Draw only uses the stored colour. Value, mouse and frame position come from the base
 * class.
 */
#include "gui/CMyBmpCtrl3Tinted.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "registry/ModuleTypeFlags.h"

namespace {

// The single-precision value nearest 1/2.2.
constexpr float kDisplayExponent = 0.45454544f;

// The rows follow the TintPin order, outputs before inputs, as GetPinInfo indexes them by distance
// from kPinCount.
constexpr PinDescription kTintPins[] = {
    {.name = u"Hue", .direction = DR_OUT, .datatype = DT_FLOAT, .flags = IO_PRIVATE},
    {.name = u"Saturation", .direction = DR_OUT, .datatype = DT_FLOAT, .flags = IO_PRIVATE},
    {.name = u"Brightness", .direction = DR_OUT, .datatype = DT_FLOAT, .flags = IO_PRIVATE},
    {.name = u"Hue", .datatype = DT_FLOAT},
    {.name = u"Saturation", .datatype = DT_FLOAT, .default_text = u"1"},
    {.name = u"Brightness", .datatype = DT_FLOAT, .default_text = u"1"},
};
static_assert(std::size(kTintPins) ==
              static_cast<std::size_t>(CMyBmpCtrl3Tinted::kTintPinCount) - CMyBmpCtrl3::kPinCount);

float Clamp01(float value)
{
    return value >= 0.0f ? std::min(value, 1.0f) : 0.0f;  // not a number counts as 0
}

int Channel(float c)
{
    // Brightens the middle of the range and keeps the ends: 0.5 becomes 186, while 0 stays 0 and 1
    // stays 255.
    return static_cast<int>(std::pow(c, kDisplayExponent) * 255.0f + 0.5f);
}

// The output pin's value when something watches it, else the input pin's.
float Pick(const GuiPinOut<float>& out, const GuiPinIn<float>& in)
{
    return Clamp01(out.HasControls() ? out.GetValue() : in.GetValue());
}

}  // namespace

vn::gdi::COLORREF TintFromHsv(float hue, float saturation, float brightness)
{
    const float h = Clamp01(hue);
    const float s = Clamp01(saturation);
    const float v = Clamp01(brightness);
    float r = v;
    float g = v;
    float b = v;
    // With no saturation the hue has no effect, and all three channels stay at the brightness, a
    // grey.
    if (s != 0.0f) {
        const float h6 = h * 6.0f;
        // Hue 1 gives h6 = 6, which would be a seventh sector. Held at 5 with f = 1, q equals p
        // and the result is the same red as hue 0.
        const int i = std::min(5, static_cast<int>(std::floor(h6)));
        const float f = h6 - static_cast<float>(i);
        const float p = v * (1.0f - s);
        // q falls and t rises across a sector while p is the floor. Hue 0.5 at full saturation and
        // brightness gives sector 3 with f = 0, so p = 0 and q = 1: red 0, green and blue 1.
        const float q = v * (1.0f - s * f);
        const float t = v * (1.0f - s * (1.0f - f));
        switch (i) {
        case 0:
            r = v, g = t, b = p;
            break;
        case 1:
            r = q, g = v, b = p;
            break;
        case 2:
            r = p, g = v, b = t;
            break;
        case 3:
            r = p, g = q, b = v;
            break;
        case 4:
            r = t, g = p, b = v;
            break;
        default:
            r = v, g = p, b = q;
            break;
        }
    }
    return vn::gdi::RGB(Channel(r), Channel(g), Channel(b));
}

CMyBmpCtrl3Tinted::CMyBmpCtrl3Tinted()
{
    auto delegate = [this] {
        // Makes a new delegate on each call, so that no two pins share one object.
        return new GuiPinUpdateDelegate_A<CMyBmpCtrl3Tinted>(this, &CMyBmpCtrl3Tinted::OnTintPin);
    };
    hue_out_.Register(this, PN_HUE_OUT, delegate());
    saturation_out_.Register(this, PN_SATURATION_OUT, delegate());
    brightness_out_.Register(this, PN_BRIGHTNESS_OUT, delegate());
    hue_in_.Register(this, PN_HUE_IN, delegate());
    saturation_in_.Register(this, PN_SATURATION_IN, delegate());
    brightness_in_.Register(this, PN_BRIGHTNESS_IN, delegate());
}

GuiModuleDescription* CMyBmpCtrl3Tinted::GetModuleInfo(GuiModuleDescription* out)
{
    out->id = "ImageTinted";
    out->menuPath = u"Sub-Controls/Tinted Image2";
    out->flags = MI_PANEL_GUI | MI_STRUCTURE_VIEW;
    return out;
}

bool CMyBmpCtrl3Tinted::GetPinInfo(int index, PinDescription* out)
{
    if (!out) return false;
    // Index 12, PN_HUE_IN, is row 3 of the tint table; anything outside the six goes to the base
    // table.
    if (index >= kPinCount && index < kTintPinCount) {
        *out = kTintPins[index - static_cast<int>(kPinCount)];
        return true;
    }
    return Image2PinInfo(index, out);
}

CObject* CMyBmpCtrl3Tinted::CreateInstance(Module_Info*)
{
    return new CMyBmpCtrl3Tinted;
}

void CMyBmpCtrl3Tinted::UpdateTint()
{
    tint_ = TintFromHsv(Pick(hue_out_, hue_in_), Pick(saturation_out_, saturation_in_),
                        Pick(brightness_out_, brightness_in_));
}

void CMyBmpCtrl3Tinted::OnTintPin()
{
    // The colour must be renewed first, since the repaint uses tint_. It is forced because a new
    // tint leaves the position unchanged.
    UpdateTint();
    CalcPosition(true);
}

void CMyBmpCtrl3Tinted::Open()
{
    // Done before the base class opens, so the first paint already has the right colour.
    UpdateTint();
    CMyBmpCtrl3::Open();
}

void CMyBmpCtrl3Tinted::Draw(CDC& dc)
{
    const CAnimBitmap* image = GetImage();
    if (!image) {
        DrawPlaceholder(dc);
        return;
    }
    const AnimSettings& s = image->Settings();
    // The other image types draw nothing in this face.
    if (s.type != kAnimKnob) return;
    const CPoint o = GetFaceOrigin();
    image->BlitMask(dc, o.x, o.y, s.frame_width, s.frame_height, 0, GetPosition(), tint_);
}
