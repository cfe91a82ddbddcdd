#pragma once
// Every object on a panel, painted or backed by a window of its own, is a
// CVisualOb. They form a tree: a parent holds its children in stacking
// order (the head of its list is the topmost), the root is the editor's
// view window. This base owns the tree mechanics and the behaviour every
// panel object inherits: stacking, hit testing, coordinates, measuring and
// placing, opening and closing, selection, the default mouse, keyboard and
// focus routing, dragging the selection on a snap grid, and the routing of
// context-menu commands to the module that owns an object.
//
// Coordinates: an object's rectangle is in its parent's coordinates; mouse
// points reach its handlers in its own (origin at its top-left corner); an
// object that scrolls its content adds its scroll offset.
//
// A visual may belong to a document module (its owning module), whose
// notifier it listens to: when the module goes, the parent deletes the
// visual. Children marked VOF_OWNED die with their parent. GUI thread only.

#include <cstdint>
#include <memory>

#include "document/Notifier.h"
#include "gui/VisualFlags.h"
#include "gui/VisualIterators.h"
#include "platform/gdi/CRect.h"
#include "platform/text/CString.h"

class CDC;
class CMyView_base;
class CUG;
class CVarnolaDocBase;
class CVarnolaViewBase;
class CWnd;
class CWndOb;
class IContextMenuBuilder;
class SkinInfo;

class CVisualOb : public Notifiable {
public:
    // View kinds (GetViewMask): the panel and the structure view.
    static constexpr int kPanelView = 128;
    static constexpr int kStructureView = 256;
    // The rank of AddChild's stacking order for most objects.
    static constexpr int kDefaultZOrder = 100;
    // Pixels of a child that KeepChildInside keeps inside on each axis.
    static constexpr int kKeepInside = 8;
    // Command ids of the enumeration popup: entry n (from 1) is kEnumCommandBase + n.
    static constexpr int kEnumCommandBase = 34927;
    // Two presses closer than this are a double click (ms).
    static constexpr std::uint32_t kDoubleClickTime = 200;

    // owner: the owning module (not owned, may be null); the visual listens
    // to its notifier.
    explicit CVisualOb(CUG* owner = nullptr);
    // Stops listening to the owning module and lets go of the process-wide
    // focus, key-listener and capture state that points here.
    ~CVisualOb() override;
    CVisualOb(const CVisualOb&) = delete;
    CVisualOb& operator=(const CVisualOb&) = delete;

    // Code 8 (a notifier going away; the owning module's: the parent deletes
    // this object), 9 (selection), 51 and 55 (bring a module's visuals to
    // the front or send them to the back).
    void OnNotify(Notifier* sender, int code, void* data) override;

    virtual CPoint GetScrollOffset() const { return CPoint(); }
    // With VOF_PARENT_TOOLTIP the parent's text, else empty.
    virtual CString GetToolTipText();
    // The snap-grid step this object gives its children for dragging.
    virtual int GetGridSize() { return 1; }
    // The skin in use; asks the parent (null at a root without one).
    virtual SkinInfo* GetSkin();
    // A new iterator over the children (none by default); the caller owns it.
    virtual std::unique_ptr<VisualIterator> NewChildIterator();
    // The window that owns menus and dialogs opened from this object; asks the parent.
    virtual CWnd* GetHostWnd();
    virtual void OnKeyDown(int key, int repeat, int flags);
    virtual void OnKeyUp(int key, int repeat, int flags);
    virtual void OnChar(int character, int repeat, int flags);
    // (x, y) in this object's coordinates to the screen.
    virtual CPoint LocalToScreen(int x, int y);
    // The window-backed ancestor takes the mouse, then this object is CaptureVisual.
    virtual void SetCapture();
    virtual bool CanTakeFocus() const { return TestFlag(VOF_FOCUSABLE); }
    virtual bool RespondsToMouse() { return false; }
    virtual void OnKillFocus();
    // Moves the child back so that at least kKeepInside pixels of it stay
    // inside this object's client rectangle on each axis.
    virtual void KeepChildInside(CVisualOb* child);
    // The deepest object under (x, y) (own coordinates), or null.
    virtual CVisualOb* HitTest(int x, int y, bool& found);
    // kPanelView or kStructureView; asks the parent (0 at a root).
    virtual int GetViewMask();
    // Moves by delta, snapped to the parent's grid.
    virtual void DragMoveBy(CPoint delta);
    virtual void OnDropReceived(CVisualOb*) {}
    // A drag of the selected children ended at (x, y).
    virtual void DropAt(int x, int y);
    // A child asks to be activated (with the focus when wantFocus).
    virtual void ActivateChild(CVisualOb* child, bool want_focus);
    virtual void OnChildButtonUp(CVisualOb* child);
    virtual void OnLButtonDown(unsigned flags, int x, int y) { DefaultLButtonDown(flags, x, y); }
    virtual void OnLButtonUp(unsigned flags, int x, int y) { DefaultLButtonUp(flags, x, y); }
    virtual void OnMouseMove(unsigned flags, int x, int y) { DefaultMouseMove(flags, x, y); }
    virtual void OnLButtonDblClk(unsigned, int, int) {}
    // Repaints the whole object.
    virtual void Invalidate(bool erase) = 0;
    // Paints the object and its children; dc's origin is this object's top-left corner.
    virtual void Paint(CDC& dc) = 0;
    virtual void BringToFront();
    virtual void SendToBack();
    virtual void OnZOrderTop();
    virtual void OnZOrderBottom();
    virtual void SetFocus();
    virtual CUG* GetUG() const { return owner_; }
    // Changes the owning module (and the notifier listened to).
    virtual void SetUG(CUG* module);
    // Tells the owning module when the state changes.
    virtual void SetSelected(bool selected);
    virtual bool IsSelected() const { return TestFlag(VOF_PICKED); }
    // Lets this object and its ancestors add their menu entries; (x, y) is
    // the click in the coordinates of the object the menu was opened on.
    virtual void AddContextMenuItems(IContextMenuBuilder* builder, int x, int y);
    // A chosen menu command: to the owning module, else up to the parent.
    virtual void OnContextMenuCommand(int id, int x, int y);
    // This object's origin moved by delta in its parent.
    virtual void OnMoved(CPoint delta);
    virtual void Close();
    virtual void Open();
    virtual void SetRect(const CRect& rect);
    virtual CRect GetRect() const { return rect_; }
    virtual CRect GetClientRect() const = 0;
    // The stacking rank used when the object is added to a parent.
    virtual int GetZOrder() const { return kDefaultZOrder; }
    // Whether a point (own coordinates) lies on the object.
    virtual bool HitTestLocal(CPoint point);
    // Repaints a rectangle (own content coordinates).
    virtual void InvalidateRect(CRect) {}
    virtual CSize GetMinSize() { return CSize(10, 10); }
    // Measures the children with the same room and reports (0, 0).
    virtual CSize Measure(int available_width, int available_height);
    virtual CSize GetMeasuredSize() const { return measured_; }
    // Inserts by stacking rank: before the first child of a strictly lower rank.
    virtual void AddChild(CVisualOb* child);
    virtual void RemoveChild(CVisualOb* child);
    // With VOF_FIT_CHILD this object takes the child's size.
    virtual void OnChildRectChanged(CVisualOb* child);
    // The panel view this object is, or null (panel views answer themselves).
    virtual CMyView_base* AsViewBase() { return nullptr; }
    // The window-backed side of this object, or null.
    virtual CWndOb* AsWndOb() { return nullptr; }

