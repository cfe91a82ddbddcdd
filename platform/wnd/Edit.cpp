// The edit control: one line (scrolled sideways to keep the caret shown) or
// several lines ("\r\n" between them; broken between words unless
// ES_AUTOHSCROLL). Typing, deleting, selecting with keys and the mouse,
// cut, copy and paste within the process, one level of undo; EN_UPDATE and
// EN_CHANGE after every change of the text, EN_SETFOCUS and EN_KILLFOCUS.

#include <algorithm>
#include <vector>

#include "platform/text/CString.h"
#include "platform/wnd/ControlCommon.h"
#include "platform/wnd/Cursors.h"

namespace vn::wnd::detail {
namespace {

// Window messages arrive in EditProc, which works on one EditState per control holding the text,
// the selection and the scroll position. Typing, deleting and pasting go through Replace, which
// filters the input, applies the limit, keeps the undo copy and ends in Changed, where the control
// scrolls, repaints and notifies. Key and mouse movement goes through MoveCaret, which scrolls and
// repaints without notifying. The line layout is not stored: painting, hit testing and scrolling
// call Lines with a fresh Measure, so a new font, size or text needs no cache to be reset, at the
// price of measuring again.
constexpr int kDefaultLimit = 30000;
constexpr int kDefaultMargin = 1;

// One string for the whole process, so text cut or copied in one edit control can be pasted into
// another; it starts empty and is built on first use.
std::u16string& Clipboard()
{
    static std::u16string text;
    return text;
}

// A half-open range [start, end) of indices into the text. Where a paragraph is wrapped, the end
// of one line equals the start of the next; at a real line break the one or two break characters
// lie between them.
struct Line {
    int start = 0;  // index of the first character
    int end = 0;    // past the last shown character (line break excluded)
};

struct EditState final : ControlData {
    std::u16string text;
    // anchor and caret are indices from 0 to the text's length. The selection runs from the
    // smaller to the larger, so equal values mean that nothing is selected, and the caret may
    // stand at either end.
    int anchor = 0;
    int caret = 0;
    // Pixels by which the text is shifted to the left; LineX subtracts it when a line is too wide
    // for its alignment to apply.
    int scrollX = 0;
    int firstLine = 0;
    int leftMargin = kDefaultMargin;
    int rightMargin = kDefaultMargin;
    int limit = kDefaultLimit;
    bool modified = false;
    bool focused = false;
    bool tracking = false;
    // A client x in pixels, or -1 when no column is being kept and VerticalMove has to take it
    // from the caret.
    int wantX = -1;  // column kept while moving up and down
    // A copy of the whole text from before the last undoable change; it means something only while
    // undoable is set.
    std::u16string undoText;
    int undoCaret = 0;
    bool undoable = false;
};

bool Multi(HWND h)
{
    return (StyleOf(h) & ES_MULTILINE) != 0;
}
bool ReadOnly(HWND h)
{
    return (StyleOf(h) & ES_READONLY) != 0;
}
int SelMin(const EditState& s)
{
    return std::min(s.anchor, s.caret);
}
int SelMax(const EditState& s)
{
    return std::max(s.anchor, s.caret);
}

// Measures text in the control's font.
class Measure {
public:
    explicit Measure(HWND h)
    {
        dc_ = GetDC(nullptr);
        old_ = vn::gdi::SelectObject(dc_, ControlFont(h));
        vn::gdi::GetTextMetrics(dc_, &tm_);
    }
    ~Measure()
    {
        vn::gdi::SelectObject(dc_, old_);
        ReleaseDC(nullptr, dc_);
    }
    Measure(const Measure&) = delete;
    Measure& operator=(const Measure&) = delete;
    int Width(std::u16string_view t) const
    {
        SIZE size{};
        vn::gdi::GetTextExtentPoint32(dc_, t, &size);
        return size.cx;
    }
    // The index in t nearest to x pixels from its start.
    int Nearest(std::u16string_view t, int x) const
    {
        if (t.empty() || x <= 0) return 0;
        std::vector<int> ends(t.size());
        // The huge extent and the null fit count ask for the running width after every character,
        // with nothing cut off.
        vn::gdi::GetTextExtentExPoint(dc_, t, 1 << 30, nullptr, ends.data(), nullptr);
        int previous = 0;
        for (std::size_t i = 0; i < t.size(); ++i) {
            // A character is passed once x reaches its middle. With widths ending at 10 and 20, x
            // = 4 is below (0 + 10 + 1) / 2 = 5 and gives 0, x = 5 gives 1, and x = 15 gives 2.
            if (x < (previous + ends[i] + 1) / 2) return static_cast<int>(i);
            previous = ends[i];
        }
        return static_cast<int>(t.size());
    }
    const vn::gdi::TEXTMETRICW& Metrics() const { return tm_; }

private:
    HDC dc_;
    HFONT old_;
    vn::gdi::TEXTMETRICW tm_;
};

// The text as drawn. A password becomes the same number of asterisks, so an index into the text is
// valid in the shown string too; code that places the caret or the selection must measure this
// string, not the text.
std::u16string Shown(HWND h, const std::u16string& text)
{
    if (StyleOf(h) & ES_PASSWORD) return std::u16string(text.size(), u'*');
    return text;
}

int Available(HWND h, const EditState& s)
{
    RECT c;
    GetClientRect(h, &c);
    // At least 1, so that a control narrower than its margins still gives a usable width.
    return std::max(1, static_cast<int>(c.right) - s.leftMargin - s.rightMargin);
}

// Splits the text into display lines, and answers at least one line even for empty text, which
// lets callers index the result without a check. The outer loop takes one paragraph at a time, and
// the inner one wraps it when ES_AUTOHSCROLL is absent.
std::vector<Line> Lines(HWND h, const EditState& s, const Measure& m)
{
    std::vector<Line> lines;
    const std::u16string& t = s.text;
    if (!Multi(h)) {
        lines.push_back(Line{0, static_cast<int>(t.size())});
        return lines;
    }
    const bool wrap = !(StyleOf(h) & ES_AUTOHSCROLL);
    const int width = Available(h, s);
    int start = 0;
    const int n = static_cast<int>(t.size());
    while (true) {
        int end = start;
        while (end < n && t[static_cast<std::size_t>(end)] != u'\r' && t[static_cast<std::size_t>(end)] != u'\n') ++end;
        // Break the paragraph [start, end) into lines that fit.
        int lineStart = start;
        while (wrap && end - lineStart > 1 &&
               m.Width(std::u16string_view(t).substr(static_cast<std::size_t>(lineStart),
                                                     static_cast<std::size_t>(end - lineStart))) > width) {
            // Starting one character in means that a line takes at least one character even if
            // that is wider than the control; otherwise the loop would make no progress.
            int cut = lineStart + 1;
            int lastSpace = -1;
            while (cut < end &&
                   m.Width(std::u16string_view(t).substr(static_cast<std::size_t>(lineStart),
                                                         static_cast<std::size_t>(cut + 1 - lineStart))) <= width) {
                if (t[static_cast<std::size_t>(cut)] == u' ') lastSpace = cut;
                ++cut;
            }
            // Breaks after the last space that fitted, which stays on the upper line. With room
            // for five equal characters, "one two" stops at cut 5, finds the space at 3 and breaks
            // at 4, giving {0, 4} and {4, 7}. Without such a space the word is split at cut.
            if (lastSpace > lineStart) cut = lastSpace + 1;
            lines.push_back(Line{lineStart, cut});
            lineStart = cut;
        }
        lines.push_back(Line{lineStart, end});
        if (end >= n) break;
        // "\r\n" is skipped as one break, a lone '\r' or '\n' as a break of one character.
        start = end + ((t[static_cast<std::size_t>(end)] == u'\r' && end + 1 < n &&
                        t[static_cast<std::size_t>(end + 1)] == u'\n')
                           ? 2
                           : 1);
        if (start > n) break;
        // Text ending in a line break has an empty last line for the caret to stand on: "ab\r\n"
        // gives {0, 2} and {4, 4}.
        if (start == n) {
            lines.push_back(Line{n, n});
            break;
        }
    }
    return lines;
}

int LineOf(const std::vector<Line>& lines, int index)
{
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (index <= lines[i].end) return static_cast<int>(i);
    }
    return static_cast<int>(lines.size()) - 1;
}

// x of a line's start in client coordinates (alignment and scrolling).
int LineX(HWND h, const EditState& s, const Measure& m, const Line& line)
{
    const int width = m.Width(
        Shown(h, s.text).substr(static_cast<std::size_t>(line.start), static_cast<std::size_t>(line.end - line.start)));
    const int room = Available(h, s);
    const DWORD style = StyleOf(h);
    int x = s.leftMargin - s.scrollX;
    // Alignment replaces the scroll offset while the line is narrower than the room. Centred with
    // a left margin of 1, room 98 and width 40, the line starts at 1 + 29 = 30. A wider line is
    // placed by scrollX whatever its alignment.
    if (width < room) {
        if (style & ES_CENTER)
            x = s.leftMargin + (room - width) / 2;
        else if (style & ES_RIGHT)
            x = s.leftMargin + room - width;
    }
    return x;
}

// A single line is centred vertically: height 21 with a font height of 13 gives 4. Several lines
// start at 0, and IndexAt relies on that when it divides y by the line height.
int TopOfText(HWND h, const Measure& m)
{
    if (Multi(h)) return 0;
    RECT c;
    GetClientRect(h, &c);
    return std::max(0, (static_cast<int>(c.bottom) - m.Metrics().tmHeight) / 2);
}

// Adjusts scrollX and firstLine so that the caret is in view. It does not repaint; the caller
// calls Redraw afterwards.
void EnsureCaretShown(HWND h, EditState& s)
{
    Measure m(h);
    const std::vector<Line> lines = Lines(h, s, m);
    const int li = LineOf(lines, s.caret);
    const Line& line = lines[static_cast<std::size_t>(li)];
    const std::u16string shown = Shown(h, s.text);
    const int room = Available(h, s);
    const int lineWidth = m.Width(std::u16string_view(shown).substr(static_cast<std::size_t>(line.start),
                                                                    static_cast<std::size_t>(line.end - line.start)));
    const int caretX = m.Width(std::u16string_view(shown).substr(static_cast<std::size_t>(line.start),
                                                                 static_cast<std::size_t>(s.caret - line.start)));
    // A left-aligned line that fits needs no scrolling, so an offset left over from longer text is
    // dropped here.
    if (lineWidth < room && !(StyleOf(h) & (ES_CENTER | ES_RIGHT))) s.scrollX = std::min(s.scrollX, 0);
    // Jumps a quarter of the room past the edge, so that typing on does not scroll at each
    // character. With room 100 and the caret at 130, scrollX becomes 55 and the caret shows at 75;
    // going back to 40, it becomes 15 and the caret shows at 25.
    if (caretX - s.scrollX > room) s.scrollX = caretX - room + room / 4;
    if (caretX - s.scrollX < 0) s.scrollX = std::max(0, caretX - room / 4);
    if (s.scrollX < 0) s.scrollX = 0;
    if (Multi(h)) {
        RECT c;
        GetClientRect(h, &c);
        const int visible =
            std::max(1, static_cast<int>(c.bottom) / std::max(1, static_cast<int>(m.Metrics().tmHeight)));
        if (li < s.firstLine) s.firstLine = li;
        if (li >= s.firstLine + visible) s.firstLine = li - visible + 1;
    }
}

// The common end of Replace and undo. Text, caret and anchor must already be in their new state,
// since a handler of the notifications may read them back.
void Changed(HWND h, EditState& s)
{
    s.modified = true;
    EnsureCaretShown(h, s);
    Redraw(h);
    NotifyCommand(h, EN_UPDATE);
    // The handler of EN_UPDATE may have destroyed the control, hence the check before the second
    // notification.
    if (IsWindow(h)) NotifyCommand(h, EN_CHANGE);
}

// Makes incoming text fit the control's style, dropping characters rather than refusing the whole:
// with ES_NUMBER "-12" becomes "12", and a single line turns "a\r\nb" into "ab". The length limit
// is left to the callers.
std::u16string Filter(HWND h, std::u16string_view in)
{
    const DWORD style = StyleOf(h);
    std::u16string out;
    for (char16_t c : in) {
        if ((style & ES_NUMBER) && (c < u'0' || c > u'9')) continue;
        if (!Multi(h) && (c == u'\r' || c == u'\n')) continue;
        if (style & ES_UPPERCASE) c = vn::text::ToUpper(c);
        if (style & ES_LOWERCASE) c = vn::text::ToLower(c);
        out.push_back(c);
    }
    return out;
}

// Replaces the selection; false when nothing may change.
bool Replace(HWND h, EditState& s, std::u16string_view insert, bool keepUndo = true)
{
    std::u16string in = Filter(h, insert);
    const int a = SelMin(s), b = SelMax(s);
    // The selected characters are about to go, so they count as free room: limit 10, 8 characters
    // and 3 selected leave 10 - 5 = 5. The result is negative when the limit was set below the
    // length of the present text, hence the clamp to 0 below.
    const int room = s.limit - (static_cast<int>(s.text.size()) - (b - a));
    if (room < static_cast<int>(in.size())) {
        in.resize(static_cast<std::size_t>(std::max(room, 0)));
        NotifyCommand(h, EN_MAXTEXT);
    }
    // Nothing to insert and nothing to remove: the undo copy and the modified flag stay as they
    // are, and no change is notified. An empty insert over a selection goes on and deletes it.
    if (in.empty() && a == b) return false;
    if (keepUndo) {
        s.undoText = s.text;
        s.undoCaret = s.caret;
        s.undoable = true;
    }
    s.text = s.text.substr(0, static_cast<std::size_t>(a)) + in + s.text.substr(static_cast<std::size_t>(b));
    s.anchor = s.caret = a + static_cast<int>(in.size());
    s.wantX = -1;
    Changed(h, s);
    return true;
}

bool IsBreak(char16_t c)
{
    return c == u'\r' || c == u'\n';
}

// One character back or forward; a line break of two characters counts once.
int Step(const EditState& s, int at, int direction)
{
    const int n = static_cast<int>(s.text.size());
    if (direction < 0) {
        if (at <= 0) return 0;
        if (at >= 2 && s.text[static_cast<std::size_t>(at - 1)] == u'\n' &&
            s.text[static_cast<std::size_t>(at - 2)] == u'\r')
            return at - 2;
        return at - 1;
    }
    if (at >= n) return n;
    if (at + 1 < n && s.text[static_cast<std::size_t>(at)] == u'\r' &&
        s.text[static_cast<std::size_t>(at + 1)] == u'\n')
        return at + 2;
    return at + 1;
}

// A word is a run of anything but spaces and line breaks, so punctuation belongs to it. Back goes
// over the gap and then to the word's start; forward goes over the rest of the word and then the
// gap. In "one two", 5 goes back to 4, 4 goes back to 0, and 1 goes forward to 4.
int WordStep(const EditState& s, int at, int direction)
{
    const int n = static_cast<int>(s.text.size());
    auto word = [&](int i) {
        return i >= 0 && i < n && s.text[static_cast<std::size_t>(i)] != u' ' &&
               !IsBreak(s.text[static_cast<std::size_t>(i)]);
    };
    if (direction < 0) {
        int i = at;
        while (i > 0 && !word(i - 1)) --i;
        while (i > 0 && word(i - 1)) --i;
        return i;
    }
    int i = at;
    while (i < n && word(i)) ++i;
    while (i < n && !word(i)) ++i;
    return i;
}

void MoveCaret(HWND h, EditState& s, int to, bool extend)
{
    s.caret = std::clamp(to, 0, static_cast<int>(s.text.size()));
    // Leaving the anchor in place is what makes or extends a selection.
    if (!extend) s.anchor = s.caret;
    EnsureCaretShown(h, s);
    Redraw(h);
}

// Turns a client point into a text index. The line is clamped to those that exist, so points
// outside the control work during a drag: with a line height of 13, y = -20 means one line above
// firstLine, and MoveCaret then scrolls to it.
int IndexAt(HWND h, EditState& s, POINT p)
{
    Measure m(h);
    const std::vector<Line> lines = Lines(h, s, m);
    int li = 0;
    if (Multi(h))
        li = std::clamp(s.firstLine + p.y / std::max(1, static_cast<int>(m.Metrics().tmHeight)), 0,
                        static_cast<int>(lines.size()) - 1);
    const Line& line = lines[static_cast<std::size_t>(li)];
    const std::u16string shown = Shown(h, s.text);
    const int x = p.x - LineX(h, s, m, line);
    return line.start + m.Nearest(std::u16string_view(shown).substr(static_cast<std::size_t>(line.start),
                                                                    static_cast<std::size_t>(line.end - line.start)),
                                  x);
}

// Moves by display lines, wrapped ones included, while aiming at the x where the movement began.
// From x = 80 through a line ending at 30, the caret stops at that line's end, then returns to
// about 80 on a longer line. At the first or last line the target is clamped to the same line.
void VerticalMove(HWND h, EditState& s, int lines, bool extend)
{
    Measure m(h);
    const std::vector<Line> all = Lines(h, s, m);
    const int li = LineOf(all, s.caret);
    const std::u16string shown = Shown(h, s.text);
    const Line& cur = all[static_cast<std::size_t>(li)];
    if (s.wantX < 0)
        s.wantX = LineX(h, s, m, cur) +
                  m.Width(std::u16string_view(shown).substr(static_cast<std::size_t>(cur.start),
                                                            static_cast<std::size_t>(s.caret - cur.start)));
    const int target = std::clamp(li + lines, 0, static_cast<int>(all.size()) - 1);
    const Line& next = all[static_cast<std::size_t>(target)];
    const int keep = s.wantX;
    const int index =
        next.start + m.Nearest(std::u16string_view(shown).substr(static_cast<std::size_t>(next.start),
                                                                 static_cast<std::size_t>(next.end - next.start)),
                               keep - LineX(h, s, m, next));
    MoveCaret(h, s, index, extend);
    s.wantX = keep;
}

void Paint(HWND h, EditState& s)
{
    ControlPaint paint(h);
    HDC dc = paint.dc();
    if (!dc) return;
    const bool enabled = IsWindowEnabled(h);
    // A read-only or disabled control asks for its colours as a static one does.
    HBRUSH back = ControlColors(h, dc, (ReadOnly(h) || !enabled) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
    RECT client = paint.client();
    vn::gdi::FillRect(dc, &client, back);
    // Read after ControlColors, so that a text colour set on the DC there is used.
    const vn::gdi::COLORREF textColour =
        enabled ? vn::gdi::GetTextColor(dc) : vn::gdi::GetSysColor(vn::gdi::COLOR_GRAYTEXT);
    vn::gdi::SetBkMode(dc, vn::gdi::TRANSPARENT);
    Measure m(h);
    const int lineHeight = m.Metrics().tmHeight;
    const std::vector<Line> lines = Lines(h, s, m);
    const std::u16string shown = Shown(h, s.text);
    const int top = TopOfText(h, m);
    const bool showSelection = s.focused || (StyleOf(h) & ES_NOHIDESEL);
    const int a = SelMin(s), b = SelMax(s);
    const int first = Multi(h) ? s.firstLine : 0;
    for (int li = first; li < static_cast<int>(lines.size()); ++li) {
        const int y = top + (li - first) * lineHeight;
        if (y > client.bottom) break;
        const Line& line = lines[static_cast<std::size_t>(li)];
        const int x = LineX(h, s, m, line);
        const std::u16string_view all(shown);
        auto piece = [&](int from, int to) {
            return all.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
        };
        vn::gdi::SetTextColor(dc, textColour);
        vn::gdi::TextOut(dc, x, y, piece(line.start, line.end));
        // Clips the selection to this line: [2, 6) over {0, 4} and {4, 7} is painted as [2, 4) and
        // [4, 6). The highlighted piece is drawn over the line already painted, at an x measured
        // from the line's start.
        const int sa = std::max(a, line.start), sb = std::min(b, line.end);
        if (showSelection && sa < sb) {
            const int x0 = x + m.Width(piece(line.start, sa));
            const int x1 = x0 + m.Width(piece(sa, sb));
            RECT sel{x0, y, x1, y + lineHeight};
            FillSys(dc, sel, vn::gdi::COLOR_HIGHLIGHT);
            vn::gdi::SetTextColor(dc, vn::gdi::GetSysColor(vn::gdi::COLOR_HIGHLIGHTTEXT));
            vn::gdi::TextOut(dc, x0, y, piece(sa, sb));
        }
        // The caret is painted as a bar one pixel wide, and only while nothing is selected, so
        // each caret move needs a Redraw.
        if (s.focused && s.caret >= line.start && s.caret <= line.end && a == b) {
            const int cx = x + m.Width(piece(line.start, s.caret));
            RECT caret{cx, y, cx + 1, y + lineHeight};
            vn::gdi::FillRect(dc, &caret, vn::gdi::GetSysColorBrush(vn::gdi::COLOR_WINDOWTEXT));
        }
    }
}

LRESULT EditProc(HWND h, UINT msg, WPARAM w, LPARAM l)
{
    EditState* s = ControlOf<EditState>(h);
    if (!s) return 0;
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const bool control = GetKeyState(VK_CONTROL) < 0;
    switch (msg) {
    case WM_CREATE: {
        const auto* cs = reinterpret_cast<const CREATESTRUCT*>(l);
        // The first text is filtered like any other but sends no notification and leaves the
        // control unmodified with the caret at 0.
        if (cs) s->text = Filter(h, cs->lpszName);
        return 0;
    }
    case WM_PAINT:
        Paint(h, *s);
        return 0;
    case WM_ERASEBKGND:
        // Paint fills the whole client area, so erasing first would only add flicker.
        return 1;
    case WM_SETTEXT: {
        s->text = Filter(h, l ? std::u16string_view(reinterpret_cast<const char16_t*>(l)) : std::u16string_view());
        // Text over the limit is cut here without EN_MAXTEXT, which Replace sends.
        if (static_cast<int>(s->text.size()) > s->limit) s->text.resize(static_cast<std::size_t>(s->limit));
        s->anchor = s->caret = 0;
        s->scrollX = 0;
        s->firstLine = 0;
        s->modified = false;
        s->undoable = false;
        Redraw(h);
        // Single lines report a text set from outside too; several lines do not.
        if (!Multi(h)) {
            NotifyCommand(h, EN_UPDATE);
            if (IsWindow(h)) NotifyCommand(h, EN_CHANGE);
        }
        return 1;
    }
    case WM_GETTEXT: {
        if (!l || w == 0) return 0;
        auto* out = reinterpret_cast<char16_t*>(l);
        // w counts the buffer with its terminator: w = 5 copies at most 4 characters, adds the
        // zero and answers 4.
        const std::size_t n = std::min<std::size_t>(s->text.size(), w - 1);
        std::copy_n(s->text.begin(), n, out);
        out[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(s->text.size());
    case WM_SETFONT: {
        DefWindowProc(h, msg, w, 0);
        if (l) Redraw(h);
        return 0;
    }
    case WM_CHAR: {
        const char16_t c = static_cast<char16_t>(w);
        // Ctrl with a letter arrives as the letter's place in the alphabet, such as 3 for C and 22
        // for V. These cases come before the read-only test so that selecting all and copying
        // still work there; paste, cut and undo test it in their own messages.
        switch (c) {
        case 1:
            s->anchor = 0;
            MoveCaret(h, *s, static_cast<int>(s->text.size()), true);
            return 0;
        case 3:
            SendMessage(h, WM_COPY);
            return 0;
        case 22:
            SendMessage(h, WM_PASTE);
            return 0;
        case 24:
            SendMessage(h, WM_CUT);
            return 0;
        case 26:
            SendMessage(h, WM_UNDO);
            return 0;
        default:
            break;
        }
        if (ReadOnly(h)) return 0;
        if (c == 8) {
            // With nothing selected, the character before the caret is selected and then deleted
            // by Replace, a "\r\n" pair as a whole. At the start of the text the selection stays
            // empty and Replace does nothing.
            if (SelMin(*s) == SelMax(*s)) s->anchor = Step(*s, s->caret, -1);
            Replace(h, *s, u"");
            return 0;
        }
        if (c == u'\r') {
            if (Multi(h) && (StyleOf(h) & ES_WANTRETURN)) Replace(h, *s, u"\r\n");
            return 0;
        }
        // Drops the remaining control characters, such as Tab and Escape, which would otherwise be
        // inserted as text.
        if (c < 32) return 0;
        Replace(h, *s, std::u16string_view(&c, 1));
        return 0;
    }
    case WM_KEYDOWN: {
        switch (static_cast<int>(w)) {
        case VK_LEFT:
            MoveCaret(h, *s, control ? WordStep(*s, s->caret, -1) : Step(*s, s->caret, -1), shift);
            break;
        case VK_RIGHT:
            MoveCaret(h, *s, control ? WordStep(*s, s->caret, 1) : Step(*s, s->caret, 1), shift);
            break;
        case VK_HOME:
        case VK_END: {
            Measure m(h);
            const std::vector<Line> lines = Lines(h, *s, m);
            const Line& line = lines[static_cast<std::size_t>(LineOf(lines, s->caret))];
            const bool home = w == static_cast<WPARAM>(VK_HOME);
            MoveCaret(h, *s, control ? (home ? 0 : static_cast<int>(s->text.size())) : (home ? line.start : line.end),
                      shift);
            break;
        }
        case VK_UP:
            // Up and Down return at once instead of reaching the reset of wantX below, so that a
            // run of them keeps its column.
            if (Multi(h)) VerticalMove(h, *s, -1, shift);
            return 0;
        case VK_DOWN:
            if (Multi(h)) VerticalMove(h, *s, 1, shift);
            return 0;
        case VK_DELETE:
            if (ReadOnly(h)) return 0;
            if (SelMin(*s) == SelMax(*s)) s->anchor = Step(*s, s->caret, 1);
            Replace(h, *s, u"");
            return 0;
        default:
            return DefWindowProc(h, msg, w, l);
        }
        s->wantX = -1;
        return 0;
    }
    case WM_LBUTTONDOWN: {
        if (GetFocus() != h) SetFocus(h);
        // SetFocus runs the focus handlers, which may destroy this window, so its state is not
        // touched before this check.
        if (!IsWindow(h)) return 0;
        const int at = IndexAt(h, *s, LParamToPoint(l));
        MoveCaret(h, *s, at, shift);
        s->tracking = true;
        // Capture keeps the mouse messages coming when a drag leaves the control.
        SetCapture(h);
        return 0;
    }
    case WM_LBUTTONDBLCLK: {
        const int at = IndexAt(h, *s, LParamToPoint(l));
        // Searching back from one past the click keeps a click on a word's first letter in that
        // word: in "one two", index 4 searches from 5 and finds 4, where searching from 4 would
        // find 0. The end is the next word's start, so the gap after a word is selected with it.
        s->anchor = WordStep(*s, std::min(at + 1, static_cast<int>(s->text.size())), -1);
        MoveCaret(h, *s, WordStep(*s, at, 1), true);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (s->tracking) MoveCaret(h, *s, IndexAt(h, *s, LParamToPoint(l)), true);
        return 0;
    case WM_LBUTTONUP:
        if (s->tracking) {
            s->tracking = false;
            ReleaseCapture();
        }
        return 0;
    case WM_CAPTURECHANGED:
        // Ends the drag when the capture goes elsewhere without a button release.
        s->tracking = false;
        return 0;
    case WM_SETFOCUS:
        s->focused = true;
        Redraw(h);
        NotifyCommand(h, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        s->focused = false;
        Redraw(h);
        NotifyCommand(h, EN_KILLFOCUS);
        return 0;
    case WM_GETDLGCODE: {
        LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        // Asks the dialog manager to leave Enter to the control, which WM_CHAR then turns into a
        // line break, instead of pressing the default button.
        if (Multi(h) && (StyleOf(h) & ES_WANTRETURN)) code |= DLGC_WANTALLKEYS;
        return code;
    }
    case WM_ENABLE:
        Redraw(h);
        return 0;
    case EM_SETSEL: {
        const int n = static_cast<int>(s->text.size());
        int a = static_cast<int>(static_cast<std::intptr_t>(w)), b = static_cast<int>(l);
        if (a < 0) {
            s->anchor = s->caret;  // removes the selection
        } else {
            // A negative or too large end means the end of the text, so 0 and -1 select
            // everything. The caret goes to the second position even when it is the smaller, and
            // nothing scrolls until EM_SCROLLCARET.
            if (b < 0 || b > n) b = n;
            s->anchor = std::min(a, n);
            s->caret = b;
        }
        Redraw(h);
        return 0;
    }
    case EM_GETSEL: {
        if (w) *reinterpret_cast<DWORD*>(w) = static_cast<DWORD>(SelMin(*s));
        if (l) *reinterpret_cast<DWORD*>(l) = static_cast<DWORD>(SelMax(*s));
        // The packed answer has 16 bits for each position; larger ones come through whole only by
        // the two pointers.
        return MAKELPARAM(static_cast<unsigned>(SelMin(*s)), static_cast<unsigned>(SelMax(*s)));
    }
    case EM_REPLACESEL:
        // w says whether the change can be undone. Replace does not look at ES_READONLY, so a
        // program can change a read-only control this way.
        Replace(h, *s, l ? std::u16string_view(reinterpret_cast<const char16_t*>(l)) : std::u16string_view(), w != 0);
        return 0;
    case EM_SCROLLCARET:
        EnsureCaretShown(h, *s);
        Redraw(h);
        return 1;
    case EM_SETREADONLY:
        // The flag lives in the window style, where ReadOnly looks it up, and not in EditState.
        SetWindowLongPtr(h, GWL_STYLE,
                         static_cast<LONG_PTR>(w ? (StyleOf(h) | ES_READONLY) : (StyleOf(h) & ~ES_READONLY)));
        Redraw(h);
        return 1;
    case EM_SETMARGINS: {
        const int useFont = 0xFFFF;
        const int left = LOWORD(static_cast<std::uintptr_t>(l)), right = HIWORD(static_cast<std::uintptr_t>(l));
        // w picks the margins to change. The value 0xFFFF takes half the font's average character
        // width, so 6 gives 3; it is worked out once and does not follow a later font change.
        if (w & EC_LEFTMARGIN) s->leftMargin = left == useFont ? FontMetrics(h).tmAveCharWidth / 2 : left;
        if (w & EC_RIGHTMARGIN) s->rightMargin = right == useFont ? FontMetrics(h).tmAveCharWidth / 2 : right;
        Redraw(h);
        return 0;
    }
    case EM_GETMARGINS:
        return MAKELPARAM(static_cast<unsigned>(s->leftMargin), static_cast<unsigned>(s->rightMargin));
    case EM_LIMITTEXT:
        // Zero means the largest limit, and greater values are capped to fit an int. Text already
        // longer than the new limit is kept.
        s->limit = w == 0 ? 0x7FFFFFFE : static_cast<int>(std::min<WPARAM>(w, 0x7FFFFFFE));
        return 0;
    case EM_GETLIMITTEXT:
        return s->limit;
    case EM_GETMODIFY:
        return s->modified ? 1 : 0;
    case EM_SETMODIFY:
        s->modified = w != 0;
        return 0;
    case EM_GETLINECOUNT: {
        Measure m(h);
        // Counts display lines, so wrapping adds to the number, and empty text answers 1.
        return static_cast<LRESULT>(Lines(h, *s, m).size());
    }
    case WM_COPY:
        // Without a selection the earlier clipboard text is kept, and a password is not copied.
        if (SelMin(*s) < SelMax(*s) && !(StyleOf(h) & ES_PASSWORD))
            Clipboard() =
                s->text.substr(static_cast<std::size_t>(SelMin(*s)), static_cast<std::size_t>(SelMax(*s) - SelMin(*s)));
        return 0;
    case WM_CUT:
        // The copy has to come first, since Replace removes the selection; in a read-only control
        // it is all that happens.
        SendMessage(h, WM_COPY);
        if (!ReadOnly(h)) Replace(h, *s, u"");
        return 0;
    case WM_PASTE:
        if (!ReadOnly(h)) Replace(h, *s, Clipboard());
        return 0;
    case WM_CLEAR:
        if (!ReadOnly(h)) Replace(h, *s, u"");
        return 0;
    case WM_UNDO:
        if (!s->undoable || ReadOnly(h)) return 0;
        // Swapping instead of copying makes a second undo restore the change: after typing c
        // behind "ab", undo gives "ab" and the next one "abc".
        std::swap(s->text, s->undoText);
        std::swap(s->caret, s->undoCaret);
        s->anchor = s->caret;
        Changed(h, *s);
        return 1;
    default:
        return DefWindowProc(h, msg, w, l);
    }
}

}  // namespace

void RegisterEditClass()
{
    WNDCLASS wc;
    // CS_DBLCLKS is needed for WM_LBUTTONDBLCLK to arrive; without it a double click would come as
    // two plain presses and select no word.
    wc.style = CS_DBLCLKS | CS_PARENTDC;
    wc.lpfnWndProc = EditProc;
    wc.hCursor = LoadCursor(nullptr, IDC_IBEAM);
    wc.lpszClassName = WC_EDIT;
    RegisterSystemClass(wc);
}

}  // namespace vn::wnd::detail
