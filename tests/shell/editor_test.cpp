// The plug-in's editor through the host's calls, where no display is
// needed: its flag and size, and openings that cannot show anything.
#include <gtest/gtest.h>

#include "platform/wnd/Windows.h"
#include "shell/LiveInstanceList.h"
#include "tests/shell/EditorRig.h"

using namespace shell_test;

TEST(Editor, EveryInstanceHasOneAndAnswersTheProjectsSizeBeforeOpening)
{
    struct Case {
        int32_t width, height;  // as the project stores them
        int16_t right, bottom;  // what the host is told
    };
    // A size the rectangle cannot hold, or no window should have, is
    // taken to the nearest one it can.
    for (const Case c : {Case{400, 300, 400, 300}, Case{0, 0, 0, 0}, Case{-5, 20, 0, 20},
                         Case{100000, 9000, 8192, 8192}, Case{8192, 1, 8192, 1}}) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        RecordingHost host;
        ScopedProject project(EditorProject(c.width, c.height));
        auto p = MakePlugin();
        ASSERT_TRUE(p);
        EXPECT_NE(p->e->flags & effFlagsHasEditor, 0);
        ERect* rect = nullptr;
        ASSERT_EQ(p->Dispatch(effEditGetRect, 0, 0, &rect), 1);
        ASSERT_NE(rect, nullptr);
        EXPECT_EQ(rect->top, 0);
        EXPECT_EQ(rect->left, 0);
        EXPECT_EQ(rect->right, c.right);
        EXPECT_EQ(rect->bottom, c.bottom);
        EXPECT_EQ(p->Dispatch(effEditGetRect, 0, 0, nullptr), 0);
    }
}

TEST(Editor, OpeningWithoutAWindowOrADisplayFailsAndLeavesNothing)
{
    RecordingHost host;
    ScopedProject project(EditorProject(320, 200));
    ScopedRecordingPanels panels;
    auto p = MakePlugin();
    ASSERT_TRUE(p);
    vn_vst_editor& editor = EditorOf(*p);
    const size_t windows = vn::wnd::LiveWindowCount();

    EXPECT_EQ(p->Dispatch(effEditOpen, 0, 0, nullptr), 0);
    EXPECT_NE(editor.OpenError().find("window"), std::string::npos) << editor.OpenError();
    EXPECT_TRUE(panels.records.empty()) << "no panel view is made for no window";

    {
        const ScopedDisplayVariable no_display(std::nullopt);
        // Any window id: without a display it is never looked at.
        EXPECT_EQ(p->Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(uintptr_t{0x2a00007})), 0);
    }
    EXPECT_NE(editor.OpenError().find("display"), std::string::npos) << editor.OpenError();
    ASSERT_EQ(panels.records.size(), 1u);
    EXPECT_TRUE(panels.records[0]->deleted);
    EXPECT_FALSE(editor.IsOpen());
    EXPECT_EQ(editor.getSystemWindow(), nullptr);
    EXPECT_FALSE(editor.GetView().IsOpen());
    EXPECT_EQ(vn::wnd::LiveWindowCount(), windows);
    EXPECT_TRUE(LiveInstanceList::Instance().IsTimerRunning()) << "the shared timer runs again";

    // The host's other editor calls are harmless now, and twice.
    EXPECT_EQ(p->Dispatch(effEditIdle), 0);
    EXPECT_EQ(p->Dispatch(effIdle), 1);
    p->Dispatch(effEditClose);
    p->Dispatch(effEditClose);
    EXPECT_EQ(vn::wnd::LiveWindowCount(), windows);
}
