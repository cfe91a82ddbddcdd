/*
 * Shows a list choice as text and edits it through a combo box placed over the control. Gaining
 * the focus leads to OpenEditor, which binds the box to the features behind this object's pins, so
 * no result has to be copied back. drop_ carries the fact of a mouse press from LButtonDown to
 * OpenEditor.
 */
#include "controls/ui_list_entry3.h"

#include <iterator>
#include <new>

#include "document/EnumList.h"
#include "gui/CMyComboBox3.h"

namespace {

// The order must follow the pin numbers: the two own pins are 0 and 1, and the shared ones run
// from PN_STYLE, 2, to 7.
constexpr PinDescription kListEntryPins[] = {
    {.name = u"Choice", .datatype = DT_INT},
    {.name = u"Item List", .datatype = DT_STRING},
    SubControl::kStylePin,
    SubControl::kWriteablePin,
    SubControl::kGreyedPin,
    SubControl::kHintPin,
    SubControl::kMenuItemsPin,
    SubControl::kMenuSelectionPin,
};
// Catches a missing or extra row, but not two rows swapped.
static_assert(std::size(kListEntryPins) == ui_list_entry3::kPinCount);

}  // namespace

ui_list_entry3::ui_list_entry3() : SubControl(PN_STYLE)
{
    choice_.Register(this, PN_CHOICE, RepaintDelegate());
    item_list_.Register(this, PN_ITEM_LIST, RepaintDelegate());
}

GuiModuleDescription* ui_list_entry3::GetModuleInfo(GuiModuleDescription* out)
{
    out->id = "ListEntry3";
    out->menuPath = u"Sub-Controls/List Entry3";
    out->flags = kModuleFlags;
    return out;
}

bool ui_list_entry3::GetPinInfo(int index, PinDescription* out)
{
    return SubControlPinInfo(kListEntryPins, index, out);
}

CObject* ui_list_entry3::CreateInstance(Module_Info*)
{
    return new (std::nothrow) ui_list_entry3;
}

CString ui_list_entry3::DisplayText()
{
    return EnumValueToText(item_list_.GetValue(), choice_.GetValue());
}

void ui_list_entry3::SetFocus()
{
    SubControl::SetFocus();
    // The test for an existing editor keeps a repeated focus call from opening a second one.
    if (IsWriteable() && !GetEditor()) OpenEditor();
}

void ui_list_entry3::LButtonDown(unsigned flags, int x, int y)
{
    // Set only around the base call, so a focus change made during the press drops the list, while
    // focus gained in another way opens it closed.
    drop_ = true;
    SubControl::LButtonDown(flags, x, y);
    drop_ = false;
}

void ui_list_entry3::OpenEditor()
{
    auto* list = new CMyComboBox3;
    list->SetCloseOnFocusLoss(true);
    // The bindings are made before Open, so the box has its value, list and style when it appears.
    list->Value().BindTo(choice_.GetFeature());
    list->ListOfValues().BindTo(item_list_.GetFeature());
    list->StyleName().BindTo(style_.GetFeature());
    AdoptEditor(list);
    list->SetRect(CRect(CPoint(0, 0), GetRect().Size()));
    list->Open();
    list->Activate();
    // The list can only be dropped once Open has produced a window.
    if (drop_ && list->m_hWnd) list->ShowDropDown(true);
}
