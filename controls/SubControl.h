#pragma once
// What the three painted sub-controls ("ListEntry3", "TextEntry3", "VN
// Popup Menu") share: every setting and value comes through GUI pins; they
// draw one text in a skin text style, show "Hint" as tool tip and add the
// entries of "Menu Items" to the right-click menu, whose choice is sent
// through "Menu Selection" as a pulse. Pins 3 to 7 are the same for all
// three; each class adds its own pins 0 to 2 (and 8, 9). An in-place
// editor, when a class opens one, is the one child. Unconnected pins read
// their type's zero (false, 0, empty text). GUI thread only.
#include <cstdint>

#include "engine/PinDescription.h"
#include "gui/CPaintObject.h"
#include "parameters/GuiPinTypes.h"
#include "platform/mfc/CObject.h"
#include "registry/RegistrationRecords.h"

class SkinFontInfo;

class SubControl : public CPaintObject, public HasGuiPins, public CObject {
public:
    // The pins every sub-control has.
    enum SharedPin : int { PN_WRITEABLE = 3, PN_GREYED, PN_HINT, PN_MENU_ITEMS, PN_MENU_SELECTION };
    // The registration's module flags.
    static constexpr int32_t kModuleFlags = 0x180;
    // Menu item n of "Menu Items" is command kMenuCommandFirst + n.
    static constexpr int kMenuCommandFirst = 41301;
    static constexpr int kMenuCommandLast = 42299;
    static constexpr int kMenuItemGroup = 101;
    // Pixels between the client edge and the text.
    static constexpr int kFrameInset = 3;

    // Shared rows of the pin tables.
    static constexpr PinDescription kWriteablePin{.name = u"Writeable", .datatype = DT_BOOL, .default_text = u"1"};
    static constexpr PinDescription kGreyedPin{.name = u"Greyed", .datatype = DT_BOOL};
    static constexpr PinDescription kHintPin{.name = u"Hint", .datatype = DT_STRING};
    static constexpr PinDescription kMenuItemsPin{.name = u"Menu Items", .datatype = DT_STRING};
    static constexpr PinDescription kMenuSelectionPin{.name = u"Menu Selection", .datatype = DT_INT};
    static constexpr PinDescription kStylePin{.name = u"Style", .datatype = DT_STRING, .default_text = u"normal"};

    ~SubControl() override;
    SubControl(const SubControl&) = delete;
    SubControl& operator=(const SubControl&) = delete;

    CString GetToolTipText() override { return hint_.GetValue(); }
    std::unique_ptr<VisualIterator> NewChildIterator() override;
    bool RespondsToMouse() override { return true; }
    void AddContextMenuItems(IContextMenuBuilder* builder, int x, int y) override;
    // Ids up to LastSelectionCommand set "Menu Selection" to id - 41301 and
    // back to 0; ids outside 41301..42299 go to the base.
    void OnContextMenuCommand(int id, int x, int y) override;
    // The extent of MeasureText in the style's font with twice the inset,
    // at least 4 x 4, at most what is available.
    CSize Measure(int available_width, int available_height) override;
    void Draw(CDC& dc) override;

    bool IsWriteable() const { return writeable_.GetValue(); }
    // The in-place editor while one is open (not owned here: an owned child).
    CVisualOb* GetEditor() const { return editor_; }

    GuiPinIn<CString>& Style() { return style_; }
    GuiPinIn<bool>& Writeable() { return writeable_; }
    GuiPinIn<bool>& Greyed() { return greyed_; }
    GuiPinIn<CString>& Hint() { return hint_; }
    GuiPinIn<CString>& MenuItems() { return menu_items_; }
    GuiPinIn<int>& MenuSelection() { return menu_selection_; }

protected:
    // Registers the shared pins, "Style" under style_index.
    explicit SubControl(int style_index);

    // The text drawn.
    virtual CString DisplayText() = 0;
    // The text measured; "8888.8" unless a class says otherwise.
    virtual CString MeasureText();
    // The DrawText format for a style's alignment bits.
    virtual unsigned TextFormat(const SkinFontInfo& style);
    // Pixels between the client edge and the text.
    virtual int Inset() const { return kFrameInset; }
    // The last command id of the selection range.
    virtual int LastSelectionCommand() const { return kMenuCommandLast; }

    // The alignment part of a DrawText format: centred, else right, else left.
    static unsigned AlignmentFormat(const SkinFontInfo& style);
    // The style named by "Style" (lower-cased), or the skin's default.
    const SkinFontInfo& FontStyle();
    // Update delegate of the pins that change the picture.
    void Repaint() { Invalidate(true); }
    IGuiPinUpdateDelegate* RepaintDelegate();
    // Makes the widget an owned child in the editor slot.
    void AdoptEditor(CVisualOb* editor);

    GuiPinIn<CString> style_;
    GuiPinIn<bool> writeable_;
    GuiPinIn<bool> greyed_;
    GuiPinIn<CString> hint_;
    GuiPinIn<CString> menu_items_;
    GuiPinIn<int> menu_selection_;

private:
    CVisualOb* editor_ = nullptr;  // the child slot
};

// A pin table's row for the registration's pin callback; false past the end.
template <size_t N>
bool SubControlPinInfo(const PinDescription (&pins)[N], int index, PinDescription* out)
{
    if (index < 0 || index >= static_cast<int>(N) || !out) return false;
    *out = pins[index];
    return true;
}
