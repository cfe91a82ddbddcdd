/*
 * Builds a popup menu from a list text and turns the picked command back into the value of its
 * entry. LButtonDown and KeyUp both lead to PopUp, which gives each entry a command number from
 * its position; OnContextMenuCommand reverses that sum. Both sides read the list pin afresh, so
 * nothing about the menu is stored between them.
 */
#include "controls/ui_menu_popup.h"

#include <iterator>
#include <new>

#include "document/EnumList.h"
#include "gui/ContextMenuBuilder.h"
#include "gui/GuiState.h"
#include "platform/wnd/Messages.h"

namespace {

// The row order must match the Pin enumeration, with the shared pins between the two list pins and
// the heading.
constexpr PinDescription kPopupPins[] = {
    {.name = u"Choice", .datatype = DT_INT},
    {.name = u"Item List", .datatype = DT_STRING},
    SubControl::kStylePin,
    SubControl::kWriteablePin,
    SubControl::kGreyedPin,
    SubControl::kHintPin,
    SubControl::kMenuItemsPin,
    SubControl::kMenuSelectionPin,
    {.name = u"Heading", .datatype = DT_STRING, .default_text = u"Menu"},
    {.name = u"Momentary", .datatype = DT_BOOL},
};
static_assert(std::size(kPopupPins) == ui_menu_popup::kPinCount);

bool PopsUp(int key)
{
    using namespace vn::wnd;
    return key == VK_RETURN || key == VK_SPACE || key == VK_UP || key == VK_DOWN;
}

}  // namespace

ui_menu_popup::ui_menu_popup() : SubControl(PN_STYLE)
{
    choice_.Register(this, PN_CHOICE, RepaintDelegate());
    item_list_.Register(this, PN_ITEM_LIST, RepaintDelegate());
    heading_.Register(this, PN_HEADING, RepaintDelegate());
    // Needs no repaint delegate, as it affects only what a chosen command writes.
    momentary_.Register(this, PN_MOMENTARY, nullptr);
}

GuiModuleDescription* ui_menu_popup::GetModuleInfo(GuiModuleDescription* out)
{
    out->id = "VN Popup Menu";
    out->menuPath = u"Sub-Controls/Popup Menu";
    out->flags = kModuleFlags;
    return out;
}

bool ui_menu_popup::GetPinInfo(int index, PinDescription* out)
{
    return SubControlPinInfo(kPopupPins, index, out);
}

CObject* ui_menu_popup::CreateInstance(Module_Info*)
{
    return new (std::nothrow) ui_menu_popup;
}

void ui_menu_popup::LButtonDown(unsigned flags, int x, int y)
{
    SubControl::LButtonDown(flags, x, y);
    PopUp();
}

void ui_menu_popup::KeyUp(int key, int repeat, int flags)
{
    SubControl::KeyUp(key, repeat, flags);
    // Acting on the release means that a held key's repeats do not open the menu again and again.
    if (PopsUp(key)) PopUp();
}

void ui_menu_popup::PopUp()
{
    const CPoint at = LocalToScreen(0, 0);
    ContextMenuBuilder& builder = GetContextMenuBuilder();
    builder.Reset();
    const int choice = choice_.GetValue();
    it_enum_list entries(item_list_.GetValue());
    int position = 0;
    // The position advances in the loop header, so entries skipped for empty text still use up a
    // number. With A, an empty entry and C, C becomes 41403, and 41403 - 41401 = 2 is its place in
    // the list again. Stopping at 899 entries makes 42299 the highest command.
    for (entries.First(); !entries.IsDone() && position < kMaxEntries; entries.Next(), ++position) {
        const enum_entry& entry = *entries.Current();
        if (entry.text.IsEmpty()) continue;
        builder.AddAutoItem(this, kListCommandFirst + position, entry.text.view(), kListGroup,
                            entry.value == choice ? kMenuCheckedEntry : kMenuEntry);
    }
    // Set before the menu is shown, so the target is already in place when a command is picked.
    MenuTargetVisual = this;
    builder.ShowMenu(at.x, at.y, GetHostWnd());
}

void ui_menu_popup::OnContextMenuCommand(int id, int x, int y)
{
    // Numbers up to 41400 belong to the base, which matches LastSelectionCommand.
    if (id < kListCommandFirst || id > kMenuCommandLast) {
        SubControl::OnContextMenuCommand(id, x, y);
        return;
    }
    it_enum_list entries(item_list_.GetValue());
    // The list may have become shorter since the menu was built; a position it no longer has is
    // dropped.
    if (!entries.FindIndex(id - kListCommandFirst)) return;
    // The entry's value is written, not its position: picking a first entry with value 5 writes 5.
    choice_.SetValue(entries.Current()->value);
    if (momentary_.GetValue()) choice_.SetValue(0);
}
