/*
 * Turns member calls into window messages, so the state shown by these classes lives in the
 * control and not in the object; only the bitmap button adds data, its pictures. Create picks the
 * window class, and the other members need that window to exist. Combo and list boxes share one
 * template that is given their message numbers, and text goes out as a zero-terminated copy.
 * Drawing runs the other way: a reflected WM_DRAWITEM ends in the virtual DrawItem.
 */
#pragma once
// The class library's control windows: thin objects over the built-in
// controls with their messages as members. GUI thread only.

#include <string_view>

#include "platform/wnd/CWnd.h"

class CStatic : public CWnd {
public:
    // Labels created without an id share the default 0xFFFF, so give one its own id if it must be
    // found by id later.
    bool Create(std::u16string_view text, vn::wnd::DWORD style, const vn::gdi::RECT& rect, CWnd* parent,
                unsigned id = 0xFFFF)
    {
        return CWnd::Create(vn::wnd::WC_STATIC, text, style, rect, parent, id);
    }
};

class CButton : public CWnd {
public:
    bool Create(std::u16string_view caption, vn::wnd::DWORD style, const vn::gdi::RECT& rect, CWnd* parent, unsigned id)
    {
        return CWnd::Create(vn::wnd::WC_BUTTON, caption, style, rect, parent, id);
    }
    // The check value joined with the pushed and focus bits; use GetCheck when only the check
    // matters.
    vn::wnd::UINT GetState() const { return static_cast<vn::wnd::UINT>(SendMessage(vn::wnd::BM_GETSTATE)); }
    // Changes how the button is drawn; no click results and the parent is not told.
    void SetState(bool pushed) { SendMessage(vn::wnd::BM_SETSTATE, pushed ? 1 : 0); }
    int GetCheck() const { return static_cast<int>(SendMessage(vn::wnd::BM_GETCHECK)); }
    // Sets this button alone: other radio buttons of the group keep their check, and no BN_CLICKED
    // is sent.
    void SetCheck(int check) { SendMessage(vn::wnd::BM_SETCHECK, static_cast<vn::wnd::WPARAM>(check)); }
    // Replaces the button type only, for example push button to default push button; the other
    // style bits stay.
    void SetButtonStyle(vn::wnd::UINT style, bool redraw = true)
    {
        SendMessage(vn::wnd::BM_SETSTYLE, style, redraw ? 1 : 0);
    }
    // Owner-drawn buttons (BS_OWNERDRAW) draw in DrawItem, called for the
    // reflected WM_DRAWITEM.
    virtual void DrawItem(vn::wnd::DRAWITEMSTRUCT* item) { (void)item; }
    // Returns true even when DrawItem is the empty one above, so an owner-drawn button without an
    // override shows nothing.
    bool OnReflectedDrawItem(vn::wnd::DRAWITEMSTRUCT* item) override
    {
        DrawItem(item);
        return true;
    }
};

// An owner-drawn button showing one of up to four bitmaps (up, down,
// focused, disabled); the button owns the bitmaps given to it.
class CBitmapButton : public CButton {
public:
    // Resource ids (0: none); false when the first cannot be loaded.
    bool LoadBitmaps(unsigned up, unsigned down = 0, unsigned focus = 0, unsigned disabled = 0);
    // Takes over the handles and deletes the pictures held before. A null `up` gives false and
    // leaves the button without a picture, not with its old one.
    bool LoadBitmaps(vn::gdi::HBITMAP up, vn::gdi::HBITMAP down, vn::gdi::HBITMAP focus, vn::gdi::HBITMAP disabled);
    // Resizes the button to its up bitmap.
    void SizeToContent();
    // Draws the picture at its own size from the item's top left corner, without stretching;
    // SizeToContent makes the two sizes agree.
    void DrawItem(vn::wnd::DRAWITEMSTRUCT* item) override;

    // Only the up bitmap is required; an empty one of the others makes DrawItem fall back to
    // another picture.
    CBitmap m_bitmap, m_bitmapSel, m_bitmapFocus, m_bitmapDisabled;
};

