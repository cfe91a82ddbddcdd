#pragma once
// The caption strip of a module: its title in a label, and at its right
// a small icon: 139 while its first state bit is on (the module is
// disabled), else 141 for the second, else its own icon (none by
// default). In a structure view it takes the caption colours of the
// module's selection. It listens to the module. GUI thread only.

#include <cstdint>

#include "gui/CMyTextLabel.h"

class CUGWndTitle : public CMyTextLabel {
public:
    static constexpr std::uint32_t kFirstState = 0x2;
    static constexpr std::uint32_t kSecondState = 0x20;
    static constexpr int kMinWidth = 6;
    // Notifications of the state bits (data: a byte with the new state).
    static constexpr int kNotifyFirstState = 19;
    static constexpr int kNotifySecondState = 44;

    explicit CUGWndTitle(CUG* module);
    ~CUGWndTitle() override;

    void SetIconState(bool on);
    void SetIconId(int id) { icon_id_ = id; }
    bool GetIconState() const { return (state_ & kFirstState) != 0; }
    bool GetSecondState() const { return (state_ & kSecondState) != 0; }
    // The icon drawn now (0: none).
    int ShownIcon() const;
    CUG* GetModule() const { return module_; }

    void Open() override;
    CSize Measure(int available_width, int available_height) override;
    void OnNotify(Notifier* sender, int code, void* data) override;
    void Draw(CDC& dc) override;

private:
    void SetState(std::uint32_t bit, bool on);

    int icon_id_ = 0;
    CUG* module_;  // not owned; listened to
    std::uint32_t state_ = 0;
};
