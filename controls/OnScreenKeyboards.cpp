/*
 * Turns mouse and computer-key input into notes, records which notes are down and paints them.
 * Both inputs end in Press and Release, which send the change to the processing module, update
 * keys_ and ask for a redraw; without that module they do nothing. The mouse path goes through
 * NoteFromPoint, whose key width formula OnPaint repeats, so a change to one needs the same change
 * in the other. last_note_ links button down, move and up, and the latch decides whether letting
 * go releases a key.
 */
#include "controls/OnScreenKeyboards.h"

#include <algorithm>
#include <string_view>

#include "document/DocumentCodes.h"
#include "document/NotificationCodes.h"
#include "document/OwnerDrawnPanels.h"
#include "document/PanelRect.h"
#include "engine/ug_base.h"
#include "gui/GuiState.h"
#include "platform/gdi/CGdiObject.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CException.h"
#include "platform/wnd/Input.h"
#include "platform/wnd/Messages.h"

// As in MFC, an archive names the class and schema of the objects it holds, so a renamed class or
// a changed number affects projects already saved.
IMPLEMENT_SERIAL(Ctl_Keyboard, Ctl_SelfDrawing, 1)
IMPLEMENT_SERIAL(Ctl_Keyboard2, CUG, 1)

namespace {

namespace gdi = vn::gdi;

constexpr int kPreviousKeyDown = 0x4000;
constexpr int kWhitesPerOctave = 7;
constexpr gdi::COLORREF kDownColour = gdi::RGB(255, 0, 0);
constexpr gdi::COLORREF kLatchOnColour = gdi::RGB(0, 240, 0);
constexpr gdi::COLORREF kLatchOffColour = gdi::RGB(100, 100, 100);

// The computer keys, as key presses deliver them: upper-case letters and
// digits only (the codes of the lower-case letters are other keys).
struct KeyNote {
    char16_t key;
    int note;
};
constexpr KeyNote kKeyNotes[] = {
    {u'Z', 48}, {u'S', 49}, {u'X', 50}, {u'D', 51}, {u'C', 52}, {u'V', 53}, {u'G', 54}, {u'B', 55},
    {u'H', 56}, {u'N', 57}, {u'J', 58}, {u'M', 59}, {u'Q', 60}, {u'2', 61}, {u'W', 62}, {u'3', 63},
    {u'E', 64}, {u'R', 65}, {u'5', 66}, {u'T', 67}, {u'6', 68}, {u'Y', 69}, {u'7', 70}, {u'U', 71},
    {u'I', 72}, {u'9', 73}, {u'O', 74}, {u'0', 75}, {u'P', 76},
};

bool ShiftOrCtrl()
{
    // GetKeyState sets the top bit of its short result while the key is down, which makes the
    // result negative.
    return vn::wnd::GetKeyState(vn::wnd::VK_SHIFT) < 0 || vn::wnd::GetKeyState(vn::wnd::VK_CONTROL) < 0;
}

}  // namespace

Ctl_Keyboard2::Ctl_Keyboard2() : hasOwnerDrawn(this, true) {}

Ctl_Keyboard2::Ctl_Keyboard2(Module_Info* type) : CUG(type), hasOwnerDrawn(this, true) {}

void Ctl_Keyboard2::Serialize(CArchive& ar)
{
    CUG::Serialize(ar);
    SerializePanelRect(ar, panel_rect_);
}

DocRect Ctl_Keyboard2::GetRect(int viewKind)
{
    return viewKind == VIEW_PANEL ? panel_rect_ : CUG::GetRect(viewKind);
}

void Ctl_Keyboard2::SetRect(int viewKind, const DocRect& rect)
{
    if (viewKind != VIEW_PANEL) {
        CUG::SetRect(viewKind, rect);
        return;
    }
    SetPanelRect(static_cast<CUG&>(*this), panel_rect_, rect);
}

void Ctl_Keyboard2::CreatePanelObject(CVisualOb* parent, GuiPinOwnerMap* owners)
{
    if (OwnerDrawnPanels* panels = GetOwnerDrawnPanels(); panels && parent) panels->SetResizable(*parent);
    hasOwnerDrawn::CreatePanelObject(parent, owners);
}