class CEdit : public CWnd {
public:
    bool Create(vn::wnd::DWORD style, const vn::gdi::RECT& rect, CWnd* parent, unsigned id)
    {
        return CWnd::Create(vn::wnd::WC_EDIT, u"", style, rect, parent, id);
    }
    // Also scrolls the caret into view unless noScroll is true.
    void SetSel(int start, int end, bool noScroll = false);
    void GetSel(int& start, int& end) const;
    // Puts the text in place of the selection; canUndo is off by default, so ask for it when the
    // user should be able to undo the change.
    void ReplaceSel(std::u16string_view text, bool canUndo = false);
    bool SetReadOnly(bool readOnly = true) { return SendMessage(vn::wnd::EM_SETREADONLY, readOnly ? 1 : 0) != 0; }
    // Both flags are sent, so both margins are set each time; to change one, pass the other's
    // present value as well. The left margin goes in the low word, the right one in the high word.
    void SetMargins(unsigned left, unsigned right)
    {
        SendMessage(vn::wnd::EM_SETMARGINS, vn::wnd::EC_LEFTMARGIN | vn::wnd::EC_RIGHTMARGIN,
                    vn::wnd::MAKELPARAM(left, right));
    }
    void SetLimitText(unsigned max) { SendMessage(vn::wnd::EM_LIMITTEXT, max); }
    bool GetModify() const { return SendMessage(vn::wnd::EM_GETMODIFY) != 0; }
    // Lets the owner clear the mark, for example after saving, so that GetModify then reports
    // later edits only.
    void SetModify(bool modified = true) { SendMessage(vn::wnd::EM_SETMODIFY, modified ? 1 : 0); }
    int GetLineCount() const { return static_cast<int>(SendMessage(vn::wnd::EM_GETLINECOUNT)); }
    void Copy() { SendMessage(vn::wnd::WM_COPY); }
    void Cut() { SendMessage(vn::wnd::WM_CUT); }
    void Paste() { SendMessage(vn::wnd::WM_PASTE); }
    void Clear() { SendMessage(vn::wnd::WM_CLEAR); }
};

// The list operations shared by combo and list boxes, by message number.
template <vn::wnd::UINT Add, vn::wnd::UINT Insert, vn::wnd::UINT Delete, vn::wnd::UINT Reset, vn::wnd::UINT Count,
          vn::wnd::UINT GetSel, vn::wnd::UINT SetSel, vn::wnd::UINT GetText, vn::wnd::UINT GetTextLen,
          vn::wnd::UINT SetData, vn::wnd::UINT GetData, vn::wnd::UINT FindExact>
