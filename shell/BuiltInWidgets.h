#pragma once
// The rows of the native and painted text widgets in the panel object
// table (gui/PanelObjectRegistry.h).

class PanelObjectRegistry;

void RegisterBuiltInWidgets(PanelObjectRegistry& registry);
