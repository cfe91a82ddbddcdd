/*
 * Edits an envelope as a row of points with a time and a level, drawn on a panel and kept as text
 * in a pin variable. ParseSegments turns the text into segments_, which the mouse, key, menu and
 * paint code share along with selected_, sustain_, span_ and scroll_. During a drag each move
 * publishes a table of levels and rates for the processing object, and releasing the button writes
 * the text back, which parses it again. OnIdle repeats zooming and edge pushes for as long as
 * repeat_ names one.
 */
#include "controls/Ctl_Env_Edit.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "document/NotificationCodes.h"
#include "document/NumberConversion.h"
#include "document/OwnerDrawnPanels.h"
#include "gui/ContextMenuBuilder.h"
#include "modules/generators/ug_envelope_ms.h"
#include "platform/gdi/CGdiObject.h"
#include "platform/mfc/CArchive.h"
#include "platform/wnd/Input.h"
#include "platform/wnd/Messages.h"

IMPLEMENT_SERIAL(Ctl_Env_Edit, Ctl_SelfDrawing, 1)

namespace {

namespace gdi = vn::gdi;

// Lower bound for a segment's duration, so that two points at the same time do not cause a
// division by zero in BuildSegmentTable.
constexpr float kMinimumDuration = 0.0001f;
constexpr float kLatestTime = 999.0f;
constexpr float kClosingRate = 10.0f;
constexpr int kHitBefore = 3;
constexpr int kHitAfter = 4;
constexpr int kEdgePixels = 10;
constexpr int kEdgeStepPixels = 5;
constexpr int kPanMarginPixels = 10;
constexpr int kPreviousKeyDown = 0x4000;
constexpr int kSquare = 6;
constexpr gdi::COLORREF kAxisColour = gdi::RGB(0, 100, 0);
constexpr gdi::COLORREF kLineColour = gdi::RGB(0, 255, 0);
constexpr gdi::COLORREF kSelectedColour = gdi::RGB(255, 255, 255);
constexpr gdi::COLORREF kGlassColour = gdi::RGB(0, 0, 0);

}  // namespace

Ctl_Env_Edit::Ctl_Env_Edit()
{
    datatype_ = DT_STRING;
}

Ctl_Env_Edit::Ctl_Env_Edit(Module_Info* type) : ValueEchoingControl(type)
{
    datatype_ = DT_STRING;
    // Fills segments_ at once; with no text to read, ParseSegments falls back to the default
    // envelope.
    NotifyValueChanged(false);
}

GuiTextVariable* Ctl_Env_Edit::Value() const
{
    return PinVariable<GuiTextVariable>(ug_envelope_ms::PN_SEGMENTS_GUI);
}

CString Ctl_Env_Edit::GetValueText(int)
{
    const GuiTextVariable* variable = Value();
    return variable ? variable->GetValue() : CString();
}

void Ctl_Env_Edit::SetValueText(int, const CString& text)
{
    if (GuiTextVariable* variable = Value()) variable->SetValueNoHook(text);
    NotifyValueChanged(true);
}

void Ctl_Env_Edit::Serialize(CArchive& ar)
{
    Ctl_SelfDrawing::Serialize(ar);
    // The text is known only after the base class has loaded, so the points are parsed here.
    if (!ar.IsStoring()) ParseSegments();
}

ug_base* Ctl_Env_Edit::CreateDspModule()
{
    ug_base* dsp = Ctl_SelfDrawing::CreateDspModule();
    // The new processing object takes the newest table when it opens; the
    // engine that would carry a notification is still being built.
    if (dsp) tables_.Publish(BuildSegmentTable());
    return dsp;
}

void Ctl_Env_Edit::NotifyValueChanged(bool from_setter)
{
    // Parsing comes first, so segments_ already agrees with the text when the base class passes
    // the change on.
    ParseSegments();
    Ctl_SelfDrawing::NotifyValueChanged(from_setter);
    Redraw();
}

// ---------------------------------------------------------------- segments