class CListOperations : public CWnd {
public:
    // Gives back the control's answer, by Windows convention the new item's index, or a negative
    // number on failure. Use that index for SetItemData, since a sorted list may not put the item
    // last.
    int AddString(std::u16string_view text) { return static_cast<int>(SendText(Add, 0, text)); }
    // By the same convention -1 means the end of the list; it passes through as an all-ones
    // WPARAM.
    int InsertString(int index, std::u16string_view text)
    {
        return static_cast<int>(
            SendText(Insert, static_cast<vn::wnd::WPARAM>(static_cast<std::intptr_t>(index)), text));
    }
    int DeleteString(unsigned index) { return static_cast<int>(SendMessage(Delete, index)); }
    void ResetContent() { SendMessage(Reset); }
    int GetCount() const { return static_cast<int>(SendMessage(Count)); }
    int GetCurSel() const { return static_cast<int>(SendMessage(GetSel)); }
    // An index of -1 clears the selection by Windows convention.
    int SetCurSel(int index)
    {
        return static_cast<int>(SendMessage(SetSel, static_cast<vn::wnd::WPARAM>(static_cast<std::intptr_t>(index))));
    }
    int GetTextLength(int index) const
    {
        return static_cast<int>(SendMessage(GetTextLen, static_cast<vn::wnd::WPARAM>(index)));
    }
    // Asks for the length first, then fetches the text into a buffer of that size. Both messages
    // must see the same item, so the list must not change in between.
    void GetItemText(int index, CString& text) const
    {
        const int length = GetTextLength(index);
        // A negative length is the control's error answer, as for a bad index; the caller gets an
        // empty text and not its old one.
        if (length < 0) {
            text.Empty();
            return;
        }
        // One more than the length, for the terminator the control writes: "Sine" gives 4, a
        // buffer of 5, and the resize cuts it back to 4.
        std::u16string buffer(static_cast<std::size_t>(length) + 1, u'\0');
        SendMessage(GetText, static_cast<vn::wnd::WPARAM>(index), reinterpret_cast<vn::wnd::LPARAM>(buffer.data()));
        buffer.resize(static_cast<std::size_t>(length));
        text = CString(buffer);
    }
    int SetItemData(int index, vn::wnd::LPARAM data)
    {
        return static_cast<int>(SendMessage(SetData, static_cast<vn::wnd::WPARAM>(index), data));
    }
    // Returned at full LPARAM width, because an int would cut a pointer stored as item data on a
    // 64-bit system.
    vn::wnd::LPARAM GetItemData(int index) const { return SendMessage(GetData, static_cast<vn::wnd::WPARAM>(index)); }
    // The search begins behind `after`; by Windows convention -1 starts at the first item.
    int FindStringExact(int after, std::u16string_view text) const
    {
        return static_cast<int>(
            SendText(FindExact, static_cast<vn::wnd::WPARAM>(static_cast<std::intptr_t>(after)), text));
    }

private:
    // Common path of the calls that send text. The copy adds the terminator that a view may lack,
    // and it is gone once SendMessage returns, so the receiver must not keep the pointer.
    vn::wnd::LRESULT SendText(vn::wnd::UINT message, vn::wnd::WPARAM wParam, std::u16string_view text) const
    {
        std::u16string zero(text);
        return SendMessage(message, wParam, reinterpret_cast<vn::wnd::LPARAM>(zero.c_str()));
    }
};

// The message numbers go by position and all have the same type, so the compiler will not notice
// two that are swapped; keep them in the order of the template's parameters.
class CComboBox
    : public CListOperations<vn::wnd::CB_ADDSTRING, vn::wnd::CB_INSERTSTRING, vn::wnd::CB_DELETESTRING,
                             vn::wnd::CB_RESETCONTENT, vn::wnd::CB_GETCOUNT, vn::wnd::CB_GETCURSEL,
                             vn::wnd::CB_SETCURSEL, vn::wnd::CB_GETLBTEXT, vn::wnd::CB_GETLBTEXTLEN,
                             vn::wnd::CB_SETITEMDATA, vn::wnd::CB_GETITEMDATA, vn::wnd::CB_FINDSTRINGEXACT> {
public:
    bool Create(vn::wnd::DWORD style, const vn::gdi::RECT& rect, CWnd* parent, unsigned id)
    {
        return CWnd::Create(vn::wnd::WC_COMBOBOX, u"", style, rect, parent, id);
    }
    void GetLBText(int index, CString& text) const { GetItemText(index, text); }
    int GetLBTextLen(int index) const { return GetTextLength(index); }
    void ShowDropDown(bool show = true) { SendMessage(vn::wnd::CB_SHOWDROPDOWN, show ? 1 : 0); }
    bool GetDroppedState() const { return SendMessage(vn::wnd::CB_GETDROPPEDSTATE) != 0; }
    // The argument is ignored: the answer is the same for each index.
    int GetItemHeight(int = 0) const { return static_cast<int>(SendMessage(vn::wnd::CB_GETITEMHEIGHT)); }
};

// The LB_ numbers fill the same positions as the CB_ numbers of the combo box, so both classes
// offer the same list calls.
class CListBox : public CListOperations<vn::wnd::LB_ADDSTRING, vn::wnd::LB_INSERTSTRING, vn::wnd::LB_DELETESTRING,
                                        vn::wnd::LB_RESETCONTENT, vn::wnd::LB_GETCOUNT, vn::wnd::LB_GETCURSEL,
                                        vn::wnd::LB_SETCURSEL, vn::wnd::LB_GETTEXT, vn::wnd::LB_GETTEXTLEN,
                                        vn::wnd::LB_SETITEMDATA, vn::wnd::LB_GETITEMDATA, vn::wnd::LB_FINDSTRINGEXACT> {
public:
    bool Create(vn::wnd::DWORD style, const vn::gdi::RECT& rect, CWnd* parent, unsigned id)
    {
        return CWnd::Create(vn::wnd::WC_LISTBOX, u"", style, rect, parent, id);
    }
    void GetText(int index, CString& text) const { GetItemText(index, text); }
    int GetTopIndex() const { return static_cast<int>(SendMessage(vn::wnd::LB_GETTOPINDEX)); }
    int SetTopIndex(int index)
    {
        return static_cast<int>(SendMessage(vn::wnd::LB_SETTOPINDEX, static_cast<vn::wnd::WPARAM>(index)));
    }
};

