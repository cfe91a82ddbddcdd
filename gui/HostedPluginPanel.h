#pragma once
// The panel layer's side of the hosted VST module's panel view.
#include "document/HostedPluginPanels.h"

HostedPluginPanels& GetHostedPluginPanelBuilder();
