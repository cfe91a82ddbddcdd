#pragma once
// A one-line text painted on a panel in a skin text style with colours of
// its own: module titles, captions, and the value of a watched parameter
// (its display text). A label made for a module's title follows the
// module's renames. GUI thread only.

#include <cstdint>

#include "document/ParamWatcher.h"
#include "gui/CPaintObject.h"
#include "platform/gdi/WinTypes.h"

class CMyTextLabel : public CPaintObject, public ParamWatcher {
public:
    // Style flags.
    static constexpr std::uint32_t kTransparent = 0x1;
    static constexpr std::uint32_t kCentred = 0x8;
    static constexpr std::uint32_t kRightAligned = 0x10;
    // A text colour that means: the style's own.
    static constexpr vn::gdi::COLORREF kStyleColour = 0xFFFFFF;

    CMyTextLabel(const CString& text, const CRect& rect, bool transparent);

    void SetText(const CString& text);
    void SetTransparent(bool transparent);
    void SetCentered(bool centred);
    void SetRightAligned(bool right);
    void SetBkColor(vn::gdi::COLORREF colour);
    void SetTextColor(vn::gdi::COLORREF colour);
    // Set before the label opens; it does not repaint.
    void SetFontStyle(const CString& style) { style_ = style; }
    const CString& GetText() const { return text_; }
    vn::gdi::COLORREF GetTextColor() const { return text_colour_; }

    // NOTIFY_TEXT (the owning module's new name) becomes the text.
    void OnNotify(Notifier* sender, int code, void* data) override;
    // Takes the style's text colour when none was set.
    void Open() override;
    // The text's extent (one space for an empty text).
    CSize Measure(int available_width, int available_height) override;
    void Draw(CDC& dc) override;
    // The parameter's display text.
    void OnParameterValue() override;
    void OnParameterChange() override {}

private:
    void SetStyleFlag(std::uint32_t flag, bool on);

    std::uint32_t style_flags_ = 0;
    CString text_;
    vn::gdi::COLORREF text_colour_ = kStyleColour;
    vn::gdi::COLORREF background_ = 0xFF0000;
    CString style_{u"control_label"};
};