class CSliderCtrl : public CWnd {
public:
    bool Create(vn::wnd::DWORD style, const vn::gdi::RECT& rect, CWnd* parent, unsigned id)
    {
        return CWnd::Create(vn::wnd::TRACKBAR_CLASS, u"", style, rect, parent, id);
    }
    // The first message asks for no redraw, so setting both ends redraws at most once, with the
    // final range.
    void SetRange(int min, int max, bool redraw = false)
    {
        SendMessage(vn::wnd::TBM_SETRANGEMIN, 0, min);
        SendMessage(vn::wnd::TBM_SETRANGEMAX, redraw ? 1 : 0, max);
    }
    void SetRangeMin(int min, bool redraw = false) { SendMessage(vn::wnd::TBM_SETRANGEMIN, redraw ? 1 : 0, min); }
    void SetRangeMax(int max, bool redraw = false) { SendMessage(vn::wnd::TBM_SETRANGEMAX, redraw ? 1 : 0, max); }
    int GetRangeMin() const { return static_cast<int>(SendMessage(vn::wnd::TBM_GETRANGEMIN)); }
    int GetRangeMax() const { return static_cast<int>(SendMessage(vn::wnd::TBM_GETRANGEMAX)); }
    void GetRange(int& min, int& max) const
    {
        min = GetRangeMin();
        max = GetRangeMax();
    }
    // The 1 asks for a redraw, so the thumb moves at once.
    void SetPos(int pos) { SendMessage(vn::wnd::TBM_SETPOS, 1, pos); }
    int GetPos() const { return static_cast<int>(SendMessage(vn::wnd::TBM_GETPOS)); }
    void SetTicFreq(int frequency) { SendMessage(vn::wnd::TBM_SETTICFREQ, static_cast<vn::wnd::WPARAM>(frequency)); }
    // Sets the step for a page move, while SetLineSize below sets the one for an arrow key; both
    // return the control's answer, by convention the old size.
    int SetPageSize(int size) { return static_cast<int>(SendMessage(vn::wnd::TBM_SETPAGESIZE, 0, size)); }
    int SetLineSize(int size) { return static_cast<int>(SendMessage(vn::wnd::TBM_SETLINESIZE, 0, size)); }
};

