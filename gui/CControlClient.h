#pragma once
// The base of the child windows that host other editors inside a panel
// (the automation table, hosted plug-in editors): a window-backed panel
// object without message handlers of its own; each subclass makes its
// window in Open. GUI thread only.

#include "gui/CWndOb.h"
#include "platform/wnd/CWnd.h"

class CControlClient : public CWnd, public CWndOb {
public:
    CControlClient() = default;
    ~CControlClient() override = default;

    // Makes the window at the rectangle held, then opens the subtree.
    void Open() override = 0;
};
