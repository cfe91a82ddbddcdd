/*
 * Holds the control members that need more than one plain message: bitmap buttons, tool tips and
 * the edit control's selection. A bitmap button gets its pictures from LoadBitmaps, and DrawItem
 * later picks one by the item's state. The tool tip and edit members pack their arguments into a
 * structure or a terminated copy that lives only until SendMessage returns.
 */
#include "platform/wnd/CControls.h"

#include "platform/gdi/SystemColors.h"
#include "platform/wnd/Resources.h"

using namespace vn::wnd;

bool CBitmapButton::LoadBitmaps(unsigned up, unsigned down, unsigned focus, unsigned disabled)
{
    // Id 0 becomes a null handle, which the other overload takes as "no such picture".
    auto load = [](unsigned id) { return id ? LoadBitmap(nullptr, id) : nullptr; };
    return LoadBitmaps(load(up), load(down), load(focus), load(disabled));
}

bool CBitmapButton::LoadBitmaps(vn::gdi::HBITMAP up, vn::gdi::HBITMAP down, vn::gdi::HBITMAP focus,
                                vn::gdi::HBITMAP disabled)
{
    // The old pictures are deleted first, so a handle the button already holds must not be passed
    // in again.
    m_bitmap.DeleteObject();
    m_bitmapSel.DeleteObject();
    m_bitmapFocus.DeleteObject();
    m_bitmapDisabled.DeleteObject();
    if (!up) return false;
    m_bitmap.Attach(up);
    if (down) m_bitmapSel.Attach(down);
    if (focus) m_bitmapFocus.Attach(focus);
    if (disabled) m_bitmapDisabled.Attach(disabled);
    return true;
}

void CBitmapButton::SizeToContent()
{
    vn::gdi::BITMAP info;
    // Without an up bitmap the button keeps its size.
    if (!m_bitmap.GetBitmap(&info)) return;
    SetWindowPos(nullptr, 0, 0, info.bmWidth, info.bmHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CBitmapButton::DrawItem(DRAWITEMSTRUCT* item)
{
    if (!item) return;
    CBitmap* picture = &m_bitmap;
    // The first state that has a picture wins, in the order pressed, focused, disabled. A pressed
    // and focused button without a down bitmap shows the focus one; with neither, the up bitmap
    // stays.
    if ((item->itemState & ODS_SELECTED) && m_bitmapSel.m_hObject)
        picture = &m_bitmapSel;
    else if ((item->itemState & ODS_FOCUS) && m_bitmapFocus.m_hObject)
        picture = &m_bitmapFocus;
    else if ((item->itemState & ODS_DISABLED) && m_bitmapDisabled.m_hObject)
        picture = &m_bitmapDisabled;
    CDC* dc = CDC::FromHandle(item->hDC);
    CDC memory;
    if (!picture->m_hObject || !memory.CreateCompatibleDC(dc)) return;
    CBitmap* old = memory.SelectObject(picture);
    const CRect r(item->rcItem);
    dc->BitBlt(r.left, r.top, r.Width(), r.Height(), &memory, 0, 0, vn::gdi::SRCCOPY);
    // Puts the old bitmap back before `memory` goes, so the picture is not left selected in a
    // dying device context.
    memory.SelectObject(old);
}

bool CToolTipCtrl::Create(CWnd* parent, DWORD style)
{
    return CreateEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, TOOLTIPS_CLASS, u"", WS_POPUP | style, 0, 0, 0, 0,
                    parent ? parent->m_hWnd : nullptr, 0);
}

bool CToolTipCtrl::AddTool(CWnd* wnd, std::u16string_view text, const vn::gdi::RECT* rect, UINT_PTR id)
{
    if (!wnd) return false;
    TOOLINFO info;
    info.hwnd = wnd->m_hWnd;
    std::u16string copy(text);
    // An area tool needs both a rectangle and a nonzero id. With only one of them the tool covers
    // the whole window, its key is the window handle, and the id is not used.
    if (rect && id) {
        info.uId = id;
        info.rect = *rect;
    } else {
        info.uFlags = TTF_IDISHWND;
        info.uId = reinterpret_cast<UINT_PTR>(wnd->m_hWnd);
    }
    // A writable copy with a terminator; it ends with this call.
    info.lpszText = copy.data();
    return SendMessage(TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&info)) != 0;
}

void CToolTipCtrl::DelTool(CWnd* wnd, UINT_PTR id)
{
    if (!wnd) return;
    TOOLINFO info;
    info.hwnd = wnd->m_hWnd;
    // Must match the key AddTool chose, so pass an id only for a tool added with both a rectangle
    // and an id.
    info.uId = id ? id : reinterpret_cast<UINT_PTR>(wnd->m_hWnd);
    SendMessage(TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&info));
}

void CEdit::SetSel(int start, int end, bool noScroll)
{
    // A start of -1 arrives as an all-ones WPARAM.
    SendMessage(EM_SETSEL, static_cast<WPARAM>(static_cast<std::intptr_t>(start)), end);
    if (!noScroll) SendMessage(EM_SCROLLCARET);
}

void CEdit::GetSel(int& start, int& end) const
{
    // The message writes DWORDs through these pointers, so the positions go through locals before
    // they become ints.
    DWORD a = 0, b = 0;
    SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
    start = static_cast<int>(a);
    end = static_cast<int>(b);
}

void CEdit::ReplaceSel(std::u16string_view text, bool canUndo)
{
    // A view need not end in a zero, and the message takes only a pointer; a zero inside the text
    // would end it early.
    std::u16string zero(text);
    SendMessage(EM_REPLACESEL, canUndo ? 1 : 0, reinterpret_cast<LPARAM>(zero.c_str()));
}
