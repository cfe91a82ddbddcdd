#pragma once
// The panel framework's own program resource, drawn here and registered
// with the window layer by number: the small icon 139 that a module's
// caption shows while the module is disabled. GUI thread only.

#include <cstdint>
#include <vector>

inline constexpr unsigned kDisabledModuleIcon = 139;
inline constexpr unsigned kSecondStateIcon = 141;  // never registered: it draws nothing

// Registers the icon; harmless when called again.
void RegisterPanelResources();

// The icon file as registered: one 16 x 16 entry of 32 bits with its mask.
std::vector<std::uint8_t> DisabledModuleIconFile();