void Ctl_Env_Edit::ParseInto(const CString& value, std::vector<env_seg>& segments, int& sustain)
{
    std::u16string_view text = value.view();
    while (!text.empty()) {
        const size_t open = text.find(u'(');
        const size_t comma = text.find(u',');
        const size_t close = text.find(u')');
        // Ends the scan when no pair can be closed any more, or when a stray ")" comes first.
        // Pairs read up to then are kept.
        if (close == std::u16string_view::npos || close == 0) break;
        // The mark counts only as the very first character of what is left, so anything between
        // the previous ")" and the "S" hides it.
        const bool marked = text.front() == u'S';  // "S" before a pair marks the sustain segment
        env_seg segment;
        // A damaged pair (no "(" or "," before its ")") reads as 0.
        if (open < close && comma != std::u16string_view::npos && open < comma && comma < close) {
            segment.time = static_cast<float>(
                StringToDouble(CString(std::u16string(text.substr(open + 1, comma - open - 1)).c_str())));
            segment.level = static_cast<float>(
                StringToDouble(CString(std::u16string(text.substr(comma + 1, close - comma - 1)).c_str())));
        }
        // Keeps infinities and NaN out of the later pixel and rate calculations.
        if (!std::isfinite(segment.time)) segment.time = 0.0f;
        if (!std::isfinite(segment.level)) segment.level = 0.0f;
        segments.push_back(segment);
        if (marked) sustain = static_cast<int>(segments.size()) - 1;
        text.remove_prefix(close + 1);
    }
}

void Ctl_Env_Edit::ParseSegments()
{
    const int remembered = selected_;
    segments_.clear();
    selected_ = -1;
    sustain_ = -1;
    CString text = GetValueText(-1);
    if (text.IsEmpty()) text = kDefaultEnvelope;
    ParseInto(text, segments_, sustain_);
    // The selection is kept by index, not by point. It survives the parse after a drag, but is
    // dropped when the new text has too few points.
    if (remembered >= 0 && remembered < static_cast<int>(segments_.size())) selected_ = remembered;
}

// Built from the last point to the first by inserting at the front, so the "S" goes in after its
// pair and lands before it. %f keeps six decimals, so a time of 0.12345678 comes back from the
// text as 0.123457.
CString Ctl_Env_Edit::SegmentText() const
{
    std::u16string text;
    for (int i = static_cast<int>(segments_.size()) - 1; i >= 0; --i) {
        CString pair;
        pair.Format(u"(%f,%f)", static_cast<double>(segments_[i].time), static_cast<double>(segments_[i].level));
        text.insert(0, pair.view());
        if (i == sustain_) text.insert(0, u"S");
    }
    return CString(text.c_str());
}

void Ctl_Env_Edit::WriteValueText()
{
    SetValueText(-1, SegmentText());
}

// Each record holds the level to reach and the speed to reach it at, counted from the point
// before, or from time 0 and level 0 for the first. Points (0.1, 1) and (0.6, 0.5) give rates 1 /
// 0.1 = 10 and 0.5 / 0.5 = 1.
std::vector<EnvSegmentRecord> Ctl_Env_Edit::BuildSegmentTable() const
{
    std::vector<EnvSegmentRecord> table;
    table.reserve(segments_.size() + 1);
    float previous_level = 0.0f;
    float previous_time = 0.0f;
    for (size_t i = 0; i < segments_.size(); ++i) {
        const env_seg& s = segments_[i];
        float duration = std::fabs(s.time - previous_time);
        // Written as a negated test so that a NaN duration is replaced as well. A jump from 0 to 1
        // at one moment gets the rate 10000.
        if (!(duration > kMinimumDuration)) duration = kMinimumDuration;
        EnvSegmentRecord record;
        record.level = s.level;
        record.rate = std::fabs(s.level - previous_level) / duration;
        // Tested before the sustain mark, so a mark on the last point has no effect on the table.
        if (i + 1 == segments_.size())
            record.kind = EnvSegmentRecord::kLast;
        else if (static_cast<int>(i) == sustain_)
            record.kind = EnvSegmentRecord::kSustain;
        table.push_back(record);
        previous_level = s.level;
        previous_time = s.time;
    }
    table.push_back(EnvSegmentRecord{0.0f, kClosingRate, EnvSegmentRecord::kLast});
    return table;
}

