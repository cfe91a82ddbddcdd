// Envelope points dragged fast on the GUI thread while the engine plays
// "Multistage Env" on another: every table the processing side takes is
// whole and still alive (the sanitizer trees run this), and the old tables
// are reclaimed once nobody holds them.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "controls/Ctl_Env_Edit.h"
#include "gui/CMyOwnerDrawn.h"
#include "gui/GuiState.h"
#include "platform/wnd/Input.h"
#include "platform/wnd/Messaging.h"
#include "platform/wnd/ModalServices.h"
#include "platform/wnd/Windows.h"
#include "shell/Startup.h"
#include "testkit/EngineHarness.h"
#include "testkit/PanelRig.h"
#include "testkit/ProjectBuilder.h"

using vn::testkit::PinNamed;
using vn::testkit::ProjectBuilder;
using Kind = vn::wnd::MouseEvent::Kind;

namespace {

TEST(EnvelopeEditorThreads, FastDragsWhilePlaying)
{
    StartUpGlobals();
    vn::testkit::ResetGuiState();
    vn::wnd::Headless().Reset();
    ProjectBuilder b;
    auto* env = dynamic_cast<Ctl_Env_Edit*>(b.AddModule(b.Root(), CString(u"Multistage Env"), CString(u"Env")));
    ASSERT_NE(env, nullptr);
    CUG* out = b.AddModule(b.Root(), CString(u"VST Output"), CString(u"Out"));
    ASSERT_NE(b.Connect(b.Root(), PinNamed(env, CString(u"Signal Out")), PinNamed(out, CString(u"Audio"))), nullptr);
    {
        vn::testkit::PanelWindow panel(200, 150);
        env->CreatePanelObject(static_cast<CVisualOb*>(&panel), nullptr);
        ASSERT_FALSE(OwnerDrawnLink::Live().empty());
        CVisualOb* face = &OwnerDrawnLink::Live().back()->Self();
        face->SetRect(CRect(0, 0, 150, 100));
        face->Open();
        const auto mouse = [&](Kind kind, int x, int y) {
            vn::wnd::MouseEvent e;
            e.kind = kind;
            e.point = CPoint(x, y);
            vn::wnd::InjectMouse(panel.Root(), e);
            vn::wnd::RunUntilIdle();
        };

        EngineHarness h(44100.0f, 32);
        h.BuildFromDocument(b.Root());
        h.Start();
        std::atomic<bool> done{false};
        std::atomic<bool> finite{true};
        std::thread audio([&] {
            AudioChannels none;
            AudioChannels o(1, std::vector<float>(32));
            for (int block = 0; block < 6000; ++block) {
                h.ProcessBlock(none, o, 32);
                for (float v : o[0])
                    if (!std::isfinite(v)) finite = false;
            }
            done = true;
        });
        // The GUI thread: the sustain point (20, 10) dragged up and down and
        // to and fro, released and taken again now and then.
        mouse(Kind::Press, 20, 10);
        int x = 20;
        for (int i = 0; !done; ++i) {
            const int y = 5 + i % 90;
            x = 8 + (i * 7) % 40;
            mouse(Kind::Move, x, y);
            if (i % 50 == 49) {
                mouse(Kind::Release, x, y);
                mouse(Kind::Press, x, y);
            }
        }
        mouse(Kind::Release, x, 50);
        audio.join();
        EXPECT_TRUE(finite.load());
        // Nothing plays any more: at most the newest and the one the
        // processing object still holds are kept.
        env->SegmentTables().Reclaim();
        EXPECT_LE(env->SegmentTables().KeptCount(), 2u);
        panel.DeleteChild(face);
    }
    vn::testkit::ResetGuiState();
    vn::wnd::Headless().Reset();
}

}  // namespace