    void AddOwnedChild(CVisualOb* child);
    // Closes the child, deletes its owned children, removes and deletes it.
    void DeleteChild(CVisualOb* child);
    // Deletes every child marked VOF_OWNED (with its own owned children).
    void DeleteOwnedChildren();
    void OpenChildren();
    void CloseChildren();
    // True when the flag word did not change.
    bool SetFlag(std::uint32_t mask, bool on);
    bool TestFlag(std::uint32_t mask) const { return (flags_ & mask) != 0; }
    std::uint32_t GetFlags() const { return flags_; }
    void MoveBy(CPoint delta);
    void MoveChildToFront(CVisualOb* child);
    void MoveChildToBack(CVisualOb* child);
    void KeepSelectedChildrenInside();
    // Moves every selected movable child and marks the document modified.
    void DragSelectedChildren(CPoint delta);
    // Asks the parent to activate this object with the focus.
    void Activate();
    // A point of this object's coordinates into the target's.
    void MapPointTo(CVisualOb* target, CPoint& point);
    // This object's rectangle in its nearest window's client coordinates.
    CRect GetRectInWindow();
    CWndOb* FindWindowAncestor();
    // The root when it is the editor view, else null.
    CVarnolaViewBase* GetView();
    CMyView_base* FindViewBase();
    CVarnolaDocBase* GetDocument();
    // The owning module's handle; -1 without one.
    int GetModuleHandle() const;
    // Right and bottom of the union of the children's rectangles.
    CSize GetChildrenExtent();
    // Stores each value clamped (maximum tested first) and returns it.
    CSize SetMeasuredSize(int width, int height, int max_width, int max_height, int min_width, int min_height);
    void ForwardKeyDown(int key, int repeat, int flags);
    void ForwardKeyUp(int key, int repeat, int flags);
    // A press: a double click within kDoubleClickTime of the last single
    // press, else activation with the focus.
    void DefaultLButtonDown(unsigned flags, int x, int y);
    // Releases the capture when held, tells the parent.
    void DefaultLButtonUp(unsigned flags, int x, int y);
    // While this object holds the capture: drags the parent's selection.
    void DefaultMouseMove(unsigned flags, int x, int y);
    // Tab and Enter move the focus in tab order.
    void DefaultChar(int character, int repeat, int flags);
    void MoveFocusInTabOrder(bool forward);
    // The child with the lowest tab-order index (the highest with
    // highest), among those with one; null when none has one.
    CVisualOb* ChildAtTabEnd(bool highest);
    // What groups do with the focus: the lowest child in tab order takes
    // it (the highest while Shift is held); true when one did.
    bool FocusChildInTabOrder();
    // Open children whose rectangle is visible, bottom first.
    void PaintChildren(CDC& dc);
    // One item per entry of the list ("%d:%s", id kEnumCommandBase + n).
    void ShowEnumPopupMenu(CPoint screen, const CString& enum_list);
    void ReleaseCapture();

    CVisualOb* GetParent() const { return parent_; }
    int GetTabOrder() const { return tab_order_; }
    void SetTabOrder(int index) { tab_order_ = index; }
    bool IsOpen() const { return TestFlag(VOF_OPEN); }

protected:
    // The parent link; set by AddChild and cleared by RemoveChild.
    void SetParent(CVisualOb* parent) { parent_ = parent; }
    void StoreMeasuredSize(CSize size) { measured_ = size; }
    // For the destructors of classes that hold children: the children that
    // are left (not owned, so not deleted) forget this parent.
    void OrphanChildren();

private:
    void Listen(CUG* module);
    void Unlisten(CUG* module);
    // Brings (or sends) the open children owned by the module one at a time.
    void RestackModuleChildren(CUG* module, bool to_front);

    CSize measured_;
    CRect rect_;
    CUG* owner_ = nullptr;  // not owned
    std::uint32_t flags_ = 0;
    CVisualOb* parent_ = nullptr;  // not owned
    int tab_order_ = -1;           // -1: takes no part in tab order
};
