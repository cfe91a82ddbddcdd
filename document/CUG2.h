#pragma once
// Document object of the second-generation GUI module types: a module with
// a panel rectangle of its own that hands the data blocks its processing
// part sends ("sdk") to its listeners.
#include <cstdint>

#include "document/CUG.h"

// What NOTIFY_SDK_DATA points at: one data block from the processing part.
struct SdkDataBlock {
    int32_t id = 0;
    int32_t size = 0;
    const uint8_t* bytes = nullptr;  // size bytes, valid during the notification
};

class CUG2 : public CUG {
    DECLARE_SERIAL(CUG2)

public:
    CUG2() = default;
    explicit CUG2(Module_Info* type) : CUG(type) {}
    static CUG* CreateInstance(Module_Info* type) { return new CUG2(type); }

    // After the CUG part: the panel rectangle, 16 raw bytes.
    void Serialize(CArchive& ar) override;
    // Kind 128 is the panel rectangle, the other kinds are CUG's.
    DocRect GetRect(int viewKind) override;
    void SetRect(int viewKind, const DocRect& rect) override;
    // "sdk": int32 id, int32 size, size bytes, given to the listeners as an
    // SdkDataBlock. A size that is negative or beyond the message is refused
    // (nothing is sent on). Other messages are CUG's.
    void ReceiveMessage(int id, my_input_stream& stream) override;
    // The type's panel object, in the visual, its GUI pins bound.
    void CreatePanelObject(CVisualOb* parent, GuiPinOwnerMap* owners) override;

private:
    DocRect panel_rect_;
};
