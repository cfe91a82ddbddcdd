#pragma once
// The face a module library's module gets when it has graphics but no
// panel class: a 20 x 20 green box with a short text. It is also a CObject,
// as module types hand out their panel objects. GUI thread only.

#include "gui/CPaintObject.h"
#include "platform/mfc/CObject.h"

class vnm_gui_placeholder : public CPaintObject, public CObject {
public:
    static constexpr int kSide = 20;
    static constexpr vn::gdi::COLORREF kColour = vn::gdi::RGB(0, 173, 0);
    static constexpr const char16_t* kText = u"VNM Missing";

    vnm_gui_placeholder();

    // Always kSide x kSide, whatever room it is offered.
    CSize Measure(int available_width, int available_height) override;
    void Draw(CDC& dc) override;
};