void Ctl_Env_Edit::PublishSegmentTable()
{
    // Without a processing object there is nobody to notify; CreateDspModule publishes the table
    // when one is made.
    if (!GetDspModule()) return;
    // Published before the notification, so that the receiver finds the new table.
    tables_.Publish(BuildSegmentTable());
    NotifyDspClones(ug_envelope_ms::kSegmentsChanged, 0);
}

// Returns the index of the first point whose 7 by 7 pixel square covers the position, or -1. With
// width 200, span 2 and no scroll, a point at time 0.5 sits at pixel 50 and is hit from 47 to 53.
int Ctl_Env_Edit::HitTestSegment(int x, int y, int width, int height) const
{
    if (width <= 0 || span_ <= 0.0f) return -1;
    // Takes the scroll out of the mouse position, so the points can be compared at their
    // unscrolled pixels.
    const float fx = static_cast<float>(x) - scroll_ * static_cast<float>(width) / span_;
    for (size_t i = 0; i < segments_.size(); ++i) {
        const int px = static_cast<int>(static_cast<float>(width) * segments_[i].time / span_);
        const int py = static_cast<int>(static_cast<float>(height) / 2.0f -
                                        segments_[i].level * static_cast<float>(height) / 2.0f);
        // floor, unlike a plain cast, also rounds down left of time zero: -0.5 becomes -1, not 0.
        const int ix = static_cast<int>(std::floor(fx));
        if (ix >= px - kHitBefore && ix < px + kHitAfter && y >= py - kHitBefore && y < py + kHitAfter)
            return static_cast<int>(i);
    }
    return -1;
}

// Times stay between the two neighbours, so the points keep their order, though two may share one
// time. Between points at 0.1 and 0.5, moving 0.3 by 0.4 stops at 0.5. A positive dl lowers the
// level, matching mouse coordinates that grow downwards.
void Ctl_Env_Edit::MoveSelectedSegment(float dt, float dl)
{
    if (selected_ < 0 || selected_ >= static_cast<int>(segments_.size())) return;
    const size_t i = static_cast<size_t>(selected_);
    const float next = i + 1 < segments_.size() ? segments_[i + 1].time : kLatestTime;
    const float previous = i > 0 ? segments_[i - 1].time : 0.0f;
    float time = std::min(segments_[i].time + dt, next);
    time = std::max(time, previous);
    segments_[i].time = time;
    // The last point is held at level 0, so the envelope always ends in silence; only its time can
    // be moved.
    segments_[i].level = i + 1 == segments_.size() ? 0.0f : std::clamp(segments_[i].level - dl, -1.0f, 1.0f);
}

// scroll_ is not changed, so the time at the left edge stays put while the rest stretches or
// shrinks.
void Ctl_Env_Edit::SetSpan(float span)
{
    span_ = std::clamp(span, kMinimumSpan, kMaximumSpan);
}

// ---------------------------------------------------------------- menu and idle

void Ctl_Env_Edit::BuildContextMenu(CVisualOb* face, IContextMenuBuilder* builder, int x, int y)
{
    if (!builder) return;
    const CSize size = FaceSize(face);
    const int hit = HitTestSegment(x, y, size.cx, size.cy);
    if (hit < 0) return;
    // OnMenuCommand acts on the selected point, so the point under the mouse has to be selected
    // now. The last point gets no delete entry.
    selected_ = hit;
    constexpr int kOrder = 100;
    if (hit + 1 < static_cast<int>(segments_.size()))
        builder->AddCommand(face, kDeleteSegment, u"Del Segment", kOrder, kMenuEntry);
    builder->AddCommand(face, kInsertSegment, u"Ins Segment", kOrder, kMenuEntry);
    builder->AddCommand(face, kSustainSegment, u"Sustain Seg", kOrder,
                        hit == sustain_ ? kMenuCheckedEntry : kMenuEntry);
}