void Ctl_Keyboard2::OnPanelObjectCreated(CVisualOb* face)
{
    KeyListenerVisual = face;
}

void Ctl_Keyboard2::ForgetDspModule()
{
    // Without the module no note-off can be sent, so held keys are only cleared here; the latch
    // keeps its state.
    keys_.fill(0);
    CUG::Notify(NOTIFY_REDRAW, nullptr);
    CUG::ForgetDspModule();
}

int Ctl_Keyboard2::NoteFromPoint(int x, int y, int width, int height)
{
    // Positions count two per white key, even for the keys and odd for the gaps between them. At
    // width 120 a key is 6 wide, so x = 20 in the lower half gives position 20 / 6 * 2 = 6.
    const int c = width / 50 + 4;
    int s = x / c * 2;
    // In the upper half the nearest line between two white keys decides: with keys 6 wide, x = 7
    // gives 10 / 6 * 2 - 1 = 1, which is note 37.
    const int t = (x + c / 2) / c * 2 - 1;
    if (y < height / 2 && t % 14 != 0 && t % 14 != 5) s = t;
    const int octave = s / 14;
    s %= 14;
    // E and F have no black key between them, so positions from F on lose one: 6 becomes 5, and 36
    // + 5 is note 41.
    if (s > 4) --s;
    if (s > 11) --s;
    return std::clamp(s + 12 * octave + kFirstWhiteNote, 0, 127);
}

int Ctl_Keyboard2::NoteOfKey(int key)
{
    for (const KeyNote& k : kKeyNotes)
        if (k.key == key) return k.note;
    return -1;
}

CSize Ctl_Keyboard2::FaceSize(CVisualOb* face) const
{
    OwnerDrawnPanels* panels = GetOwnerDrawnPanels();
    if (!face || !panels) return CSize(120, 19);
    const CRect rect = panels->GetRect(*face);
    return CSize(std::max(1, rect.Width()), std::max(1, rect.Height()));
}

void Ctl_Keyboard2::Post(int code, int note)
{
    if (ug_base* dsp = GetDspModule()) dsp->PostUiNotify(code, note);
}

void Ctl_Keyboard2::Press(int note)
{
    if (!GetDspModule()) return;
    last_note_ = note;
    uint8_t& key = keys_[static_cast<size_t>(note)];
    // With the latch on, pressing a key that is down releases it. The index needs a note of 0 to
    // 127, which the clamp in NoteFromPoint and the key table both give.
    if (latch_ && key) {
        Post(kNoteOff, note);
        key = 0;
    } else {
        key = 1;
        Post(kNoteOn, note);
    }
    CUG::Notify(NOTIFY_REDRAW, nullptr);
}

void Ctl_Keyboard2::Release(int note)
{
    // IsDown also turns away notes out of range, and a key that is already up sends no second
    // note-off.
    if (!GetDspModule() || !IsDown(note)) return;
    Post(kNoteOff, note);
    keys_[static_cast<size_t>(note)] = 0;
    CUG::Notify(NOTIFY_REDRAW, nullptr);
}

void Ctl_Keyboard2::OnLButtonDown(CVisualOb* face, unsigned, int x, int y)
{
    if (x <= kLatchCorner && y <= kLatchCorner) {
        latch_ = !latch_;
        // Turning the latch off releases the keys it held; Release skips those that are up.
        if (!latch_)
            for (int n = 0; n < 128; ++n) Release(n);
        CUG::Notify(NOTIFY_REDRAW, nullptr);
        return;
    }
    const CSize size = FaceSize(face);
    const int note = NoteFromPoint(x, y, size.cx, size.cy);
    if (OwnerDrawnPanels* panels = GetOwnerDrawnPanels(); panels && face) panels->SetCapture(*face);
    Press(note);
}

