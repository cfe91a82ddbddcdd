#pragma once
// The plug-in's editor: answers the host's editor calls for one instance.
// It owns the root view (CVarnolaViewVST) for the instance's whole life and,
// while open, the presenter that shows the view inside the window the host
// handed to effEditOpen (an X11 Window id). It has no thread of its own:
// the host's idle calls pump the presenter, which turns the display's
// events into window messages, runs the window system's idle turn and
// copies what was painted. Every call comes on the host's GUI thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/vst2/AEffEditor.h"
#include "platform/win/Thread.h"
#include "shell/CVarnolaViewVST.h"
#include "shell/PluginProject.h"

namespace vn::x11 {
class Presenter;
}

class vn_vst_editor final : public AEffEditor {
public:
    // The longest side of the editor window: a project's size beyond it (or
    // below 0) is taken as this (or 0); it also keeps the size inside the
    // 16-bit fields of the host's rectangle.
    static constexpr int32_t kMaxSide = 8192;

    // Builds the panel view inside the root view of an opening editor.
    using PanelViewFactory = std::function<void(PluginProject& project, CVisualOb& host)>;

    // effect: the plug-in (not owned); project: what it plays (not owned,
    // outlives the editor).
    vn_vst_editor(AudioEffect* effect, PluginProject& project);
    ~vn_vst_editor() override;

    // The project's editor size at (0, 0), also before the first open.
    int32_t getRect(ERect** rect) override;
    // ptr: the host's X11 Window. 1 when the editor shows in it; 0 (and
    // nothing left behind) when the host gave no window or the display
    // cannot be had. An editor still open moves to the new window.
    int32_t open(void* ptr) override;
    // Frees every window and display resource of the open editor; nothing
    // when it is not open.
    void close() override;
    // Pumps the presenter (only on the thread that opened the editor).
    void idle() override;

    bool IsOpen() const noexcept { return presenter_ != nullptr; }
    CVarnolaViewVST& GetView() noexcept { return view_; }
    vn::x11::Presenter* GetPresenter() const noexcept { return presenter_.get(); }
    // Why the last open answered 0; empty after one that worked.
    const std::string& OpenError() const noexcept { return open_error_; }

    // Replaces how editors make their panel view (tests); an empty function
    // restores the project's own. GUI thread, while no editor opens.
    static void SetPanelViewFactory(PanelViewFactory factory);

private:
    int32_t Open(void* ptr);

    PluginProject& project_;
    ERect rect_{};
    CVarnolaViewVST view_;
    std::unique_ptr<vn::x11::Presenter> presenter_;
    vn::win::ThreadId thread_ = 0;  // that opened the editor
    std::string open_error_;
};
