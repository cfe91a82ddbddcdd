/*
 * Builds the dialog templates in memory and registers each under its resource id. One function per
 * dialog fills a DialogTemplate through Add, and RegisterDialogTemplates has to run before a
 * dialog is created from one of these ids. The order of the Add calls matters, since it sets the
 * tab order and pairs each up-down control with its edit field.
 */
#include "gui/DialogTemplates.h"

#include <string>

#include "platform/wnd/CommonControls.h"
#include "platform/wnd/Messages.h"
#include "platform/wnd/Resources.h"
#include "platform/wnd/Styles.h"

namespace {

using namespace vn::wnd;

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kNumberEdit = WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP;
// UDS_AUTOBUDDY picks the preceding control as the buddy, and UDS_SETBUDDYINT writes the position
// into it as a number.
constexpr DWORD kSpin = UDS_SETBUDDYINT | UDS_AUTOBUDDY | UDS_ARROWKEYS;
constexpr DWORD kList = LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER | WS_TABSTOP;

// WS_CHILD is added here for each control but WS_VISIBLE is not, so a style without kChild makes a
// control that starts hidden.
void Add(DialogTemplate& t, const char16_t* cls, std::u16string text, int id, DWORD style, int x, int y, int cx, int cy)
{
    DialogItemTemplate item;
    item.className = cls;
    item.text = std::move(text);
    item.id = id;
    item.style = WS_CHILD | style;
    item.x = x;
    item.y = y;
    item.cx = cx;
    item.cy = cy;
    t.items.push_back(std::move(item));
}

DialogTemplate AssignController()
{
    DialogTemplate t;
    t.style = WS_POPUP | DS_MODALFRAME | DS_SETFONT | WS_CAPTION | WS_SYSMENU;
    t.cx = 252;
    t.cy = 159;
    t.title = u"Assign Controller";
    t.fontName = u"MS Shell Dlg";
    t.pointSize = 8;
    Add(t, WC_BUTTON, u"OK", IDOK, kChild | BS_DEFPUSHBUTTON | WS_TABSTOP, 195, 7, 50, 14);
    Add(t, WC_BUTTON, u"Cancel", IDCANCEL, kChild | BS_PUSHBUTTON | WS_TABSTOP, 195, 24, 50, 14);
    Add(t, WC_EDIT, u"", kIdControllerNumber, kChild | kNumberEdit, 138, 60, 46, 13);
    // The up-down control's buddy is the control made just before it.
    Add(t, UPDOWN_CLASS, u"", kIdNumberSpin, kChild | kSpin | UDS_NOTHOUSANDS, 186, 60, 17, 14);
    Add(t, WC_LISTBOX, u"", kIdControllerTypes, kChild | kList, 17, 18, 98, 124);
    Add(t, WC_EDIT, u"", kIdSysexText, kNumberEdit, 121, 92, 124, 14);  // hidden at first
    // This list spans 49 to 142 downwards and covers the place of the sysex field, 92 to 106, so
    // the two are not meant to show together.
    Add(t, WC_LISTBOX, u"", kIdControllerNames, kChild | kList, 121, 49, 124, 93);
    return t;
}

DialogTemplate PatchCopy()
{
    DialogTemplate t;
    t.style = WS_POPUP | DS_MODALFRAME | DS_SETFONT | WS_CAPTION | WS_SYSMENU;
    t.cx = 186;
    t.cy = 86;
    t.title = u"Patch Copy";
    t.fontName = u"MS Sans Serif";
    t.pointSize = 8;
    Add(t, WC_BUTTON, u"Copy ->", kIdCopyButton, kChild | BS_DEFPUSHBUTTON | WS_TABSTOP, 78, 42, 42, 16);
    Add(t, WC_EDIT, u"", kIdFirstProgram, kChild | kNumberEdit, 130, 38, 38, 12);
    // Shares the number 1029 with the spin control of the other dialog, which works because
    // control ids need to be unique only within one dialog. The two spins here meet at 52 without
    // overlapping.
    Add(t, UPDOWN_CLASS, u"", kIdFirstSpin, kChild | kSpin, 169, 36, 11, 16);
    Add(t, WC_EDIT, u"", kIdLastProgram, kChild | kNumberEdit, 130, 54, 38, 12);
    Add(t, UPDOWN_CLASS, u"", kIdLastSpin, kChild | kSpin, 169, 52, 11, 16);
    Add(t, WC_STATIC, u"To Range", IDC_STATIC, kChild | SS_LEFT, 131, 28, 40, 8);
    Add(t, WC_STATIC, u"Copy Current Patch", IDC_STATIC, kChild | SS_LEFT, 7, 44, 66, 10);
    Add(t, WC_BUTTON, u"Cancel", IDCANCEL, kChild | BS_PUSHBUTTON | WS_TABSTOP, 129, 7, 50, 14);
    return t;
}

DialogTemplate About()
{
    DialogTemplate t;
    t.style = WS_POPUP | DS_MODALFRAME | DS_SETFONT | WS_BORDER;
    t.cx = 186;
    t.cy = 167;
    t.fontName = u"MS Sans Serif";
    t.pointSize = 8;
    Add(t, WC_EDIT, u"", kIdAboutText, kChild | ES_MULTILINE | ES_CENTER | ES_READONLY, 7, 7, 172, 139);
    Add(t, WC_BUTTON, u"OK", IDOK, kChild | BS_DEFPUSHBUTTON | WS_TABSTOP, 160, 151, 23, 14);
    // The text ends at 156, just short of the OK button that begins at 160.
    Add(t, WC_STATIC, u"VST Plugin Technology by Steinberg", IDC_STATIC, kChild | SS_LEFT, 0, 159, 156, 8);
    return t;
}

}  // namespace

void RegisterDialogTemplates()
{
    // A static's initializer runs once, so later calls do not register again.
    static const bool registered = [] {
        RegisterDialogResource(kAssignControllerDialog, AssignController());
        RegisterDialogResource(kPatchCopyDialog, PatchCopy());
        RegisterDialogResource(kAboutDialog, About());
        return true;
    }();
    (void)registered;
}
