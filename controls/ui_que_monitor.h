#pragma once
// "VN Que Monitor": two bars showing how full the message queues between
// the threads are, the queue to the audio thread on the left (drawn only
// while an audio master runs) and the queue from it on the right. A bar
// rises from the bottom towards the quarter line as its ring fills; a red
// strip across the top quarter says that messages wait in the queue's
// overflow store. It repaints on every idle turn. The queues are read while
// the audio thread uses them: the values are only drawn. GUI thread only.
#include <cstdint>

#include "document/IdleClient.h"
#include "gui/CPaintObject.h"
#include "parameters/GuiPin.h"
#include "platform/mfc/CObject.h"
#include "registry/RegistrationRecords.h"

class DocumentApp;
class interThreadQue;

class ui_que_monitor : public CPaintObject, public HasGuiPins, public IdleClient, public CObject {
public:
    static constexpr int kWidth = 20;
    static constexpr int kHeight = 80;

    ui_que_monitor();
    // Leaves the idle list.
    ~ui_que_monitor() override;

    // The module type's registration (menu path "Special/Que Monitor"; no pins).
    static GuiModuleDescription* GetModuleInfo(GuiModuleDescription* out);
    static bool GetPinInfo(int index, PinDescription* out);
    // The panel object of the type; null when allocation fails.
    static CObject* CreateInstance(Module_Info* type);

    CString GetToolTipText() override;
    // Joins the application's idle list, then opens.
    void Open() override;
    // Always kWidth x kHeight, whatever the room.
    CSize Measure(int available_width, int available_height) override;
    void Draw(CDC& dc) override;
    // Repaints the whole object; stays on the idle list.
    bool OnIdle() override;

private:
    DocumentApp* App();
    // One queue's bar in its half r (client coordinates).
    static void DrawQueue(CDC& dc, const CRect& r, const interThreadQue& queue);

    DocumentApp* idle_app_ = nullptr;  // the application whose idle list holds it; not owned
};
