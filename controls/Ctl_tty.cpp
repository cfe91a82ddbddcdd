/*
 * Collects printed text and paints its last lines. ReceiveMessage cuts a message into pieces on
 * pending_, Refresh passes them in order through AddLine into lines_ and repaints, and OnPaint
 * draws lines_ from the top down. Pieces that start with < are commands and are not shown.
 */
#include "controls/Ctl_tty.h"

#include "engine/FourCharCode.h"
#include "engine/my_input_stream.h"
#include "gui/CVisualOb.h"
#include "gui/SkinFontSelector.h"
#include "parameters/generic_parameter.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/SystemColors.h"
#include "platform/mfc/CArchive.h"

IMPLEMENT_SERIAL(Ctl_tty, Ctl_SelfDrawing, 1)

namespace {

constexpr std::u16string_view kClearScreen = u"<CLS>";

}  // namespace

Ctl_tty::Ctl_tty()
{
    datatype_ = DT_ENUM;
}

Ctl_tty::Ctl_tty(Module_Info* type) : Ctl_SelfDrawing(type)
{
    datatype_ = DT_ENUM;
}

void Ctl_tty::ReceiveMessage(int id, my_input_stream& stream)
{
    if (id != MakeFourCC("prnt")) {
        Ctl_SelfDrawing::ReceiveMessage(id, stream);
        return;
    }
    std::u16string text;
    // A failed read leaves both queues as they were and causes no repaint.
    if (!stream.ReadWString(text)) return;
    // A line feed at the very start is kept with the text after it.
    for (size_t p = text.find(u'\n'); p != std::u16string::npos && p > 0; p = text.find(u'\n')) {
        pending_.push_back(text.substr(0, p));
        text.erase(0, p + 1);
    }
    // A text that ends in a line feed leaves nothing here, so it adds no blank line.
    if (!text.empty()) pending_.push_back(std::move(text));
    Refresh();
}

void Ctl_tty::Refresh()
{
    while (!pending_.empty()) {
        AddLine(pending_.front());
        pending_.pop_front();
    }
    Repaint();
}

void Ctl_tty::AddLine(std::u16string_view text)
{
    if (!text.empty() && text.front() == u'<') {
        if (text == kClearScreen) lines_.clear();
        return;
    }
    lines_.emplace_back(text);
    // Each call adds at most one line, so dropping one is enough to keep the limit.
    if (lines_.size() > kShownLines) lines_.pop_front();
}

void Ctl_tty::OnPaint(CVisualOb* object, CDC& dc)
{
    // The face's window is not erased for it: clear to the window colour.
    if (object) {
        const CRect area(CPoint(), object->GetRect().Size());
        dc.FillSolidRect(&area, vn::gdi::GetSysColor(vn::gdi::COLOR_WINDOW));
    }
    SkinFontSelector style(object ? object->GetSkin() : nullptr, dc, CString(u"tty"), -1);
    int y = 0;
    for (const std::u16string& line : lines_) {
        dc.TextOut(0, y, std::u16string_view(line));
        // Seven lines of 12 pixels take 84, which fits the default height of 100.
        y += kLineHeight;
    }
    style.Restore(dc);
}
