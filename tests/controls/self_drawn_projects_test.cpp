// The self-drawn built-in modules in project archives: their document
// classes, the envelope's segment text and the panel rectangles survive a
// store and load, and a "KeyBoard" stored as a plain module document still
// loads.
#include <gtest/gtest.h>

#include <memory>

#include "controls/Ctl_Env_Edit.h"
#include "controls/OnScreenKeyboards.h"
#include "document/DocumentCodes.h"
#include "platform/mfc/CObList.h"
#include "registry/ModuleRegistry.h"
#include "tests/controls/ControlRig.h"

using vn::testkit::LoadProject;
using vn::testkit::PinNamed;
using vn::testkit::Project;

using controls_test::ChildNamed;
using controls_test::FirstContainer;

// The patch goes out through Store() and comes back as a separate project, where the modules are
// found again by title, so every check after the load reads state that passed through the archive.
// The dynamic casts are checks as well: a module that came back as a plain CUG would give null and
// stop the test.
TEST(SelfDrawnProjects, EnvelopeAndKeyboardKeepTheirClassTextAndRectangles)
{
    controls_test::ControlRig rig;
    auto* env = rig.Add<Ctl_Env_Edit>(u"Multistage Env", u"Env");
    auto* keys = rig.Add<Ctl_Keyboard2>(u"KeyBoard", u"Keys");
    ASSERT_TRUE(env && keys);
    const CString text(u"(0.200000,0.500000)S(0.700000,0.300000)(1.500000,0.000000)");
    env->SetValueText(-1, text);
    env->SetRect(VIEW_PANEL, {1, 2, 101, 52});
    keys->SetRect(VIEW_PANEL, {3, 60, 203, 79});

    std::unique_ptr<Project> loaded = LoadProject(rig.b.Store());
    ASSERT_NE(loaded, nullptr);
    CContainer* patch = FirstContainer(loaded->root);
    ASSERT_NE(patch, nullptr);
    auto* env2 = dynamic_cast<Ctl_Env_Edit*>(ChildNamed(patch, u"Env"));
    auto* keys2 = dynamic_cast<Ctl_Keyboard2*>(ChildNamed(patch, u"Keys"));
    ASSERT_TRUE(env2 && keys2);
    EXPECT_EQ(env2->GetValueText(-1), text);
    // The text has three pairs, hence three segments; its S follows the first pair, and Sustain()
    // reads 1.
    ASSERT_EQ(env2->Segments().size(), 3u);
    EXPECT_EQ(env2->Sustain(), 1);
    // The extra parentheses keep the commas of the braced list from splitting the macro's
    // arguments.
    EXPECT_EQ(env2->GetRect(VIEW_PANEL), (DocRect{1, 2, 101, 52}));
    EXPECT_EQ(keys2->GetRect(VIEW_PANEL), (DocRect{3, 60, 203, 79}));
}

TEST(SelfDrawnProjects, PlainKeyboardDocumentStillLoads)
{
    controls_test::ControlRig rig;
    Module_Info* type = LookupModuleInfo(CString(u"KeyBoard"));
    ASSERT_NE(type, nullptr);
    CUG* plain = CUG::CreateInstance(type);  // as projects made before the keyboard's class stored it
    plain->SetTitle(CString(u"Old"));
    rig.patch->InsertChild(plain);
    plain->Attach(false);

    std::unique_ptr<Project> loaded = LoadProject(rig.b.Store());
    ASSERT_NE(loaded, nullptr);
    CContainer* patch = FirstContainer(loaded->root);
    ASSERT_NE(patch, nullptr);
    CUG* old = ChildNamed(patch, u"Old");
    ASSERT_NE(old, nullptr);
    // A CUG pointer could also hold a Ctl_Keyboard2, so only the runtime class name shows that the
    // old document was not turned into the newer class on loading.
    EXPECT_STREQ(old->GetRuntimeClass()->m_lpszClassName, "CUG");
    EXPECT_NE(PinNamed(old, CString(u"MIDI Out")), nullptr);
}
