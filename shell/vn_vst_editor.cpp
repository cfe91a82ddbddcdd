#include "shell/vn_vst_editor.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "gui/NativeWindowHost.h"
#include "platform/x11/Presenter.h"
#include "shell/LiveInstanceList.h"

namespace {

vn_vst_editor::PanelViewFactory& Factory()
{
    static vn_vst_editor::PanelViewFactory factory;
    return factory;
}

// Hosted plug-ins' editors get real windows from the presenter of the
// editor whose view holds them.
class PresenterWindows final : public NativeWindowHost {
public:
    unsigned long Embed(vn::wnd::HWND placeholder) override
    {
        for (vn::x11::Presenter* presenter : presenters)
            if (const unsigned long window = presenter->EmbedNativeWindow(placeholder)) return window;
        return 0;
    }
    std::vector<vn::x11::Presenter*> presenters;
};

PresenterWindows& Windows()
{
    static PresenterWindows windows;
    return windows;
}

int16_t ClampSide(int32_t side) noexcept
{
    return static_cast<int16_t>(std::clamp(side, int32_t{0}, vn_vst_editor::kMaxSide));
}

// No idle turn of any instance runs while a panel view is made and
// attached; the shared timer runs again however the opening ends.
class TimerPause {
public:
    TimerPause() { LiveInstanceList::Instance().StopTimer(); }
    ~TimerPause() { LiveInstanceList::Instance().RestartTimer(); }
    TimerPause(const TimerPause&) = delete;
    TimerPause& operator=(const TimerPause&) = delete;
};

}  // namespace

void vn_vst_editor::SetPanelViewFactory(PanelViewFactory factory)
{
    Factory() = std::move(factory);
}

vn_vst_editor::vn_vst_editor(AudioEffect* effect, PluginProject& project) : AEffEditor(effect), project_(project)
{
    const EditorSize size = project.GetEditorSize();
    const int16_t width = ClampSide(size.width);
    const int16_t height = ClampSide(size.height);
    rect_ = ERect{0, 0, height, width};
    // The view belongs to the top container (it lets go when the container goes).
    view_.SetUG(project.GetPanelModule());
    view_.SetRect(CRect(0, 0, width, height));
}

vn_vst_editor::~vn_vst_editor()
{
    close();
}

int32_t vn_vst_editor::getRect(ERect** rect)
{
    if (rect == nullptr) return 0;
    *rect = &rect_;
    return 1;
}

int32_t vn_vst_editor::open(void* ptr)
{
    open_error_.clear();
    // A second open without a close would leave the first window behind.
    close();
    try {
        return Open(ptr);
    } catch (const std::exception& e) {
        open_error_ = e.what();
    } catch (...) {
        open_error_ = "the editor could not be opened";
    }
    close();
    return 0;
}

int32_t vn_vst_editor::Open(void* ptr)
{
    if (ptr == nullptr) {
        open_error_ = "the host gave no window";
        return 0;
    }
    const TimerPause pause;
    systemWindow = ptr;
    view_.SetHostWindow(ptr);
    if (Factory())
        Factory()(project_, view_);
    else
        project_.CreatePanelView(view_);
    view_.Open();
    if (!view_.IsWindowOpen()) {
        open_error_ = "the editor's window could not be made";
        close();
        return 0;
    }
    const auto host_window = static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(ptr));
    presenter_ = vn::x11::Presenter::Open(host_window, view_.GetSafeHwnd(), &open_error_);
    if (!presenter_) {
        close();
        return 0;
    }
    thread_ = vn::win::GetCurrentThreadId();
    Windows().presenters.push_back(presenter_.get());
    SetNativeWindowHost(&Windows());
    // The first pixels show before the host's next idle call.
    presenter_->Pump();
    return 1;
}

void vn_vst_editor::close()
{
    if (presenter_) {
        // Hosted editors close while their windows exist; those of other
        // editors open again in theirs.
        auto& presenters = Windows().presenters;
        presenters.erase(std::remove(presenters.begin(), presenters.end(), presenter_.get()), presenters.end());
        SetNativeWindowHost(nullptr);
        if (!presenters.empty()) SetNativeWindowHost(&Windows());
    }
    // The display's windows go first, while the view they show still exists.
    presenter_.reset();
    view_.Close();
    // The table of GUI-pin owners points into the panel about to go.
    view_.ForgetGuiPins();
    view_.DeleteOwnedChildren();
    view_.SetHostWindow(nullptr);
    systemWindow = nullptr;
    thread_ = 0;
}

void vn_vst_editor::idle()
{
    // The window system is one per process and unlocked: only the thread
    // that shows the editor may drive it.
    if (presenter_ && vn::win::GetCurrentThreadId() == thread_) presenter_->Pump();
}
