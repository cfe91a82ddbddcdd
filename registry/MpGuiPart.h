#pragma once
// The panel-side host of a second-generation module's GUI instance. It lives
// above the registry (the panel layers implement it); the start-up installs
// the factories before the first type is registered. GUI thread.
#include "platform/mfc/CObject.h"
#include "vn_sdk/MpInterfaces.h"

class Module_Info3;

class MpGuiPart {
public:
    virtual ~MpGuiPart() = default;
    // The host handed to the library with create-instance.
    virtual vnmp::IMpUnknown* GetUserInterfaceHost() = 0;
    // Takes the new GUI instance (asks it for the interfaces it uses).
    virtual void AttachPlugin(vnmp::IMpUnknown* plugin) = 0;
    // What the type record answers as the module's panel object.
    virtual CObject* GetPanelObject() = 0;
};

struct MpGuiFactories {
    MpGuiPart* (*composited)(Module_Info3* type) = nullptr;
    MpGuiPart* (*windowed)(Module_Info3* type) = nullptr;
    // The panel object drawn in place of a missing GUI.
    CObject* (*placeholder)(Module_Info3* type) = nullptr;
};

void SetMpGuiFactories(const MpGuiFactories& factories) noexcept;
const MpGuiFactories& GetMpGuiFactories() noexcept;
