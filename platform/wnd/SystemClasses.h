#pragma once
// Inside the window layer: the built-in window classes (controls, dialogs,
// menus, tool tips), registered on first use. Not for use outside
// platform/wnd.

#include <string_view>

#include "platform/wnd/Windows.h"

namespace vn::wnd::detail {

inline constexpr char16_t kDialogClassName[] = u"#32770";
inline constexpr char16_t kMenuClassName[] = u"#32768";
inline constexpr char16_t kComboListClassName[] = u"ComboLBox";

void EnsureSystemClasses();
void RegisterSystemClass(const WNDCLASS& wc);
bool FindClassNoInit(std::u16string_view name);
bool IsDialogClass(std::u16string_view name);

// Each control file registers its own class.
void RegisterButtonClass();
void RegisterStaticClass();
void RegisterEditClass();
void RegisterListBoxClass();
void RegisterComboBoxClass();
void RegisterTrackBarClass();
void RegisterUpDownClass();
void RegisterToolTipClass();
void RegisterDialogClass();
void RegisterMenuClass();

// Work for the end of each idle turn (the class library's temporary
// wrappers).
void RegisterIdleCleanup(void (*cleanup)());
void RunIdleCleanups();

}  // namespace vn::wnd::detail
