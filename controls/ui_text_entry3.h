#pragma once
// "TextEntry3": shows "Text" and, when it takes the focus while
// "Writeable", edits it with an in-place edit box that writes the very
// variable wired to "Text". "Mouse Down" follows the left button. Frameless
// (as a part of other panels sets it) it has no margin, measures to its own
// text and takes no mouse input. GUI thread only.
#include "controls/SubControl.h"

class Module_Info;

class ui_text_entry3 : public SubControl {
public:
    enum Pin : int { PN_TEXT, PN_STYLE, PN_MULTILINE, PN_MOUSE_DOWN = PN_MENU_SELECTION + 1, kPinCount };

    ui_text_entry3();

    static GuiModuleDescription* GetModuleInfo(GuiModuleDescription* out);
    static bool GetPinInfo(int index, PinDescription* out);
    // Null when allocation fails.
    static CObject* CreateInstance(Module_Info* type);

    bool RespondsToMouse() override { return !frameless_; }
    // The base, then the editor when "Writeable".
    void SetFocus() override;
    // The base, then "Mouse Down" true.
    void LButtonDown(unsigned flags, int x, int y) override;
    // "Mouse Down" false, nothing else.
    void LButtonUp(unsigned flags, int x, int y) override;

    void SetFrameless(bool frameless) { frameless_ = frameless; }
    bool IsFrameless() const { return frameless_; }

    GuiPinIn<CString>& Text() { return text_; }
    GuiPinIn<bool>& Multiline() { return multiline_; }
    GuiPinOut<bool>& MouseDown() { return mouse_down_; }

protected:
    CString DisplayText() override { return text_.GetValue(); }
    CString MeasureText() override;
    // Word breaks, the style's alignment, one line unless "Multiline".
    unsigned TextFormat(const SkinFontInfo& style) override;
    int Inset() const override { return frameless_ ? 0 : kFrameInset; }

private:
    void OpenEditor();

    GuiPinIn<CString> text_;
    GuiPinIn<bool> multiline_;
    GuiPinOut<bool> mouse_down_;
    bool frameless_ = false;
};
