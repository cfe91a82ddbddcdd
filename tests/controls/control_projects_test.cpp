// The built-in panel control types make their control documents, which
// survive a project archive; projects that stored them as plain module
// documents still load and keep their values.
#include <gtest/gtest.h>

#include <memory>

#include "controls/CControl.h"
#include "controls/Ctl_Combo.h"
#include "controls/Ctl_Slider.h"
#include "controls/Ctl_Text.h"
#include "controls/IndicatorControls.h"
#include "document/DocumentCodes.h"
#include "document/GuiBindingTypes.h"
#include "modules/utility/ug_slider.h"
#include "platform/mfc/CObList.h"
#include "registry/ModuleRegistry.h"
#include "tests/controls/ControlRig.h"

using namespace controls_test;
using vn::testkit::LoadProject;
using vn::testkit::PinNamed;
using vn::testkit::Project;
using vn::testkit::ProjectBuilder;

TEST(ControlProjects, BuiltInControlTypesMakeTheirControlDocuments)
{
    // Each row pairs the type name the registry is asked for with the exact class its document
    // must have. The left side is also what the other tests pass when they add a control.
    const struct {
        const char16_t* type;
        const char* document_class;
    } rows[] = {
        {u"Slider", "Ctl_Slider"},        {u"List Entry", "Ctl_Combo"},     {u"LED Indicator", "Ctl_LED"},
        {u"Peak Meter", "Ctl_PeakMeter"}, {u"Volt Meter", "Ctl_VoltMeter"}, {u"Text Entry", "Ctl_Text"},
    };
    for (const auto& row : rows) {
        std::unique_ptr<CUG> module(ModuleRegistry::Instance().CreateDocObject(CString(row.type)));
        // Stops the test on null, because the next line calls through the pointer.
        ASSERT_NE(module, nullptr) << Utf8(row.type);
        // The runtime class name is compared exactly, so a plain CUG or a wrong sibling fails
        // here. The cast below checks the shared base separately.
        EXPECT_STREQ(module->GetRuntimeClass()->m_lpszClassName, row.document_class);
        EXPECT_NE(dynamic_cast<CControl*>(module.get()), nullptr);
    }
}

TEST(ControlProjects, ControlsKeepTheirClassPlaceAndValuesThroughTheArchive)
{
    ControlRig rig;
    auto* slider = rig.Add<Ctl_Slider>(u"Slider", u"Cutoff");
    auto* list = rig.Add<Ctl_Combo>(u"List Entry", u"Wave");
    ASSERT_TRUE(slider && list);
    slider->SetRect(VIEW_PANEL, {4, 8, 64, 48});
    // Written as "6.5" but expected back as "6.50": the text read later is formatted from the
    // value with two decimals, not the typed string kept as it was.
    slider->SetValueText(CString(u"6.5"));
    list->SetEnumValue(-1, 2);

    // Everything from here on is read from the loaded project. The controls are found by title and
    // cast to their class, so a control that came back as a plain module gives null and fails the
    // assertion.
    std::unique_ptr<Project> loaded = LoadProject(rig.b.Store());
    ASSERT_NE(loaded, nullptr);
    CContainer* patch = FirstContainer(loaded->root);
    ASSERT_NE(patch, nullptr);
    auto* slider2 = dynamic_cast<Ctl_Slider*>(ChildNamed(patch, u"Cutoff"));
    auto* list2 = dynamic_cast<Ctl_Combo*>(ChildNamed(patch, u"Wave"));
    ASSERT_TRUE(slider2 && list2);
    EXPECT_EQ(slider2->GetRect(VIEW_PANEL), (DocRect{4, 8, 64, 48}));
    EXPECT_EQ(slider2->GetValueText(), u"6.50");
    EXPECT_EQ(list2->GetEnumValue(-1), 2);
}

TEST(ControlProjects, PlainModuleDocumentsOfControlTypesStillLoad)
{
    ControlRig rig;
    Module_Info* type = LookupModuleInfo(CString(u"Slider"));
    ASSERT_NE(type, nullptr);
    // Calling the CUG factory directly goes round the registry, which would make a Ctl_Slider for
    // this type, as the first test shows.
    CUG* plain = CUG::CreateInstance(type);  // as projects made before the control classes stored it
    plain->SetTitle(CString(u"Old"));
    rig.patch->InsertChild(plain);
    plain->Attach(false);
    // The variable is looked up only after the module is in the container and attached; the tested
    // value is then written through it.
    auto* value = VariableOf<GuiFloatVariable>(plain, ug_slider::PN_PATCH_VALUE_GUI);
    ASSERT_NE(value, nullptr);
    value->SetValue(4.0f, nullptr);

    std::unique_ptr<Project> loaded = LoadProject(rig.b.Store());
    ASSERT_NE(loaded, nullptr);
    CContainer* patch = FirstContainer(loaded->root);
    ASSERT_NE(patch, nullptr);
    CUG* old = ChildNamed(patch, u"Old");
    ASSERT_NE(old, nullptr);
    // The load must keep the stored class: the old document stays a CUG and is not turned into a
    // Ctl_Slider, yet its pins and value still have to work.
    EXPECT_STREQ(old->GetRuntimeClass()->m_lpszClassName, "CUG");
    EXPECT_NE(PinNamed(old, CString(u"Signal Out")), nullptr);
    auto* value2 = VariableOf<GuiFloatVariable>(old, ug_slider::PN_PATCH_VALUE_GUI);
    ASSERT_NE(value2, nullptr);
    EXPECT_FLOAT_EQ(value2->GetValue(), 4.0f);
    PatchParameter_base* parameter = patch->GetOwnPatchManager()->FindParameter(old, 0);
    ASSERT_NE(parameter, nullptr);
    // The patch parameter must agree with the GUI value. It holds a fraction of the range, so 4.0
    // on a scale of 0 to 10 reads as 0.4.
    EXPECT_FLOAT_EQ(parameter->GetNormalized(), 0.4f);
}