void Ctl_Keyboard2::OnMouseMove(CVisualOb* face, unsigned, int x, int y)
{
    OwnerDrawnPanels* panels = GetOwnerDrawnPanels();
    // Moves count only while the face holds the capture taken in OnLButtonDown, so merely passing
    // over the keys plays nothing.
    if (!face || !panels || !panels->HasCapture(*face)) return;
    const CSize size = FaceSize(face);
    const int note = NoteFromPoint(x, y, size.cx, size.cy);
    if (note == last_note_) return;
    // Press overwrites last_note_, so the old note is saved first. The new note starts before the
    // old one ends.
    const int previous = last_note_;
    Press(note);
    if (!latch_ && previous >= 0) Release(previous);
}

void Ctl_Keyboard2::OnLButtonUp(CVisualOb* face, unsigned, int, int)
{
    if (OwnerDrawnPanels* panels = GetOwnerDrawnPanels(); panels && face) panels->ReleaseCapture(*face);
    if (!latch_ && last_note_ >= 0) Release(last_note_);
    last_note_ = -1;
}

void Ctl_Keyboard2::OnKeyDown(CVisualOb*, int key, int, int flags)
{
    // Auto-repeat sends further key-downs for a held key; each would start the note again or, with
    // the latch on, toggle it.
    if ((flags & kPreviousKeyDown) || ShiftOrCtrl()) return;
    const int note = NoteOfKey(key);
    if (note >= 0) Press(note);
}

void Ctl_Keyboard2::OnKeyUp(CVisualOb*, int key, int, int)
{
    if (ShiftOrCtrl() || latch_) return;
    const int note = NoteOfKey(key);
    if (note >= 0) Release(note);
}

void Ctl_Keyboard2::OnPaint(CVisualOb* face, CDC& dc)
{
    const CSize size = FaceSize(face);
    const int w = size.cx;
    const int h = size.cy;
    const int c = w / 50 + 4;
    const int black_width = 2 * c / 3;
    CBrush white(gdi::RGB(255, 255, 255));
    CBrush red(kDownColour);
    CBrush black(gdi::RGB(0, 0, 0));
    const gdi::RECT all{0, 0, w, h};
    dc.FillRect(&all, &white);
    CPen pen(gdi::PS_SOLID, 1, gdi::RGB(0, 0, 0));
    CPen* old_pen = dc.SelectObject(&pen);
    // White keys; the next white note is + 2, or + 1 after E and after B.
    int note = kFirstWhiteNote;
    for (int x = 0; x < w; x += c) {
        dc.MoveTo(x, 0);
        dc.LineTo(x, h);
        if (IsDown(note)) {
            const gdi::RECT key{x, 0, x + c, h};
            dc.FillRect(&key, &red);
        }
        const int in_octave = note % 12;
        note += in_octave == 4 || in_octave == 11 ? 1 : 2;
    }
    // Black keys: none at the 3rd and 7th white position of each group.
    note = kFirstWhiteNote + 1;
    int position = 1;
    // Each black key straddles the line between two white ones: with c = 6 it is 4 wide, and the
    // first spans 4 to 8 around the line at 6.
    for (int x = black_width; x < w; x += c, ++position) {
        const int in_group = (position - 1) % kWhitesPerOctave + 1;
        // These gaps advance x but not the note, because the step of 3 below has already passed
        // over them, as from 39 to 42.
        if (in_group == 3 || in_group == 7) continue;
        const gdi::RECT key{x, 0, x + black_width, h / 2};
        dc.FillRect(&key, IsDown(note) ? &red : &black);
        const int in_octave = note % 12;
        note += in_octave == 3 || in_octave == 10 ? 3 : 2;
    }
    // The pen has to leave the device context before its destructor deletes it.
    dc.SelectObject(old_pen);
    // The latch mark.
    OwnerDrawnPanels* panels = GetOwnerDrawnPanels();
    OwnerDrawnFontStyle style;
    if (face && panels && panels->GetFontStyle(*face, u"tty", style) && style.font != 0) {
        const gdi::HGDIOBJ old_font = dc.SelectObject(reinterpret_cast<gdi::HGDIOBJ>(style.font));
        dc.SetBkMode(gdi::OPAQUE);
        dc.SetTextAlign(gdi::TA_LEFT | gdi::TA_TOP);
        dc.SetTextColor(latch_ ? kLatchOnColour : kLatchOffColour);
        dc.TextOut(0, 0, std::u16string_view(u"T"));
        dc.SelectObject(old_font);
    }
}
