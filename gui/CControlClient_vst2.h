#pragma once
// The child window a hosted VST 2 plug-in's editor opens into, inside a
// panel. Its size is the editor's rectangle. The plug-in gets a real window
// of the display (NativeWindowHost) kept over ours; headless, or before the
// presenter is there, the editor waits for one. The editor is closed
// before that window goes: when the visual closes, when the host goes and
// at the latest when the visual is deleted. GUI thread only.
#include "gui/CControlClient.h"
#include "gui/NativeWindowHost.h"

class LoadedVstPlugin;

class CControlClient_vst2 final : public CControlClient, public NativeWindowClient {
public:
    // The size given when the plug-in reports no editor rectangle.
    static constexpr int kFallbackSide = 20;

    explicit CControlClient_vst2(LoadedVstPlugin* plugin);
    ~CControlClient_vst2() override;

    CSize Measure(int available_width, int available_height) override;
    void Open() override;
    void Close() override;
    bool RespondsToMouse() override { return true; }
    void OnNotify(Notifier*, int, void*) override {}

    void OnNativeWindowHost(NativeWindowHost* host) override;
    // The display's window the editor is open in; 0 while it is not open.
    unsigned long EditorWindow() const noexcept { return native_; }

private:
    void OpenEditor(NativeWindowHost* host);
    void CloseEditor();

    LoadedVstPlugin* plugin_;  // not owned
    unsigned long native_ = 0;
};