void Ctl_Env_Edit::OnMenuCommand(int data, int command)
{
    const int count = static_cast<int>(segments_.size());
    const bool valid = selected_ >= 0 && selected_ < count;
    switch (command) {
    case kDeleteSegment:
        if (!valid || selected_ + 1 >= count) return;
        segments_.erase(segments_.begin() + selected_);
        // The sustain index follows its point: with sustain at 3, deleting point 1 makes it 2.
        // Deleting the sustain point itself leaves none.
        if (sustain_ == selected_)
            sustain_ = -1;
        else if (sustain_ > selected_)
            --sustain_;
        selected_ = -1;
        PublishSegmentTable();
        Redraw();
        return;
    case kInsertSegment: {
        if (!valid) return;
        // Copied by value, with a zero point standing in before the first one. The new point lands
        // halfway: between (0.1, 1) and (0.5, 0) it gets time 0.3 and level 0.5.
        const env_seg before = selected_ > 0 ? segments_[static_cast<size_t>(selected_) - 1] : env_seg{};
        const env_seg& at = segments_[static_cast<size_t>(selected_)];
        const env_seg inserted{(before.level + at.level) / 2.0f, (before.time + at.time) / 2.0f};
        segments_.insert(segments_.begin() + selected_, inserted);
        // The insertion moves the selected point and those after it up by one, so a sustain mark
        // there moves too. selected_ now names the new point.
        if (sustain_ >= selected_) ++sustain_;
        PublishSegmentTable();
        Redraw();
        return;
    }
    case kSustainSegment:
        if (!valid) return;
        // Choosing the current sustain point again removes the mark.
        sustain_ = sustain_ == selected_ ? -1 : selected_;
        Redraw();
        PublishSegmentTable();
        return;
    default:
        Ctl_SelfDrawing::OnMenuCommand(data, command);
        return;
    }
}

// Does one step of the action in repeat_ per call and returns false once there is none. A push
// that is blocked by a neighbour still returns true, but skips the redraw.
bool Ctl_Env_Edit::OnIdle()
{
    const int count = static_cast<int>(segments_.size());
    const bool valid = selected_ >= 0 && selected_ < count;
    switch (repeat_) {
    case kZoomOut:
        SetSpan(span_ * kZoomFactor);
        break;
    case kZoomIn:
        SetSpan(span_ / kZoomFactor);
        break;
    case kPushEarlier: {
        if (!valid) return true;
        env_seg& s = segments_[static_cast<size_t>(selected_)];
        const float previous = selected_ > 0 ? segments_[static_cast<size_t>(selected_) - 1].time : 0.0f;
        const float moved = std::min(edge_step_, s.time - previous);
        if (!(moved > 0.0f)) return true;
        // Time and scroll change by opposite amounts, so the point keeps its pixel under the mouse
        // while the time axis slides past it. With a step of 0.05, time 0.5 becomes 0.45 and
        // scroll 0 becomes 0.05.
        s.time -= moved;
        scroll_ += moved;
        break;
    }
    case kPushLater: {
        if (!valid) return true;
        env_seg& s = segments_[static_cast<size_t>(selected_)];
        const float next = selected_ + 1 < count ? segments_[static_cast<size_t>(selected_) + 1].time : kLatestTime;
        const float moved = std::min(edge_step_, next - s.time);
        if (!(moved > 0.0f)) return true;
        s.time += moved;
        scroll_ -= moved;
        break;
    }
    default:
        return false;
    }
    Redraw();
    return true;
}

// ---------------------------------------------------------------- mouse and keys

CSize Ctl_Env_Edit::FaceSize(CVisualOb* face) const
{
    OwnerDrawnPanels* panels = GetOwnerDrawnPanels();
    // Without a panel to ask, the size noted at the last paint or click is used. A measured size
    // is at least 1 by 1, because callers divide by it.
    if (!face || !panels) return face_size_;
    const CRect rect = panels->GetRect(*face);
    return CSize(std::max(1, rect.Width()), std::max(1, rect.Height()));
}

