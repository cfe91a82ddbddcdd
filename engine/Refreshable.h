#pragma once
// Second base of a document module, and what its processing object knows of
// it: the processing object sets the refresh-pending byte on the audio thread
// before it sends "refr" and sends nothing more while it is set; the GUI
// thread clears it.
#include <atomic>
#include <cstdint>

#include "platform/text/CString.h"

class Refreshable {
public:
    virtual ~Refreshable() = default;
    // GUI thread: re-read state after the processing side asked for it.
    virtual void Refresh() {}
    // GUI thread: the module's title, for the engine's messages.
    virtual CString GetTitle() = 0;
    // GUI thread, while the engine is built: the value text of the module's
    // pin with that name, also of a pin that lives on the panel side only;
    // empty when there is none.
    virtual CString GetPinText(const CString& /*name*/) { return CString(); }

    bool IsRefreshPending() const { return refreshPending_.load(std::memory_order_acquire) != 0; }
    // Audio thread: answers true when this call set the flag.
    bool RequestRefresh() { return refreshPending_.exchange(1, std::memory_order_acq_rel) == 0; }
    void ClearRefreshPending() { refreshPending_.store(0, std::memory_order_release); }

private:
    std::atomic<uint8_t> refreshPending_{0};
};
