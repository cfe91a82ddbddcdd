#pragma once
// Real windows of the display for foreign editors (hosted plug-ins) inside
// our window tree. The presenter that shows the tree installs a host while
// it lives; clients waiting for one are told when it comes and, before it
// goes, so that a foreign editor is closed while its window still exists.
// Without a host (headless) no foreign editor opens. GUI thread only.
#include "platform/wnd/WndTypes.h"

class NativeWindowHost {
public:
    // A real child window kept over placeholder (a window of the shown
    // tree); 0 when it cannot be made.
    virtual unsigned long Embed(vn::wnd::HWND placeholder) = 0;

protected:
    ~NativeWindowHost() = default;
};

class NativeWindowClient {
public:
    NativeWindowClient();
    virtual ~NativeWindowClient();
    NativeWindowClient(const NativeWindowClient&) = delete;
    NativeWindowClient& operator=(const NativeWindowClient&) = delete;

    // A host was installed (non-null) or is about to go (null).
    virtual void OnNativeWindowHost(NativeWindowHost* host) = 0;
};

// Not owned; null uninstalls (clients are told first).
void SetNativeWindowHost(NativeWindowHost* host);
NativeWindowHost* GetNativeWindowHost() noexcept;
