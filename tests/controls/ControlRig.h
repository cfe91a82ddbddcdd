#pragma once
// A container with patch memory holding panel control modules of the real
// built-in types, and small observers of what the controls send.
#include <string>
#include <string_view>
#include <vector>

#include "document/CContainer.h"
#include "document/NotificationCodes.h"
#include "document/Notifier.h"
#include "document/ParamWatcher.h"
#include "gui/CVisualOb.h"
#include "gui/control_frame_grab.h"
#include "parameters/CPatchManager.h"
#include "parameters/PatchParameter_base.h"
#include "platform/text/Utf.h"
#include "platform/wnd/Input.h"
#include "platform/wnd/Messaging.h"
#include "registry/IPlug.h"
#include "testkit/ProjectBuilder.h"

namespace controls_test {

// For failure messages.
inline std::string Utf8(std::u16string_view text)
{
    return vn::text::Utf16ToUtf8(text);
}

struct ControlRig {
    ControlRig()
    {
        patch = b.AddContainer(b.Root(), CString(u"Patch"));
        patch->EnsureIOModule();
        b.AddModule(patch, CString(u"VN Patch Automator"), CString(u"Automator"));
        if (patch->GetOwnPatchManager() == nullptr) patch->SetPatchManager(new CPatchManager(patch));
    }

    template <class T>
    T* Add(const char16_t* type, const char16_t* title = u"")
    {
        return dynamic_cast<T*>(b.AddModule(patch, CString(type), CString(title)));
    }
    CPatchManager& Patches() { return *patch->GetOwnPatchManager(); }
    PatchParameter_base* ParameterOf(CUG* module) { return Patches().FindParameter(module, 0); }

    vn::testkit::ProjectBuilder b;
    CContainer* patch = nullptr;
};

// The typed variable of a module's pin (by id).
template <class V>
V* VariableOf(CUG* module, int pin_id)
{
    IPlug* pin = module ? module->FindPlugById(pin_id) : nullptr;
    return pin ? dynamic_cast<V*>(pin->GetGuiVariable()) : nullptr;
}

// A panel widget's view of a parameter: counts the re-reads it is asked for.
struct CountingWatcher : ParamWatcher {
    void OnParameterValue() override { ++reads; }
    int reads = 0;
};

// Keeps every code (and its data) a notifier sends.
struct Recorder : Notifiable {
    void OnNotify(Notifier*, int code, void* data) override
    {
        codes.push_back(code);
        data_words.push_back(reinterpret_cast<intptr_t>(data));
    }
    int Count(int code) const
    {
        int n = 0;
        for (int c : codes) n += c == code ? 1 : 0;
        return n;
    }
    std::vector<int> codes;
    std::vector<intptr_t> data_words;
};

// The direct child of a container with this title, or null.
inline CUG* ChildNamed(CContainer* container, const char16_t* title)
{
    for (POSITION pos = container->Children().GetHeadPosition(); pos;) {
        auto* module = dynamic_cast<CUG*>(container->Children().GetNext(pos));
        if (module && module->GetTitle() == title) return module;
    }
    return nullptr;
}

// The first container among a container's children, or null.
inline CContainer* FirstContainer(CContainer* container)
{
    for (POSITION pos = container->Children().GetHeadPosition(); pos;)
        if (auto* inner = dynamic_cast<CContainer*>(container->Children().GetNext(pos))) return inner;
    return nullptr;
}

template <class T>
void Collect(CVisualOb* visual, std::vector<T*>& out)
{
    if (auto* found = dynamic_cast<T*>(visual)) out.push_back(found);
    auto it = visual->NewChildIterator();
    for (it->First(); !it->IsDone(); it->Next()) Collect(it->Current(), out);
}

// Every object of type T inside the module's frame, in tree order.
template <class T>
std::vector<T*> FaceParts(CVisualOb* root, CUG* module)
{
    std::vector<control_frame_grab*> frames;
    Collect(root, frames);
    std::vector<T*> out;
    for (control_frame_grab* frame : frames)
        if (frame->GetUG() == module) Collect(frame, out);
    return out;
}

// One left-button mouse event at a point of the root window, then the
// messages it causes are let run.
inline void SendMouse(vn::wnd::HWND root, vn::wnd::MouseEvent::Kind kind, CPoint at)
{
    vn::wnd::MouseEvent e;
    e.kind = kind;
    e.point = at;
    vn::wnd::InjectMouse(root, e);
    vn::wnd::RunUntilIdle();
}

// Press at one point, move to another and release there.
inline void SendDrag(vn::wnd::HWND root, CPoint from, CPoint to)
{
    SendMouse(root, vn::wnd::MouseEvent::Press, from);
    SendMouse(root, vn::wnd::MouseEvent::Move, to);
    SendMouse(root, vn::wnd::MouseEvent::Release, to);
}

}  // namespace controls_test
