#pragma once
// Dialog templates: what a dialog resource holds (the dialog's style, size
// and font and its controls, sizes in dialog units), as a value, and the
// reader of the platform's binary forms (DLGTEMPLATE and DLGTEMPLATEEX).
// Any thread.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/wnd/WndTypes.h"

namespace vn::wnd {

struct DialogItemTemplate {
    std::u16string className;  // "Button", "Edit", "Static", ... or a registered class
    std::u16string text;
    int id = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
};

struct DialogTemplate {
    DWORD style = 0;
    DWORD exStyle = 0;
    int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
    std::u16string title;
    std::u16string fontName = u"MS Shell Dlg";
    int pointSize = 8;
    int weight = 400;
    bool italic = false;
    std::vector<DialogItemTemplate> items;
};

// Reads a template in either binary form; damaged or cut data gives
// nothing and the reason in *error.
std::optional<DialogTemplate> ParseDialogTemplate(std::span<const std::uint8_t> bytes, std::string* error = nullptr);

}  // namespace vn::wnd
