#pragma once
// A record of older project files: loading it gives a window-backed panel
// object that is never shown. It only reads. GUI thread only.

#include <cstdint>

#include "gui/CWndOb.h"
#include "platform/mfc/CObject.h"
#include "platform/wnd/CWnd.h"

class CGraphicObject : public CWnd, public CWndOb, public CObject {
    DECLARE_SERIAL(CGraphicObject)

public:
    CGraphicObject() = default;

    // File versions above 7: an int32 kept; then a container reference
    // (dropped) and the rectangle. Storing raises writeOnly.
    void Serialize(CArchive& ar) override;

    int32_t GetStoredValue() const { return stored_; }

private:
    int32_t stored_ = -1;  // -1 for older files
};