void Ctl_Env_Edit::OnLButtonDown(CVisualOb* face, unsigned, int x, int y)
{
    const CSize size = FaceSize(face);
    face_size_ = size;
    repeat_ = kRepeatNone;
    last_x_ = x;
    last_y_ = y;
    dragging_ = false;
    if (OwnerDrawnPanels* panels = GetOwnerDrawnPanels(); panels && face) {
        // OnMouseMove ignores moves without the capture, so both dragging and panning depend on
        // this call.
        panels->SetCapture(*face);
        captured_ = face;
    }
    const int hit = HitTestSegment(x, y, size.cx, size.cy);
    if (hit >= 0) {
        dragging_ = true;
        if (hit != selected_) {
            selected_ = hit;
            Redraw();
        }
        // The time covered by five pixels at the present zoom, used by OnIdle as one push. With
        // span 2 and width 200 it is 0.05.
        edge_step_ = span_ * static_cast<float>(kEdgeStepPixels) / static_cast<float>(size.cx);
        return;
    }
    // Reached only when no point was hit, so a point lying under the buttons takes the click. The
    // right half zooms out and the left half zooms in; the first step happens here and OnIdle
    // repeats it.
    if (y <= kZoomButtonsHeight && x >= size.cx - kZoomButtonsWidth) {
        if (x >= size.cx - kZoomButtonsWidth / 2) {
            repeat_ = kZoomOut;
            SetSpan(span_ * kZoomFactor);
        } else {
            repeat_ = kZoomIn;
            SetSpan(span_ / kZoomFactor);
        }
        Redraw();
        AddToIdleList();
    }
}

void Ctl_Env_Edit::OnLButtonUp(CVisualOb* face, unsigned, int, int)
{
    RemoveFromIdleList();
    repeat_ = kRepeatNone;
    if (OwnerDrawnPanels* panels = GetOwnerDrawnPanels(); panels && face && captured_ == face)
        panels->ReleaseCapture(*face);
    captured_ = nullptr;
    // Panning and zooming end here and leave the value text untouched; only a drag writes it.
    if (!dragging_) return;
    dragging_ = false;
    Redraw();
    WriteValueText();
}

void Ctl_Env_Edit::OnMouseMove(CVisualOb* face, unsigned, int x, int y)
{
    OwnerDrawnPanels* panels = GetOwnerDrawnPanels();
    if (!face || !panels || !panels->HasCapture(*face)) return;
    const CSize size = FaceSize(face);
    const float width = static_cast<float>(size.cx);
    if (dragging_) {
        // A push starts only when the mouse crosses into the ten-pixel strip from inside. Grabbing
        // a point that already lies in the strip therefore does not set the axis sliding.
        if (x < kEdgePixels && last_x_ > kEdgePixels - 1) {
            repeat_ = kPushEarlier;
            AddToIdleList();
        } else if (x > size.cx - kEdgePixels && last_x_ < size.cx - kEdgePixels + 1) {
            repeat_ = kPushLater;
            AddToIdleList();
        } else if (x > kEdgePixels && x < size.cx - kEdgePixels + 1) {
            repeat_ = kRepeatNone;
        }
        if (selected_ >= 0 && selected_ < static_cast<int>(segments_.size())) {
            // Horizontally the point goes to the mouse itself; vertically it moves by the distance
            // since the last event. With width 200, span 2 and no scroll, x = 60 means time 0.6,
            // so a point at 0.5 gets dt 0.1. In a height of 100, ten pixels down make dl 0.2.
            const float dt =
                span_ * static_cast<float>(x) / width - scroll_ - segments_[static_cast<size_t>(selected_)].time;
            const float dl = static_cast<float>(y - last_y_) / (static_cast<float>(size.cy) / 2.0f);
            MoveSelectedSegment(dt, dl);
        }
        Redraw();
        last_x_ = x;
        last_y_ = y;
        // Sent on every move, so the processing object follows the drag; the text waits for the
        // button to be released.
        PublishSegmentTable();
        return;
    }
    // Nothing was grabbed, so the whole view moves with the mouse. The limit below lets time zero
    // come no further than ten pixels in from the left edge.
    scroll_ -= span_ * static_cast<float>(last_x_ - x) / width;
    scroll_ = std::min(scroll_, span_ * static_cast<float>(kPanMarginPixels) / width);
    Redraw();
    last_x_ = x;
    last_y_ = y;
}

