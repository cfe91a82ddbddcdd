#pragma once
// The panel objects the engine has, one row each (gui/PanelObjectRegistry.h).

class PanelObjectRegistry;

void RegisterBuiltInPanelObjects(PanelObjectRegistry& registry);
