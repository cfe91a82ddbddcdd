#pragma once
// What the native widgets share: the window their own window is made in,
// the skin text styles that give their fonts, and text measured in a style.
// GUI thread only.

#include <string_view>

#include "platform/gdi/CRect.h"
#include "platform/text/CString.h"

class CVisualOb;
class CWnd;
class SkinFontInfo;

// The window of the widget's nearest window-backed ancestor, when it has
// one (else null).
CWnd* WidgetParentWindow(CVisualOb& widget);
// The named style of the widget's skin, else the default style.
const SkinFontInfo& WidgetStyle(CVisualOb& widget, const CString& name);
// The style of a font category (0 normal, 1 to 3 headings, 4 to 6 user
// styles; any other value: normal).
const SkinFontInfo& WidgetCategoryStyle(CVisualOb& widget, int category);
// The extent of a text in the style's font.
CSize StyleTextExtent(const SkinFontInfo& style, std::u16string_view text);