class CSpinButtonCtrl : public CWnd {
public:
    bool Create(vn::wnd::DWORD style, const vn::gdi::RECT& rect, CWnd* parent, unsigned id)
    {
        return CWnd::Create(vn::wnd::UPDOWN_CLASS, u"", style, rect, parent, id);
    }
    // The message packs both limits into one value, the upper in the low word and the lower in the
    // high word. Going through uint16_t keeps a negative limit inside its own word: SetRange(-5,
    // 100) gives 0xFFFB and 0x0064, so 0xFFFB0064.
    void SetRange(short lower, short upper)
    {
        SendMessage(vn::wnd::UDM_SETRANGE, 0,
                    vn::wnd::MAKELPARAM(static_cast<unsigned>(static_cast<std::uint16_t>(upper)),
                                        static_cast<unsigned>(static_cast<std::uint16_t>(lower))));
    }
    // Sends each limit in its own parameter, so the range is not held to 16 bits.
    void SetRange32(int lower, int upper)
    {
        SendMessage(vn::wnd::UDM_SETRANGE32, static_cast<vn::wnd::WPARAM>(static_cast<std::intptr_t>(lower)), upper);
    }
    // Both answers are written through the pointers, so the two ints must stay valid during the
    // call.
    void GetRange32(int& lower, int& upper) const
    {
        SendMessage(vn::wnd::UDM_GETRANGE32, reinterpret_cast<vn::wnd::WPARAM>(&lower),
                    reinterpret_cast<vn::wnd::LPARAM>(&upper));
    }
    // Only the low 16 bits of pos are sent: 70000 would arrive as 70000 - 65536 = 4464. Use
    // SetPos32 for larger values.
    int SetPos(int pos)
    {
        return static_cast<int>(
            SendMessage(vn::wnd::UDM_SETPOS, 0, vn::wnd::MAKELPARAM(static_cast<unsigned>(pos), 0)));
    }
    int GetPos() const { return static_cast<int>(SendMessage(vn::wnd::UDM_GETPOS)); }
    int SetPos32(int pos) { return static_cast<int>(SendMessage(vn::wnd::UDM_SETPOS32, 0, pos)); }
    int GetPos32(bool* error = nullptr) const
    {
        // The message writes a BOOL, which is wider than bool, so it gets a local of the right
        // type and the caller's flag is set from that.
        vn::wnd::BOOL e = 0;
        const int pos = static_cast<int>(SendMessage(vn::wnd::UDM_GETPOS32, 0, reinterpret_cast<vn::wnd::LPARAM>(&e)));
        // The error flag is optional; a caller that passes null gets the position alone.
        if (error) *error = e != 0;
        return pos;
    }
    // Ties the control to a partner window, or unties it when buddy is null. By convention the
    // answer is the earlier buddy.
    CWnd* SetBuddy(CWnd* buddy)
    {
        return CWnd::FromHandle(reinterpret_cast<vn::wnd::HWND>(
            SendMessage(vn::wnd::UDM_SETBUDDY, reinterpret_cast<vn::wnd::WPARAM>(buddy ? buddy->m_hWnd : nullptr))));
    }
    CWnd* GetBuddy() const
    {
        return CWnd::FromHandle(reinterpret_cast<vn::wnd::HWND>(SendMessage(vn::wnd::UDM_GETBUDDY)));
    }
    // By Windows convention the base is 10 or 16, for decimal or hexadecimal text in the buddy.
    int SetBase(int base)
    {
        return static_cast<int>(SendMessage(vn::wnd::UDM_SETBASE, static_cast<vn::wnd::WPARAM>(base)));
    }
};

class CToolTipCtrl : public CWnd {
public:
    // Makes a topmost popup of zero size; the parent may be null. Call it before adding tools.
    bool Create(CWnd* parent, vn::wnd::DWORD style = 0);
    // With both a rectangle and a nonzero id the tool is that area of wnd, otherwise the whole
    // window. A null wnd gives false.
    bool AddTool(CWnd* wnd, std::u16string_view text, const vn::gdi::RECT* rect = nullptr, vn::wnd::UINT_PTR id = 0);
    // Leave id at 0 for a tool that covers the whole window.
    void DelTool(CWnd* wnd, vn::wnd::UINT_PTR id = 0);
    // Passes a mouse message on to the tip window, which uses it to see when the pointer rests on
    // a tool; the owner calls this from its message handling.
    void RelayEvent(vn::wnd::MSG* msg)
    {
        SendMessage(vn::wnd::TTM_RELAYEVENT, 0, reinterpret_cast<vn::wnd::LPARAM>(msg));
    }
    // By Windows convention a tip breaks into several lines only once a width is set, and -1 turns
    // that off again.
    int SetMaxTipWidth(int width) { return static_cast<int>(SendMessage(vn::wnd::TTM_SETMAXTIPWIDTH, 0, width)); }
    void Activate(bool active) { SendMessage(vn::wnd::TTM_ACTIVATE, active ? 1 : 0); }
    void Pop() { SendMessage(vn::wnd::TTM_POP); }
    // TTDT_AUTOMATIC makes the control work out its show, reshow and hide delays from this one
    // value.
    void SetDelayTime(unsigned ms) { SendMessage(vn::wnd::TTM_SETDELAYTIME, vn::wnd::TTDT_AUTOMATIC, ms); }
};