void Ctl_Env_Edit::OnKeyDown(CVisualOb* face, int key, int, int flags)
{
    // Skips auto-repeat, so a held key acts once per press.
    if (flags & kPreviousKeyDown) return;
    const int count = static_cast<int>(segments_.size());
    if (selected_ < 0 || selected_ >= count) return;
    const CSize size = FaceSize(face);
    namespace wnd = vn::wnd;
    switch (key) {
    case wnd::VK_TAB: {
        const bool back = (wnd::GetKeyState(wnd::VK_SHIFT) < 0) || (wnd::GetKeyState(wnd::VK_CONTROL) < 0);
        // The selection stops at the first and last point instead of wrapping round.
        if (back && selected_ > 0) --selected_;
        if (!back && selected_ + 1 < count) ++selected_;
        break;
    }
    case wnd::VK_LEFT:
        // One press moves the point by one pixel's worth of time.
        MoveSelectedSegment(-span_ / static_cast<float>(size.cx), 0.0f);
        break;
    case wnd::VK_RIGHT:
        MoveSelectedSegment(span_ / static_cast<float>(size.cx), 0.0f);
        break;
    case wnd::VK_UP:
        // The full height covers levels from -1 to 1, so one pixel is 2 / height: 0.02 for a
        // height of 100. The amount is negative because MoveSelectedSegment subtracts it.
        MoveSelectedSegment(0.0f, -2.0f / static_cast<float>(size.cy));
        break;
    case wnd::VK_DOWN:
        MoveSelectedSegment(0.0f, 2.0f / static_cast<float>(size.cy));
        break;
    default:
        return;
    }
    Redraw();
}

// ---------------------------------------------------------------- painting

