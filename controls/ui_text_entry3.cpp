/*
 * A text control that shows its pin's text and lays an edit box over itself when it gains the
 * focus while writeable. The edit box is connected to the control's own text, style and multiline
 * features, so nothing has to be copied back when it closes. The mouse handlers only add the
 * button state to what the base does.
 */
#include "controls/ui_text_entry3.h"

#include <iterator>
#include <new>

#include "gui/CMyEdit3.h"
#include "platform/gdi/GdiRecords.h"

namespace {

// The room the editor is measured in: any text fits.
constexpr int kUnbounded = 20000;

// A pin's place in this table is its index, so the order must match the Pin enum. The assertion
// below checks the count only and would not notice two swapped rows.
constexpr PinDescription kTextEntryPins[] = {
    {.name = u"Text", .datatype = DT_STRING},
    SubControl::kStylePin,
    {.name = u"Multiline", .datatype = DT_BOOL},
    SubControl::kWriteablePin,
    SubControl::kGreyedPin,
    SubControl::kHintPin,
    SubControl::kMenuItemsPin,
    SubControl::kMenuSelectionPin,
    {.name = u"Mouse Down", .direction = DR_OUT, .datatype = DT_BOOL},
};
static_assert(std::size(kTextEntryPins) == ui_text_entry3::kPinCount);

}  // namespace

ui_text_entry3::ui_text_entry3() : SubControl(PN_STYLE)
{
    text_.Register(this, PN_TEXT, RepaintDelegate());
    multiline_.Register(this, PN_MULTILINE, RepaintDelegate());
    mouse_down_.Register(this, PN_MOUSE_DOWN, nullptr);
}

GuiModuleDescription* ui_text_entry3::GetModuleInfo(GuiModuleDescription* out)
{
    out->id = "TextEntry3";
    out->menuPath = u"Sub-Controls/Text Entry3";
    out->flags = kModuleFlags;
    return out;
}

bool ui_text_entry3::GetPinInfo(int index, PinDescription* out)
{
    return SubControlPinInfo(kTextEntryPins, index, out);
}

CObject* ui_text_entry3::CreateInstance(Module_Info*)
{
    return new (std::nothrow) ui_text_entry3;
}

CString ui_text_entry3::MeasureText()
{
    return frameless_ ? text_.GetValue() : SubControl::MeasureText();
}

unsigned ui_text_entry3::TextFormat(const SkinFontInfo& style)
{
    unsigned format = vn::gdi::DT_WORDBREAK | AlignmentFormat(style);
    if (!multiline_.GetValue()) format |= vn::gdi::DT_SINGLELINE;
    return format;
}

void ui_text_entry3::SetFocus()
{
    SubControl::SetFocus();
    // An editor that is already open stays, with whatever is being typed in it.
    if (IsWriteable() && !GetEditor()) OpenEditor();
}

void ui_text_entry3::LButtonDown(unsigned flags, int x, int y)
{
    SubControl::LButtonDown(flags, x, y);
    mouse_down_.SetValueNoHook(true);
}

void ui_text_entry3::LButtonUp(unsigned, int, int)
{
    mouse_down_.SetValueNoHook(false);
}

void ui_text_entry3::OpenEditor()
{
    auto* edit = new CMyEdit3;
    edit->SetCloseOnFocusLoss(true);
    edit->Text().ConnectTo(text_.GetFeature());
    edit->Style().ConnectTo(style_.GetFeature());
    edit->Multiline().ConnectTo(multiline_.GetFeature());
    AdoptEditor(edit);
    CRect r = GetRect();
    const CSize needed = edit->Measure(kUnbounded, kUnbounded);
    // The box grows downwards when the control is too low for it: a control 15 high with an editor
    // that needs 20 gets a box 20 high. The width stays the control's.
    if (r.Height() < needed.cy) r.bottom = r.top + needed.cy;
    edit->SetRect(CRect(CPoint(0, 0), r.Size()));
    edit->Open();
    edit->Activate();
}
