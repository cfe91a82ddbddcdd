#pragma once
// A test fixture: a headless panel window of a fixed size with the sample
// skins' "default" skin, the GUI state and the modal services reset around
// every test.
#include <gtest/gtest.h>

#include <memory>

#include "gui/SkinList.h"
#include "platform/wnd/ModalServices.h"
#include "testkit/PanelRig.h"
#include "testkit/SkinSample.h"

namespace vn::testkit {

template <int Width, int Height>
class SkinnedPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetGuiState();
        vn::wnd::Headless().Reset();
        window.SetSkin(skins->FindSkin(CString(u"default")));
    }
    void TearDown() override
    {
        ResetGuiState();
        vn::wnd::Headless().Reset();
    }

    std::unique_ptr<SkinList> skins = MakeSampleSkins();
    PanelWindow window{Width, Height};
};

}  // namespace vn::testkit