void Ctl_Env_Edit::OnPaint(CVisualOb* face, CDC& dc)
{
    const CSize size = FaceSize(face);
    // Noted for FaceSize, which falls back on it when it has no panel to measure.
    face_size_ = size;
    const int w = size.cx;
    const int h = size.cy;
    const float p = static_cast<float>(w) / span_;  // pixels per second
    const int mid = h / 2;

    CPen axis(gdi::PS_SOLID, 1, kAxisColour);
    CPen* old_pen = dc.SelectObject(&axis);
    dc.MoveTo(0, mid);
    dc.LineTo(w, mid);
    dc.MoveTo(w / 2, 0);
    dc.LineTo(w / 2, h);

    // Time ticks, every tenth one longer; some carry their time.
    const bool fine = p > 400.0f;
    const float step = fine ? 0.01f : 0.1f;
    // Ticks between two labels, a multiple of five aiming at some 50 pixels. At 100 pixels per
    // second ticks are 10 pixels apart, so (5 + 3) / 5 * 5 = 5 and labels are 50 pixels apart.
    // When ticks are wide enough the result is 0, and each one gets a label.
    int k = (static_cast<int>(50.0f / (p * step)) + 3) / 5 * 5;
    if (k == 0) k = 1;
    OwnerDrawnPanels* panels = GetOwnerDrawnPanels();
    OwnerDrawnFontStyle style;
    const bool has_font = face && panels && panels->GetFontStyle(*face, u"tty", style) && style.font != 0;
    gdi::HGDIOBJ old_font = nullptr;
    if (has_font) {
        old_font = dc.SelectObject(reinterpret_cast<gdi::HGDIOBJ>(style.font));
        dc.SetTextColor(static_cast<gdi::COLORREF>(style.colour));
    }
    dc.SetBkMode(gdi::TRANSPARENT);
    dc.SetTextAlign(gdi::TA_CENTER | gdi::TA_TOP);
    constexpr int kMaxTicks = 100000;
    // Starts at time zero even when that is scrolled off to the left, and ends at the right edge;
    // the cap bounds the loop whatever the scroll.
    for (int n = 0; n < kMaxTicks; ++n) {
        const float fx = p * (scroll_ + static_cast<float>(n) * step);
        if (fx > static_cast<float>(w)) break;
        const int x = static_cast<int>(fx);
        const int half = n % 10 == 0 ? 4 : 2;
        dc.MoveTo(x, mid - half);
        // LineTo leaves out its end pixel, so the extra one makes the tick reach equally far above
        // and below the axis.
        dc.LineTo(x, mid + half + 1);
        if (has_font && n % k == 0) {
            CString label;
            label.Format(fine ? u"%2.2f" : u"%2.1f", static_cast<double>(static_cast<float>(n) * step));
            dc.TextOut(x, mid - half - style.character_height, label);
        }
    }
    if (has_font) {
        dc.SetTextAlign(gdi::TA_LEFT | gdi::TA_TOP);
        for (const int volts : {-10, -5, 0, 5, 10}) {
            CString label;
            label.Format(u"%2.1f", static_cast<double>(volts));
            // Level 1 is labelled 10, so 20 units fill the height: with a height of 200, the 5
            // stands 50 pixels above the middle.
            dc.TextOut(w / 2 + 2, mid - volts * h / 20 - style.character_height / 2, label);
        }
        // The font belongs to the panel's style, so the previous one goes back into the context
        // once the labels are done.
        dc.SelectObject(old_font);
    }

    // The envelope: a line through each point, each point in a square.
    CPen line(gdi::PS_SOLID, 1, kLineColour);
    CPen selected(gdi::PS_SOLID, 1, kSelectedColour);
    // A hollow brush keeps Rectangle from painting over the lines inside the squares.
    gdi::HGDIOBJ old_brush = dc.SelectObject(gdi::GetStockObject(gdi::NULL_BRUSH));
    // The first line starts at time 0 and level 0, the same start that BuildSegmentTable counts
    // from.
    int px = static_cast<int>(scroll_ * p);
    int py = mid;
    for (size_t i = 0; i < segments_.size(); ++i) {
        const int x = static_cast<int>((scroll_ + segments_[i].time) * p);
        const int y = static_cast<int>(static_cast<float>(mid) - segments_[i].level * static_cast<float>(h) / 2.0f);
        // The pen also draws the line leading up to the point, so that line is highlighted along
        // with the selected square.
        dc.SelectObject(static_cast<int>(i) == selected_ ? &selected : &line);
        dc.MoveTo(px, py);
        dc.LineTo(x, y);
        dc.Rectangle(x - 3, y - 3, x - 3 + kSquare, y - 3 + kSquare);
        if (static_cast<int>(i) == sustain_) {
            // A letter S above the square, or below it near the top.
            const int top = y - 3 < 7 ? y + 3 + 8 : y - 3 - 8 - kSquare;
            const gdi::POINT s[] = {{x - 3, top + kSquare},     {x + 3, top + kSquare}, {x + 3, top + kSquare / 2},
                                    {x - 3, top + kSquare / 2}, {x - 3, top},           {x + 3, top}};
            dc.Polyline(s, 6);
        }
        px = x;
        py = y;
    }
    dc.SelectObject(old_brush);

    // The border and the zoom buttons: "+" on the left, "-" on the right.
    dc.SelectObject(&line);
    // The old brush was just put back, and with a filled one the border rectangle would cover the
    // whole drawing.
    dc.SelectObject(gdi::GetStockObject(gdi::NULL_BRUSH));
    dc.Rectangle(0, 0, w, h);
    CPen glass(gdi::PS_SOLID, 1, kGlassColour);
    dc.SelectObject(&glass);
    CBrush white(gdi::RGB(255, 255, 255));
    const int bx = w - 25;
    const gdi::RECT buttons{bx, 1, bx + kZoomButtonsWidth, 1 + kZoomButtonsHeight};
    dc.FillRect(&buttons, &white);
    // Each pass draws a magnifying glass: a circle, a slanting handle and a minus sign. The
    // upright stroke after the loop turns the left one into a plus.
    for (const int cx : {bx + 5, bx + 17}) {
        dc.Ellipse(cx - 4, 2, cx + 4, 10);
        dc.MoveTo(cx + 2, 8);
        dc.LineTo(cx + 5, 11);
        dc.MoveTo(cx - 2, 6);
        dc.LineTo(cx + 3, 6);
    }
    dc.MoveTo(bx + 5, 4);
    dc.LineTo(bx + 5, 9);
    // The pens made here are destroyed on return, and GDI cannot delete a pen that is still
    // selected, so the original has to go back first.
    dc.SelectObject(old_pen);
}
