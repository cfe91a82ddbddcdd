#pragma once
// Helpers of the tests that play a project and work its panel in the
// editor's root view: finding widgets, sending the mouse, and running
// blocks through the plug-in.
#include <cstdint>
#include <vector>

#include "gui/CVisualOb.h"
#include "gui/VisualIterators.h"
#include "platform/wnd/Input.h"
#include "platform/wnd/Messaging.h"
#include "tests/shell/PluginRig.h"

namespace shell_test {

// The block size these tests run the plug-in with.
inline constexpr int32_t kPanelBlock = 64;

// Every object of type T in the tree, in tree order.
template <class T>
void Collect(CVisualOb* visual, std::vector<T*>& out)
{
    if (auto* found = dynamic_cast<T*>(visual)) out.push_back(found);
    auto it = visual->NewChildIterator();
    for (it->First(); !it->IsDone(); it->Next()) Collect(it->Current(), out);
}

// One left-button mouse event at a point of the root window.
inline void Mouse(vn::wnd::HWND root, vn::wnd::MouseEvent::Kind kind, CPoint at)
{
    vn::wnd::MouseEvent e;
    e.kind = kind;
    e.button = vn::wnd::MouseButton::Left;
    e.point = at;
    vn::wnd::InjectMouse(root, e);
}

// A left click at a point of the root window, and what it sets off.
inline void Click(vn::wnd::HWND root, CPoint at)
{
    for (const auto kind : {vn::wnd::MouseEvent::Move, vn::wnd::MouseEvent::Press, vn::wnd::MouseEvent::Release})
        Mouse(root, kind, at);
    vn::wnd::RunUntilIdle();
}

// Constant inputs (one value per input) through the plug-in for `frames`
// samples in blocks of kPanelBlock, with the idle work between the blocks
// and after them; the last sample of output 0.
inline float PlayFrames(Plugin& p, const std::vector<float>& inputs, int frames)
{
    std::vector<std::vector<float>> in, out(static_cast<size_t>(p.e->numOutputs), std::vector<float>(kPanelBlock));
    for (const float v : inputs) in.emplace_back(kPanelBlock, v);
    for (int done = 0; done < frames; done += kPanelBlock) {
        p.Object().GetApp().OnIdle();
        p.Process(in, out, kPanelBlock);
    }
    p.Object().GetApp().OnIdle();
    vn::wnd::RunUntilIdle();
    return out[0].back();
}

// Input 1.0 through the plug-in with the idle work between blocks; the last
// output sample.
inline float LastOutput(Plugin& p, int blocks)
{
    std::vector<std::vector<float>> in{std::vector<float>(kPanelBlock, 1.0f)}, out{std::vector<float>(kPanelBlock)};
    for (int i = 0; i < blocks; ++i) {
        p.Object().GetApp().OnIdle();
        p.Process(in, out, kPanelBlock);
    }
    return out[0].back();
}

}  // namespace shell_test
